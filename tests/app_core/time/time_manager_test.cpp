// Pausing and the requested time scale are kept apart and both announced on every write.
#include "app_core/time/frame_helpers.h"
#include "app_core/time/time_manager.h"
#include "engine/core/engine.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

// Pause and scale announcements are gathered into one list, so that their order relative to each
// other can be checked too. The tests write through the time manager and compare three things: the
// engine's actual scale, the scale last asked for, and this list. The actual scale is 0 during a
// pause and otherwise the one last asked for. A manager takes its first state from the engine's
// scale when it is made. The last test uses counters instead and follows the frame hub.
struct Events {
  std::vector<std::string> log;
  void Watch(ITimeManager* t) {
    t->OnPauseEvent.Subscribe([this](bool p) { log.push_back(std::string("pause ") + (p ? "on" : "off")); });
    // Four characters are kept, so 0.500000 is logged as "scale 0.50".
    t->OnTimescaleChangedEvent.Subscribe([this](float v) { log.push_back("scale " + std::to_string(v).substr(0, 4)); });
  }
};

TEST(TimeManager, PauseAndScaleWrites) {
  Engine engine;
  engine.CreateObject("TimeManager")->AddComponent<TimeManager>();
  ITimeManager* t = TimeManager::Instance();
  ASSERT_NE(t, nullptr);
  Events ev;
  ev.Watch(t);
  EXPECT_EQ(t->LastTimeScale(), 1.f);
  EXPECT_FALSE(t->IsPaused());
  t->SetIsPaused(true);
  EXPECT_EQ(Time::TimeScale(), 0.f);
  // The scale is stored and announced at once but takes effect at the unpause, which restores 0.5
  // and not the 1 from before the pause.
  t->SetTimescale(0.5f);
  EXPECT_EQ(Time::TimeScale(), 0.f) << "a scale written while paused waits for the unpause";
  EXPECT_EQ(t->LastTimeScale(), 0.5f);
  t->SetIsPaused(false);
  EXPECT_EQ(Time::TimeScale(), 0.5f);
  // Nothing changes here, yet the write is announced, which is why "pause off" stands twice in the
  // list.
  t->SetIsPaused(false);
  t->SetTimescale(0);
  EXPECT_FALSE(t->IsPaused()) << "a scale of 0 is not a pause";
  EXPECT_EQ(ev.log, (std::vector<std::string>{"pause on", "scale 0.50", "pause off", "pause off", "scale 0.00"}));
}

TEST(TimeManager, StartsPausedAtScaleZeroAndASecondOneRemovesItself) {
  Engine engine;
  // Has to come before the manager is made, which reads the current scale then. It takes 0 both as
  // a pause and as the last scale, so unpausing restores 0.
  Time::SetTimeScale(0);
  engine.CreateObject("TimeManager")->AddComponent<TimeManager>();
  ITimeManager* t = TimeManager::Instance();
  EXPECT_TRUE(t->IsPaused());
  EXPECT_EQ(t->LastTimeScale(), 0.f);
  t->SetIsPaused(false);
  EXPECT_EQ(Time::TimeScale(), 0.f);
  SceneObject* second = engine.CreateObject("TimeManager");
  Ref<SceneObject> secondRef(second);
  second->AddComponent<TimeManager>();
  EXPECT_FALSE(second->ActiveSelf()) << "switched off at once";
  engine.Frame(1.0 / 60);
  EXPECT_FALSE(secondRef) << "gone at the end of the frame";
  EXPECT_EQ(TimeManager::Instance(), t);
  // The manager moved its object to the persistent scene, so it survives scene loads.
  EXPECT_EQ(static_cast<TimeManager*>(t)->GetObject().GetScene(), &engine.PersistentScene());
}

TEST(FrameHelpers, RaisesItsEventsAndASecondHubGoes) {
  Engine engine;
  engine.CreateObject("FrameHelpers")->AddComponent<FrameHelpers>();
  FrameHelpers* hub = FrameHelpers::Instance();
  int frames = 0, lates = 0, steps = 0;
  hub->OnFrameEvent.Subscribe([&] { ++frames; });
  hub->OnLateFrameEvent.Subscribe([&] { ++lates; });
  hub->OnPhysicsStepEvent.Subscribe([&] { ++steps; });
  for (int i = 0; i < 6; ++i) engine.Frame(1.0 / 60);
  EXPECT_EQ(frames, 6);
  EXPECT_EQ(lates, 6);
  // Six frames are 0.1 s of game time and give five steps, so physics steps follow elapsed time
  // and not the number of frames.
  EXPECT_EQ(steps, 5);
  SceneObject* second = engine.CreateObject("FrameHelpers");
  second->AddComponent<FrameHelpers>();
  EXPECT_FALSE(second->ActiveSelf());
  EXPECT_EQ(FrameHelpers::Instance(), hub);
}

}  // namespace
}  // namespace sk
