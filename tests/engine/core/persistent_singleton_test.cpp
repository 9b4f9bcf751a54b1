// The first instance stays across loads; a newcomer, made in code or brought by a scene, runs nothing and is
// gone at the end of the frame; a removed instance can be replaced.
#include "engine/core/persistent_singleton.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

// Where the components write their callbacks. It is null outside a running test, and Note then
// drops the entry.
std::vector<std::string>* calls = nullptr;

void Note(const Component& c, const char* what) {
  if (calls) calls->push_back(c.GetObject().Name() + " " + what);
}

class Keeper : public Behaviour {
  SK_COMPONENT(Keeper)
 public:
  void OnCreate() override {
    // Claim returns false when another instance is alive, so the newcomer has to leave before it
    // sets anything up. Its missing "set up" entry is how the tests see that it did nothing.
    if (!PersistentSingleton<Keeper>::Claim(*this)) return;
    Note(*this, "set up");
  }
};
SK_REGISTER_COMPONENT(Keeper)

// Shares the newcomer's object: it must never be switched on or run.
class Witness : public Behaviour {
  SK_COMPONENT(Witness)
 public:
  void OnCreate() override { Note(*this, "create"); }
  void OnEnable() override { Note(*this, "enable"); }
  void OnStart() override { Note(*this, "start"); }
  void OnFrame() override { Note(*this, "frame"); }
};
SK_REGISTER_COMPONENT(Witness)

class PersistentSingletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before any object exists, because OnCreate of the first keeper already writes to the
    // log.
    calls = &log;
    // The Game scene brings a keeper of its own, with a witness on the same object, and a plain object.
    engine.SceneList().Register("InitScene", [](auto& roots, std::string&) {
      roots.push_back(SceneObject::CreateDetached("Start"));
      return true;
    });
    engine.SceneList().Register("Game", [](auto& roots, std::string&) {
      auto managers = SceneObject::CreateDetached("SceneKeeper");
      managers->AddComponent<Keeper>();
      managers->AddComponent<Witness>();
      roots.push_back(std::move(managers));
      auto other = SceneObject::CreateDetached("Other");
      other->AddComponent<Witness>();
      roots.push_back(std::move(other));
      return true;
    });
    engine.LoadScene("InitScene");
    engine.Frame(1.0 / 60);
    // OnCreate runs inside AddComponent on an active object, so the instance is claimed by the
    // time SetUp returns, with no further frame needed.
    first = engine.CreateObject("Keeper")->AddComponent<Keeper>();
  }
  // Runs before the fixture's members are destroyed, so callbacks during the engine's teardown
  // find a null pointer and record nothing.
  void TearDown() override { calls = nullptr; }
  void Frame() { engine.Frame(1.0 / 60); }

  std::vector<std::string> log;
  Engine engine;
  Keeper* first = nullptr;
};

TEST_F(PersistentSingletonTest, TheFirstIsTheInstanceAndMovesToThePersistentScene) {
  EXPECT_EQ(PersistentSingleton<Keeper>::Get(), first);
  EXPECT_EQ(first->GetObject().GetScene(), &engine.PersistentScene());
  EXPECT_EQ(log, (std::vector<std::string>{"Keeper set up"}));
}

TEST_F(PersistentSingletonTest, ANewcomerIsSwitchedOffAtOnceRunsNothingAndGoesAtTheEndOfTheFrame) {
  LogCapture capture;
  SceneObject* second = engine.CreateObject("Second");
  // The Ref turns false once the object is removed, whereas the raw pointer would dangle. After
  // the frame below only the Ref is looked at.
  Ref<SceneObject> secondRef(second);
  second->AddComponent<Keeper>();
  second->AddComponent<Witness>();  // added to a switched-off object: not created until it is switched on
  EXPECT_TRUE(secondRef) << "not removed while its creation may still be walked";
  EXPECT_FALSE(second->ActiveSelf());
  EXPECT_TRUE(capture.Contains("Keeper: one is already alive on 'Keeper'; the one on 'Second' is switched off "
                               "and removed",
                               LogLevel::Warning));
  Frame();
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(PersistentSingleton<Keeper>::Get(), first);
  EXPECT_TRUE(first->GetObject().ActiveSelf());
  EXPECT_EQ(log, (std::vector<std::string>{"Keeper set up"})) << "the newcomer set nothing up";
}

TEST_F(PersistentSingletonTest, TheInstanceSurvivesSceneChangesAndAScenesOwnKeeperGoes) {
  // Game comes twice with InitScene in between, so a scene keeper is turned away on a return visit
  // as well as on the first.
  for (const char* scene : {"Game", "InitScene", "Game"}) {
    SCOPED_TRACE(scene);
    // Drops the entries of the previous round, so the comparison below sees only what this load
    // caused.
    log.clear();
    engine.LoadScene(scene);
    // Two frames are run, yet the expected log holds a single "Other frame": the scene's objects
    // get their OnFrame in just one of them.
    Frame();
    Frame();
    EXPECT_EQ(engine.ActiveSceneName(), scene);
    EXPECT_EQ(PersistentSingleton<Keeper>::Get(), first);
    EXPECT_EQ(first->GetObject().GetScene(), &engine.PersistentScene());
    EXPECT_EQ(engine.FindObject("SceneKeeper"), nullptr);
    if (std::string(scene) == "Game") {
      EXPECT_EQ(log, (std::vector<std::string>{"Other create", "Other enable", "Other start", "Other frame"}))
          << "the rest of the scene runs; nothing on the scene's keeper object does";
    }
  }
  // Only the first keeper's object is left here; the keepers brought by the two Game loads must
  // not pile up in the persistent scene.
  EXPECT_EQ(engine.PersistentScene().Roots().size(), 1u);
  EXPECT_EQ(engine.Validate(), "");
}

TEST_F(PersistentSingletonTest, ARemovedInstanceCanBeReplaced) {
  for (bool now : {true, false}) {
    SCOPED_TRACE(now ? "removed at once" : "removed at the end of a frame");
    // Looked up anew in each round, because the fixture's first pointer dangles once round one has
    // removed that object. Round two removes the replacement made in round one.
    Keeper* old = PersistentSingleton<Keeper>::Get();
    ASSERT_NE(old, nullptr);
    if (now) {
      engine.DestroyNow(&old->GetObject());
    } else {
      engine.Destroy(&old->GetObject());
      Frame();
    }
    // The slot has to be empty before the next keeper is created, or Claim would treat that one as
    // a newcomer and switch it off.
    EXPECT_EQ(PersistentSingleton<Keeper>::Get(), nullptr);
    Keeper* next = engine.CreateObject("Keeper")->AddComponent<Keeper>();
    EXPECT_EQ(PersistentSingleton<Keeper>::Get(), next);
    EXPECT_EQ(next->GetObject().GetScene(), &engine.PersistentScene());
  }
}

}  // namespace
}  // namespace sk
