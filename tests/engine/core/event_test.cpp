// Events run over a snapshot of their subscribers: handlers may change the list or raise again.
#include "engine/core/engine.h"
#include "engine/core/event.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

struct Listener {
  std::vector<std::string>* log;
  std::string name;
  void On(int v) { log->push_back(name + ":" + std::to_string(v)); }
  void Other(int v) { log->push_back(name + "-other:" + std::to_string(v)); }
};

class OwnerBehaviour : public Behaviour {
  SK_COMPONENT(OwnerBehaviour)
 public:
  int calls = 0;
  // Outlives the behaviour, so a test can see that nothing reached it after its removal.
  int* lastSeen = nullptr;
  void On(int v) {
    ++calls;
    if (lastSeen) *lastSeen = v;
  }
};
SK_REGISTER_COMPONENT(OwnerBehaviour)

TEST(Event, SubscribeAndUnsubscribeByOwnerMethodAndToken) {
  std::vector<std::string> log;
  Event<int> e;
  Listener a{&log, "a"}, b{&log, "b"};
  EXPECT_FALSE(e.HasListeners());
  e.Subscribe(&a, &Listener::On);
  e.Subscribe(&a, &Listener::Other);
  auto t = e.Subscribe([&](int v) { log.push_back("lambda:" + std::to_string(v)); });
  e.Subscribe(&b, &Listener::On);
  e.Invoke(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a:1", "a-other:1", "lambda:1", "b:1"}));
  log.clear();
  EXPECT_TRUE(e.Unsubscribe(&a, &Listener::On));
  EXPECT_FALSE(e.Unsubscribe(&a, &Listener::On)) << "only the one subscription";
  EXPECT_TRUE(e.Unsubscribe(t));
  e.Invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a-other:2", "b:2"}));
  // The same handler twice is called twice, and unsubscribing removes one.
  log.clear();
  e.Subscribe(&b, &Listener::On);
  e.Invoke(3);
  EXPECT_EQ(log, (std::vector<std::string>{"a-other:3", "b:3", "b:3"}));
  e.Unsubscribe(&b, &Listener::On);
  EXPECT_EQ(e.ListenerCount(), 2u);
}

TEST(Event, ReentrancyTable) {
  struct Case {
    const char* name;
    std::function<void(Event<int>&, std::vector<std::string>&)> setup;
    std::vector<std::string> expected;
  };
  std::vector<Case> cases = {
      {"subscribed during a raise is not called in it",
       [](Event<int>& e, auto& log) {
         e.Subscribe([&e, &log](int v) {
           log.push_back("first:" + std::to_string(v));
           if (v == 1) e.Subscribe([&log](int w) { log.push_back("late:" + std::to_string(w)); });
         });
       },
       {"first:1"}},
      {"unsubscribed during a raise is still called in it",
       [](Event<int>& e, auto& log) {
         auto token = std::make_shared<EventToken>();
         e.Subscribe([&e, token, &log](int) {
           log.push_back("first");
           e.Unsubscribe(*token);
         });
         *token = e.Subscribe([&log](int) { log.push_back("second"); });
       },
       {"first", "second"}},
      {"a nested raise completes before the outer goes on",
       [](Event<int>& e, auto& log) {
         e.Subscribe([&e, &log](int v) {
           log.push_back("a:" + std::to_string(v));
           if (v == 1) e.Invoke(2);
         });
         e.Subscribe([&log](int v) { log.push_back("b:" + std::to_string(v)); });
       },
       {"a:1", "a:2", "b:2", "b:1"}},
  };
  for (auto& c : cases) {
    Event<int> e;
    std::vector<std::string> log;
    c.setup(e, log);
    e.Invoke(1);
    EXPECT_EQ(log, c.expected) << c.name;
  }
}

TEST(Event, HandlersOfRemovedObjectsAreSkipped) {
  Engine engine;
  SceneObject* o = engine.CreateObject("O");
  auto* b = o->AddComponent<OwnerBehaviour>();
  int lastSeen = 0;
  b->lastSeen = &lastSeen;
  Event<int> e;
  e.Subscribe(b, &OwnerBehaviour::On);
  e.Invoke(1);
  EXPECT_EQ(b->calls, 1);
  EXPECT_EQ(lastSeen, 1);
  engine.DestroyNow(o);
  EXPECT_FALSE(e.HasListeners());
  std::vector<int> live;
  e.Subscribe([&live](int v) { live.push_back(v); });
  e.Invoke(2);
  EXPECT_EQ(lastSeen, 1) << "the removed behaviour's handler is not called";
  EXPECT_EQ(live, std::vector<int>{2}) << "the live listener still is";
}

TEST(Event, CopiesStartWithoutListeners) {
  Event<> e;
  int n = 0;
  e.Subscribe([&] { ++n; });
  Event<> copy = e;
  copy.Invoke();
  EXPECT_EQ(n, 0);
}

}  // namespace
}  // namespace sk
