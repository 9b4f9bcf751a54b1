// Data-configured calls reach the methods a component registered by name.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_event.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

class Target : public Behaviour {
  SK_COMPONENT(Target)
 public:
  // Listeners of the first test write here too, which makes the order between calls and listeners
  // visible.
  std::vector<std::string> log;
  // Outlives the component, so a test can see that nothing reached it after its removal.
  std::vector<std::string>* journal = nullptr;
  void Continue() { Note("Continue"); }
  void SetLevel(int n) { Note("SetLevel " + std::to_string(n)); }
  void Say(const std::string& s) { Note("Say " + s); }
  void Note(const std::string& what) {
    log.push_back(what);
    if (journal) journal->push_back(what);
  }
  // The names given here are the ones that calls look up; the parameter of each method decides
  // which argument it accepts.
  void Reflect(FieldVisitor& v) override {
    v.Method("Continue", &Target::Continue);
    v.Method("SetLevel", &Target::SetLevel);
    v.Method("Say", &Target::Say);
  }
};
SK_REGISTER_COMPONENT(Target)

TEST(SceneEvent, CallsByNameWithArgumentsThenListeners) {
  Engine engine;
  auto* t = engine.CreateObject("Controller")->AddComponent<Target>();
  SceneEvent e;
  // A null argument goes with a method that takes none. The calls run in the order of this list,
  // before the listeners.
  e.calls = {{t, "Continue", nullptr}, {t, "SetLevel", 3}, {t, "Say", "hi"}};
  e.AddListener([&] { t->log.push_back("listener"); });
  e.Invoke();
  EXPECT_EQ(t->log, (std::vector<std::string>{"Continue", "SetLevel 3", "Say hi", "listener"}));
}

TEST(SceneEvent, BadCallsWarnAndGoneTargetsAreSkipped) {
  Engine engine;
  SceneObject* o = engine.CreateObject("Controller");
  auto* t = o->AddComponent<Target>();
  LogCapture log;
  EXPECT_FALSE(CallMethod(*t, "Jump"));
  EXPECT_TRUE(log.Contains("object 'Controller': component 'Target' has no method 'Jump'", LogLevel::Warning));
  // The text is not converted to a number: the call is refused with a warning and SetLevel does
  // not run.
  EXPECT_FALSE(CallMethod(*t, "SetLevel", DataValue("three")));
  EXPECT_TRUE(log.Contains("cannot take the argument \"three\"", LogLevel::Warning));
  std::vector<std::string> journal;
  t->journal = &journal;
  SceneEvent e;
  e.calls = {{t, "Continue", nullptr}};
  e.AddListener([&] { journal.push_back("listener"); });
  e.Invoke();
  EXPECT_EQ(journal, (std::vector<std::string>{"Continue", "listener"}));
  // `t` must not be used from here on. The event still holds its call to the component and has to
  // notice that the target is gone.
  engine.DestroyNow(o);
  journal.clear();
  // Drops the two warnings provoked above, so the count at the end covers just the last Invoke.
  log.Clear();
  e.Invoke();
  EXPECT_EQ(journal, std::vector<std::string>{"listener"}) << "the gone target is skipped, the listener still runs";
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << "a gone target is not a fault";
}

}  // namespace
}  // namespace sk
