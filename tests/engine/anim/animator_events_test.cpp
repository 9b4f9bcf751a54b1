// Animation events: once per pass, in order, through wraps and long frames; their arguments; receivers that
// are missing; events that change or remove the animator; animators advancing in creation order.
#include "tests/engine/anim/animator_test_util.h"

namespace sk::anim_test {
namespace {

using Calls = std::vector<std::string>;

TEST_F(AnimatorTest, EventsFireOncePerPass) {
  // "Loop": 1 s, events Start at 0, Mid at 0.5, End at 1. "Once": the same, not looping, without Mid.
  struct Case {
    const char* what;
    const char* state;
    float from;
    int frames;
    double dt;
    Calls expected;
  };
  const Case cases[] = {
      {"small steps over more than two loops", "Loop", 0, 140, 1.0 / 60,
       {"Start", "Mid", "End", "Start", "Mid", "End", "Start"}},
      {"a frame that wraps: the end, then the start", "Loop", 0.9f, 1, 0.2, {"End", "Start"}},
      {"a long frame: every event passed, in order", "Loop", 0, 1, 2.25,
       {"Start", "Mid", "End", "Start", "Mid", "End", "Start"}},
      {"starting on an event fires it", "Loop", 0.5f, 1, 1.0 / 60, {"Mid"}},
      {"a one-shot fires its events once", "Once", 0, 200, 1.0 / 60, {"Start", "End"}},
      {"a one-shot in one long frame", "Once", 0, 1, 3.0, {"Start", "End"}},
      {"time standing still fires nothing", "Loop", 0.25f, 10, 0, {}},
  };
  for (const Case& c : cases) {
    Animator* a = Make("events");
    a->Play(c.state, c.from);
    Step(c.frames, c.dt);
    EXPECT_EQ(Log(a).calls, c.expected) << c.what;
    DestroyNow(&a->GetObject());
  }
}

TEST_F(AnimatorTest, EventArgumentsAndMissingReceivers) {
  LogCapture log;
  Animator* a = Make("events");
  a->Play("Args");
  Step(40);
  EXPECT_EQ(Log(a).calls, (Calls{"Count 7", "Scale 0.25", "Say left", "Flag true"}));
  EXPECT_TRUE(log.Contains("object 'Rig': animator event 'Nobody' has no receiver", LogLevel::Warning));
  a->Play("Args");
  Step(40);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "warned once per animator and method";

  // A disabled behaviour receives nothing.
  Log(a).SetEnabled(false);
  Log(a).calls.clear();
  a->Play("Args");
  Step(40);
  EXPECT_TRUE(Log(a).calls.empty());
}

TEST_F(AnimatorTest, EventsThatChangeOrRemoveTheAnimator) {
  // "Stop": StopHere then Start, both at 0.11.
  struct Case {
    const char* what;
    std::function<void(Animator*)> onStopHere;
    Calls expected;
    bool alive;
  };
  const Case cases[] = {
      {"a Play from an event ends that frame's events", [](Animator* a) { a->Play("Loop", 0.6f); }, {"StopHere"}, true},
      {"an event that destroys the object ends them too", [](Animator* a) { DestroyNow(&a->GetObject()); },
       {"StopHere"}, false},
      {"a throwing receiver is reported and the rest goes on",
       [](Animator*) { throw std::runtime_error("boom"); }, {"StopHere", "Start"}, true},
  };
  for (const Case& c : cases) {
    LogCapture log;
    Animator* a = Make("events");
    Ref<Animator> ref(a);
    Log(a).onStopHere = [&, a] { c.onStopHere(a); };
    a->Play("Stop");
    Step(10);
    ASSERT_EQ(static_cast<bool>(ref), c.alive) << c.what;
    if (!c.alive) continue;
    EXPECT_EQ(Log(a).calls, c.expected) << c.what;
    DestroyNow(&a->GetObject());
  }
  LogCapture log;
  Animator* a = Make("events");
  Log(a).onStopHere = [] { throw std::runtime_error("boom"); };
  a->Play("Stop");
  Step(10);
  EXPECT_TRUE(log.Contains("object 'Rig': animator event 'StopHere' on 'AnimEventLog' threw: boom", LogLevel::Error));
}

TEST_F(AnimatorTest, AnimatorsAdvanceInCreationOrder) {
  Calls shared;
  Animator* first = Make("events", {}, "First");
  Animator* second = Make("events", {}, "Second");
  Log(first).shared = Log(second).shared = &shared;
  Step(1);
  EXPECT_EQ(shared, (Calls{"First.Start", "Second.Start"}));

  // Re-enabled, the first still goes first.
  first->SetEnabled(false);
  first->SetEnabled(true);
  shared.clear();
  first->Play("Loop");
  second->Play("Loop");
  Step(1);
  EXPECT_EQ(shared, (Calls{"First.Start", "Second.Start"}));

  // One made during the step (by an event) joins from the next frame.
  shared.clear();
  Animator* third = nullptr;
  Log(first).onStopHere = [&] {
    third = Make("events", {}, "Third");
    Log(third).shared = &shared;
  };
  first->Play("Stop");
  second->Play("Stop");
  Step(7);  // both reach their events (at 0.11 s) in the seventh frame
  ASSERT_TRUE(third);
  EXPECT_EQ(shared, (Calls{"First.StopHere", "First.Start", "Second.StopHere", "Second.Start"}));
  shared.clear();
  Step(1);
  EXPECT_EQ(shared, (Calls{"Third.Start"}));
}

}  // namespace
}  // namespace sk::anim_test
