// Routines resume in the frame step their wait names, never in the frame the wait was entered.
#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

// The routine bodies write their results into this component, so a test can read them between
// frames.
class Runner : public Behaviour {
  SK_COMPONENT(Runner)
 public:
  std::vector<uint64_t> resumedAt;
  int ticks = 0;
  bool destroyed = false;
  // Lets a routine wait for another one. The factory is taken by value and so lives in this
  // coroutine's frame until the routine it made has ended.
  Routine Wait(std::function<Routine()> make) { co_await make(); }
  // Counts before it waits, so the run up to the first wait is included.
  Routine Ticker() {
    for (;;) {
      ++ticks;
      co_await NextFrame();
    }
  }
  void OnDestroy() override { destroyed = true; }
};
SK_REGISTER_COMPONENT(Runner)

struct Guard {
  // Raised when the guard is destroyed. As a local of a routine, it shows that the coroutine's
  // frame was really freed, not just left unresumed.
  bool* flag;
  ~Guard() { *flag = true; }
};

class RoutineTest : public ::testing::Test {
 protected:
  Runner* Make() { return engine.CreateObject("R")->AddComponent<Runner>(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60.0);
  }
  Engine engine;
};

TEST_F(RoutineTest, EveryWaitAtTimeScaleOneAndZero) {
  struct Case {
    const char* name;
    float scale;
    // Takes the runner as a parameter, which is copied into the coroutine's frame; a capture would
    // stay in the closure and depend on that living long enough.
    std::function<Routine(Runner*)> body;
    uint64_t expectedFrame;  // 0: not resumed within 120 frames
  };
  std::vector<Case> cases = {
      {"next frame", 1, [](Runner* r) -> Routine { co_await NextFrame(); r->resumedAt.push_back(Time::FrameCount()); }, 1},
      {"next frame at scale 0", 0, [](Runner* r) -> Routine { co_await NextFrame(); r->resumedAt.push_back(Time::FrameCount()); }, 1},
      {"0.5 scaled seconds", 1, [](Runner* r) -> Routine { co_await WaitSeconds(0.5); r->resumedAt.push_back(Time::FrameCount()); }, 30},
      {"scaled seconds at scale 0 never", 0, [](Runner* r) -> Routine { co_await WaitSeconds(0.5); r->resumedAt.push_back(Time::FrameCount()); }, 0},
      {"0 scaled seconds waits a frame", 1, [](Runner* r) -> Routine { co_await WaitSeconds(0); r->resumedAt.push_back(Time::FrameCount()); }, 1},
      {"0.5 real seconds at scale 0", 0, [](Runner* r) -> Routine { co_await WaitRealSeconds(0.5); r->resumedAt.push_back(Time::FrameCount()); }, 30},
      {"end of frame same frame", 1, [](Runner* r) -> Routine { co_await EndOfFrame(); r->resumedAt.push_back(Time::FrameCount()); }, 1},
      {"until a condition", 1, [](Runner* r) -> Routine { co_await WaitUntil([] { return Time::FrameCount() >= 5; }); r->resumedAt.push_back(Time::FrameCount()); }, 5},
      {"until, already true, still waits a frame", 1, [](Runner* r) -> Routine { co_await WaitUntil([] { return true; }); r->resumedAt.push_back(Time::FrameCount()); }, 1},
      {"while", 0, [](Runner* r) -> Routine { co_await WaitWhile([] { return Time::FrameCount() < 3; }); r->resumedAt.push_back(Time::FrameCount()); }, 3},
      {"a nested routine", 1, [](Runner* r) -> Routine {
         // 0.1 s is six frames of 1/60 s. The outer routine goes on in the frame the inner one
         // ends, so nesting adds no frame.
         co_await r->Wait([]() -> Routine { co_await WaitSeconds(0.1); });
         r->resumedAt.push_back(Time::FrameCount());
       }, 6},
  };
  for (auto& c : cases) {
    Engine e;  // a fresh clock per case
    Time::SetTimeScale(c.scale);
    Runner* r = e.CreateObject("R")->AddComponent<Runner>();
    r->StartRoutine(c.body(r));
    // StartRoutine has already run the body to its first wait. Even a wait that is met at once,
    // such as WaitSeconds(0) or a true condition, must not have let it through.
    EXPECT_TRUE(r->resumedAt.empty()) << c.name << ": resumed in the frame it waited";
    // 120 frames are 2 s, four times the longest wait, so a wait that never ends is told apart
    // from a late one.
    for (int i = 0; i < 120 && r->resumedAt.empty(); ++i) e.Frame(1.0 / 60.0);
    if (c.expectedFrame == 0) {
      EXPECT_TRUE(r->resumedAt.empty()) << c.name;
    } else {
      ASSERT_EQ(r->resumedAt.size(), 1u) << c.name;
      EXPECT_EQ(r->resumedAt[0], c.expectedFrame) << c.name;
    }
  }
}

TEST_F(RoutineTest, RunsAtOnceToItsFirstWait) {
  Runner* r = Make();
  r->StartRoutine(r->Ticker());
  EXPECT_EQ(r->ticks, 1);
  Frames(3);
  // One tick from the start and one from each of the three frames.
  EXPECT_EQ(r->ticks, 4);
  EXPECT_EQ(engine.Routines().Count(), 1u);
}

TEST_F(RoutineTest, DeactivationStopsAndDestroysLocals) {
  Runner* r = Make();
  bool freed = false;
  // The flag is a parameter because this closure is a temporary: it is gone after the statement,
  // while the coroutine lives on.
  r->StartRoutine([](bool* f) -> Routine {
    Guard g{f};
    for (;;) co_await NextFrame();
  }(&freed));
  r->StartRoutine(r->Ticker());
  Frames(2);
  r->GetObject().SetActive(false);
  // No frame runs between the deactivation and this check, so the locals have to be destroyed
  // within SetActive itself.
  EXPECT_TRUE(freed);
  int ticks = r->ticks;
  r->GetObject().SetActive(true);
  Frames(3);
  EXPECT_EQ(r->ticks, ticks) << "a stopped routine does not come back with the object";
  EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST_F(RoutineTest, StopByHandleFromInsideAndOnRemoval) {
  Runner* r = Make();
  RoutineHandle self;
  int after = 0;
  // The handle is passed by address because the body first runs inside StartRoutine, before `self`
  // is assigned. It may be read only after the first wait.
  self = r->StartRoutine([](Runner* owner, RoutineHandle* me, int* n) -> Routine {
    co_await NextFrame();
    owner->StopRoutine(*me);  // stops itself: it ends at its next wait
    ++*n;
    co_await NextFrame();
    ++*n;
  }(r, &self, &after));
  Frames(3);
  // The increment after StopRoutine still runs, the one behind the next wait does not.
  EXPECT_EQ(after, 1);
  r->StartRoutine(r->Ticker());
  engine.DestroyNow(&r->GetObject());
  Frames(2);
  EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST_F(RoutineTest, InactiveObjectStartsNothing) {
  Runner* r = Make();
  r->GetObject().SetActive(false);
  LogCapture log;
  RoutineHandle h = r->StartRoutine(r->Ticker());
  EXPECT_FALSE(h);
  // Calling Ticker() only creates the coroutine, which starts suspended; its body would first run
  // within StartRoutine.
  EXPECT_EQ(r->ticks, 0);
  EXPECT_TRUE(log.Contains("inactive", LogLevel::Warning));
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineWithAnErrorLine) {
  Runner* r = Make();
  LogCapture log;
  r->StartRoutine([]() -> Routine {
    co_await NextFrame();
    // Thrown while a frame resumes the routine. It must end there: if it left Frame, it would fail
    // this test.
    throw std::runtime_error("boom");
  }());
  Frames(2);
  EXPECT_TRUE(log.Contains("boom", LogLevel::Error));
  EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST(TimeTest, ScaleStopsScaledTimeAndPhysicsSteps) {
  Engine e;
  for (int i = 0; i < 60; ++i) e.Frame(1.0 / 60.0);
  EXPECT_NEAR(Time::GameTime(), 1.0, 1e-6);
  EXPECT_NEAR(e.GetTime().physicsTime, 1.0, 1e-6) << "50 steps of 0.02 s";
  Time::SetTimeScale(0);
  e.Frame(1.0 / 60.0);
  EXPECT_EQ(Time::DeltaTime(), 0.f);
  EXPECT_NEAR(Time::UnscaledDeltaTime(), 1.0 / 60.0, 1e-7);
  EXPECT_NEAR(Time::GameTime(), 1.0, 1e-6);
  // Real time counts the frame at scale 0 as well: 60 + 1 frames.
  EXPECT_NEAR(Time::RealTime(), 61.0 / 60.0, 1e-6);
  Time::SetTimeScale(-2);
  EXPECT_EQ(Time::TimeScale(), 0.f) << "time never runs backwards";
  Time::SetTimeScale(1);
  e.Frame(2.0);
  // The 2 s passed in count as a third of a second, so one long stall cannot make game time jump
  // by its full length.
  EXPECT_NEAR(Time::UnscaledDeltaTime(), 1.0 / 3.0, 1e-6) << "a long frame is capped";
  // 60 frames at scale 1, one at scale 0 and the long one: frames are counted whatever the scale.
  EXPECT_EQ(Time::FrameCount(), 62u);
}

}  // namespace
}  // namespace sk
