// Events run over a snapshot of their subscribers: handlers may change the list or raise again.
#include "engine/core/engine.h"
#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace sk {
namespace {

// Checks the order, the removal rules and the reentrancy of Event, with handlers that append a
// line to a string log which is then compared whole. Subscriptions are made by object and member
// function or with a callable, and removed by token, by object and member, by object alone or with
// Clear. Some tests destroy the handler's owner through an Engine instead of unsubscribing. The
// scripted test turns a seed into a list of steps, plays it on the event and on a plain vector
// model, and compares the two logs entry by entry, so both players must log and spend their budget
// in the same order.
struct Listener {
  std::vector<std::string>* log;
  std::string name;
  void On(int v) { log->push_back(name + ":" + std::to_string(v)); }
  void Other(int v) { log->push_back(name + "-other:" + std::to_string(v)); }
};

// A handler owner whose lifetime the engine controls, unlike Listener, which is a plain struct on
// the test's stack. Destroying its object lets a test see what the event does with a subscription
// nobody removed.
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
  // Calls follow subscription order, whichever way each handler was added: the lambda sits between
  // the two objects because it was subscribed between them.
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
  // What remains is a's Other and one of the two entries for b, hence 2.
  EXPECT_EQ(e.ListenerCount(), 2u);
}

TEST(Event, ReentrancyTable) {
  struct Case {
    const char* name;
    // Fills a fresh event and may keep references to it and to the log, since both outlive the
    // single raise made after setup returns.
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
         // The first handler needs the token of the second, which does not exist yet when the
         // first is subscribed. The shared holder is filled by the second Subscribe and stays
         // alive in the handler's capture after setup returns.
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
           // The value guards the recursion: Invoke(1) leads to Invoke(2), whose handlers do not
           // raise again. The inner raise logs a:2 and b:2 before the outer one reaches b:1.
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
  // No Unsubscribe was made, so the event has to notice by itself that the owner is gone. From the
  // DestroyNow on, the test reads its local lastSeen and no longer goes through b.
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
  // Copying yields a separate event with an empty list, so raising the copy leaves n at 0 although
  // the source still has its handler.
  Event<> copy = e;
  copy.Invoke();
  EXPECT_EQ(n, 0);
}

// The plain form of the event's rules, copying its list for every raise: what the event must match.
struct ModelEvent {
  struct Entry {
    uint64_t token;
    int owner;  // -1 for a callback
    int id;
  };
  // In subscription order, which is also the order of calls. Removal erases the entry on the spot,
  // so the size is the listener count.
  std::vector<Entry> list;
};

// A scripted run, played on the event and on the model alike: subscriptions by owner and member and by
// callback, removals by token and by owner and member, and callbacks that subscribe, unsubscribe and raise
// again while a raise runs. Both runs log every call.
struct Script {
  enum Op { SubscribeOwner, SubscribeCallback, UnsubscribeToken, UnsubscribeOwner, Raise };
  struct Step {
    Op op;
    // Its meaning depends on op: an owner index from 0 to 19 for the two owner operations, a
    // subscription number for UnsubscribeToken, and unused for the rest.
    int a;
  };
  // What a callback does when called: 0 nothing, 1 unsubscribes subscription a, 2 subscribes a new callback,
  // 3 raises again (at most two deep), 4 unsubscribes owner a's newest. Subscriptions and raises from callbacks
// are limited in number, so a run stays small.
  struct Action {
    int kind, a;
  };
  std::vector<Step> steps;
  std::vector<Action> actions;  // by callback id
};

// The same seed gives the same script on every platform: the standard fixes the output of mt19937,
// and pick reduces it with a plain modulo instead of a library distribution, whose results may
// differ. The braced initialisers evaluate their pick calls left to right, which keeps the draws
// in order too.
Script MakeScript(unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  Script s;
  for (int i = 0; i < 400; ++i) {
    const int r = pick(100);
    // The thresholds split 100 into shares: 30 subscribe an owner, 25 a callback, 20 remove by
    // token, 15 remove by owner and 10 raise. The token step picks a number from 0 to i, which may
    // belong to a subscription already removed or not made yet.
    if (r < 30) s.steps.push_back({Script::SubscribeOwner, pick(20)});
    else if (r < 55) s.steps.push_back({Script::SubscribeCallback, 0});
    else if (r < 75) s.steps.push_back({Script::UnsubscribeToken, pick(i + 1)});
    else if (r < 90) s.steps.push_back({Script::UnsubscribeOwner, pick(20)});
    else s.steps.push_back({Script::Raise, 0});
  }
  // More actions than callbacks can exist: at most 400 come from steps and 300 from the budget, so
  // ids stay below 700 and the modulo in the players does not wrap. A draw below 70 does nothing,
  // the others take a kind from 1 to 4.
  for (int i = 0; i < 2000; ++i) {
    const int r = pick(100);
    s.actions.push_back(r < 70 ? Script::Action{0, 0}
                               : Script::Action{1 + pick(4), pick(400)});
  }
  return s;
}

struct ScriptOwner {
  std::vector<std::string>* log;
  int index;
  void On(int depth) { log->push_back("o" + std::to_string(index) + "@" + std::to_string(depth)); }
};

// Plays the script on the real event. Whatever is changed here in logging, limits or the order of
// actions must be changed in PlayOnModel as well, or the logs differ without a fault in the event.
std::vector<std::string> PlayOnEvent(const Script& script) {
  std::vector<std::string> log;
  std::vector<ScriptOwner> owners;
  // All owners are in place before the first subscription, because the event is given pointers
  // into this vector and a later growth would move the elements.
  for (int i = 0; i < 20; ++i) owners.push_back({&log, i});
  Event<int> e;
  std::vector<EventToken> tokens;  // by subscription number
  int nextCallback = 0;
  // Shared by subscriptions and raises made from callbacks. Without it, callbacks that add
  // callbacks and raise again could make a run grow far beyond its 400 steps.
  int budget = 300;
  // Declared before it is assigned because the two functions need each other: act adds callbacks
  // through it, and each callback it adds runs act.
  std::function<void(int)> addCallback;
  auto act = [&](int id, int depth) {
    const Script::Action& a = script.actions[static_cast<size_t>(id) % script.actions.size()];
    if (a.kind == 1 && a.a < static_cast<int>(tokens.size())) e.Unsubscribe(tokens[static_cast<size_t>(a.a)]);
    // The decrement yields the old value, which is positive after the first test, so the condition
    // holds and one unit is spent. At 1 the action still runs and leaves 0; after that the first
    // test fails and the budget does not go negative.
    if (a.kind == 2 && budget > 0 && budget--) addCallback(depth);
    // A step raises at depth 0, so nested raises reach depths 1 and 2, and a callback running at
    // depth 2 raises no further.
    if (a.kind == 3 && depth < 2 && budget > 0 && budget--) e.Invoke(depth + 1);
    if (a.kind == 4) e.Unsubscribe(&owners[static_cast<size_t>(a.a % 20)], &ScriptOwner::On);
  };
  addCallback = [&](int) {
    const int id = nextCallback++;
    // The id is captured by value because nextCallback moves on with the next subscription, while
    // the rest is shared by reference. The token's position in the vector is the subscription
    // number that scripts refer to.
    tokens.push_back(e.Subscribe([&, id](int depth) {
      log.push_back("c" + std::to_string(id) + "@" + std::to_string(depth));
      act(id, depth);
    }));
  };
  for (const Script::Step& s : script.steps) {
    switch (s.op) {
      case Script::SubscribeOwner:
        tokens.push_back(e.Subscribe(&owners[static_cast<size_t>(s.a)], &ScriptOwner::On));
        break;
      case Script::SubscribeCallback: addCallback(0); break;
      case Script::UnsubscribeToken:
        // A number not handed out yet is skipped without an entry. Both players give out the same
        // numbers at the same moments, so they skip the same steps.
        if (s.a < static_cast<int>(tokens.size()))
          log.push_back(e.Unsubscribe(tokens[static_cast<size_t>(s.a)]) ? "t+" : "t-");
        break;
      case Script::UnsubscribeOwner:
        log.push_back(e.Unsubscribe(&owners[static_cast<size_t>(s.a)], &ScriptOwner::On) ? "m+" : "m-");
        break;
      case Script::Raise: e.Invoke(0); break;
    }
    // Logging the count after each step shows a wrong count at the step that caused it, even when
    // no raise follows.
    log.push_back("n" + std::to_string(e.ListenerCount()));
  }
  return log;
}

std::vector<std::string> PlayOnModel(const Script& script) {
  std::vector<std::string> log;
  ModelEvent m;
  // These tokens are the model's own and are not compared with the event's. What the two players
  // share is the position in the tokens vector.
  uint64_t nextToken = 1;
  std::vector<uint64_t> tokens;
  int nextCallback = 0;
  int budget = 300;
  auto removeToken = [&](uint64_t token) {
    for (auto it = m.list.begin(); it != m.list.end(); ++it)
      if (it->token == token) {
        m.list.erase(it);
        return true;
      }
    return false;
  };
  // Searches from the back, so of several subscriptions of one owner the newest goes first, which
  // is the rule the event is held to.
  auto removeOwner = [&](int owner) {
    for (auto it = m.list.rbegin(); it != m.list.rend(); ++it)
      if (it->owner == owner) {
        // The base of a reverse iterator points one past its element, and erase needs the element
        // itself. With three entries and a match on the last, it.base() is the end, while
        // std::next(it).base() is index 2.
        m.list.erase(std::next(it).base());
        return true;
      }
    return false;
  };
  auto addCallback = [&] {
    tokens.push_back(nextToken);
    m.list.push_back({nextToken++, -1, nextCallback++});
  };
  std::function<void(int)> raise = [&](int depth) {
    // The full copy gives the rule for reentrancy: removals and additions made by callbacks change
    // m.list, while this loop goes on over the entries present when the raise began.
    const std::vector<ModelEvent::Entry> snapshot = m.list;
    for (const ModelEvent::Entry& en : snapshot) {
      if (en.owner >= 0) {
        log.push_back("o" + std::to_string(en.owner) + "@" + std::to_string(depth));
        continue;
      }
      log.push_back("c" + std::to_string(en.id) + "@" + std::to_string(depth));
      // Mirrors act in PlayOnEvent, kind by kind, including the point where the budget is spent.
      // The call is logged before the action, so a nested raise appears after its caller.
      const Script::Action& a = script.actions[static_cast<size_t>(en.id) % script.actions.size()];
      if (a.kind == 1 && a.a < static_cast<int>(tokens.size())) removeToken(tokens[static_cast<size_t>(a.a)]);
      if (a.kind == 2 && budget > 0 && budget--) addCallback();
      if (a.kind == 3 && depth < 2 && budget > 0 && budget--) raise(depth + 1);
      if (a.kind == 4) removeOwner(a.a % 20);
    }
  };
  for (const Script::Step& s : script.steps) {
    switch (s.op) {
      case Script::SubscribeOwner:
        tokens.push_back(nextToken);
        m.list.push_back({nextToken++, s.a, -1});
        break;
      case Script::SubscribeCallback: addCallback(); break;
      case Script::UnsubscribeToken:
        if (s.a < static_cast<int>(tokens.size()))
          log.push_back(removeToken(tokens[static_cast<size_t>(s.a)]) ? "t+" : "t-");
        break;
      case Script::UnsubscribeOwner: log.push_back(removeOwner(s.a) ? "m+" : "m-"); break;
      case Script::Raise: raise(0); break;
    }
    log.push_back("n" + std::to_string(m.list.size()));
  }
  return log;
}

TEST(Event, ScriptedRunsMatchACopyPerRaise) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    const Script script = MakeScript(seed);
    const std::vector<std::string> got = PlayOnEvent(script), want = PlayOnModel(script);
    // Sizes are compared first so that the loop can index both logs. The first differing entry
    // ends the test and names its seed and position.
    ASSERT_EQ(got.size(), want.size()) << "seed " << seed;
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "seed " << seed << ", entry " << i;
  }
}

TEST(Event, ManyRemovalsKeepTheOthersInOrderAndCalledOnce) {
  // Enough subscribers that removed ones are dropped from storage several times over.
  struct Case {
    const char* name;
    bool byToken;
    bool duringRaise;
  };
  for (const Case& c : {Case{"by token", true, false}, Case{"by owner", false, false},
                        Case{"by token, inside a raise", true, true}, Case{"by owner, inside a raise", false, true}}) {
    std::vector<std::string> log;
    std::vector<Listener> owners;
    for (int i = 0; i < 1000; ++i) owners.push_back({&log, std::to_string(i)});
    Event<int> e;
    std::vector<EventToken> tokens;
    for (Listener& l : owners) tokens.push_back(e.Subscribe(&l, &Listener::On));
    auto removeAllButEveryTenth = [&] {
      // Goes from the newest to the oldest and leaves 0, 10, 20 and so on up to 990: 900 removals,
      // each of which must find its handler.
      for (int i = 999; i >= 0; --i) {
        if (i % 10 == 0) continue;
        const bool done = c.byToken ? e.Unsubscribe(tokens[static_cast<size_t>(i)])
                                    : e.Unsubscribe(&owners[static_cast<size_t>(i)], &Listener::On);
        EXPECT_TRUE(done) << c.name << " " << i;
      }
    };
    if (c.duringRaise) {
      bool once = false;
      e.Subscribe([&](int v) {
        // The flag limits the removals to the first raise. In the second one the same tokens and
        // owners would no longer be found and the checks inside would fail.
        if (!once) removeAllButEveryTenth();
        once = true;
        log.push_back("raise:" + std::to_string(v));
      });
      e.Invoke(0);
      // One entry for each of the 1000 owners and one for the raising callback, which was
      // subscribed last.
      EXPECT_EQ(log.size(), 1001u) << c.name << ": every handler of the raise is still called in it";
    } else {
      removeAllButEveryTenth();
    }
    log.clear();
    e.Invoke(1);
    std::vector<std::string> expected;
    for (int i = 0; i < 1000; i += 10) expected.push_back(std::to_string(i) + ":1");
    if (c.duringRaise) expected.push_back("raise:1");
    EXPECT_EQ(log, expected) << c.name;
    EXPECT_EQ(e.ListenerCount(), expected.size()) << c.name;
    // A token has to name its subscription and not a place in storage: after 900 removals number 5
    // must stay unknown, and number 10 must still find its own handler.
    EXPECT_FALSE(e.Unsubscribe(tokens[5])) << c.name << ": removed already";
    EXPECT_TRUE(e.Unsubscribe(tokens[10])) << c.name << ": still there after the others were dropped";
  }
}

TEST(Event, ClearedDuringARaiseTheRaiseEndsOverItsOwnList) {
  Event<int> e;
  std::vector<std::string> log;
  e.Subscribe([&](int) {
    log.push_back("first");
    // The handler goes on using its captures after the list has been cleared, so the event must
    // keep the running handler alive until the raise is over.
    e.Clear();
    e.Subscribe([&](int) { log.push_back("after clear"); });
  });
  e.Subscribe([&](int) { log.push_back("second"); });
  e.Invoke(0);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  log.clear();
  // The second raise starts from the list as the first one left it: both original handlers are
  // gone and the one added after Clear is there.
  e.Invoke(0);
  EXPECT_EQ(log, (std::vector<std::string>{"after clear"}));
}

TEST(Event, AHandlerOfARemovedOwnerCannotBeUnsubscribedAndIsDropped) {
  Engine engine;
  Event<int> e;
  std::vector<EventToken> tokens;
  std::vector<OwnerBehaviour*> owners;
  for (int i = 0; i < 100; ++i) {
    owners.push_back(engine.CreateObject("O")->AddComponent<OwnerBehaviour>());
    tokens.push_back(e.Subscribe(owners.back(), &OwnerBehaviour::On));
  }
  OwnerBehaviour* kept = owners[0];
  for (int i = 1; i < 100; ++i) engine.DestroyNow(&owners[static_cast<size_t>(i)]->GetObject());
  // The owner's death already ended this subscription, so there is nothing to remove, and the
  // count leaves out the 99 dead entries whether or not they are still stored.
  EXPECT_FALSE(e.Unsubscribe(tokens[1]));
  EXPECT_EQ(e.ListenerCount(), 1u);
  // New subscriptions go on working while the dead ones are swept out.
  int calls = 0;
  for (int i = 0; i < 200; ++i) e.Subscribe([&](int) { ++calls; });
  e.Invoke(1);
  EXPECT_EQ(kept->calls, 1);
  EXPECT_EQ(calls, 200);
  // The 200 callbacks and the one kept owner. The dead entries are not counted, and the sweep must
  // not take a live one with them.
  EXPECT_EQ(e.ListenerCount(), 201u);
  EXPECT_TRUE(e.Unsubscribe(kept, &OwnerBehaviour::On));
  EXPECT_FALSE(e.Unsubscribe(kept, &OwnerBehaviour::On));
}

TEST(Event, UnsubscribeAllDropsOnlyThatOwner) {
  std::vector<std::string> log;
  Listener a{&log, "a"}, b{&log, "b"};
  Event<int> e;
  for (int i = 0; i < 50; ++i) {
    e.Subscribe(&a, &Listener::On);
    e.Subscribe(&b, &Listener::Other);
    e.Subscribe(&a, &Listener::Other);
  }
  e.UnsubscribeAll(&a);
  e.Invoke(1);
  // Of the 150 subscriptions, the 100 of a go, for both of its methods, and the 50 of b stay
  // although they were mixed in between.
  EXPECT_EQ(log, std::vector<std::string>(50, "b-other:1"));
  EXPECT_FALSE(e.Unsubscribe(&a, &Listener::On));
  EXPECT_TRUE(e.Unsubscribe(&b, &Listener::Other));
}

}  // namespace
}  // namespace sk
