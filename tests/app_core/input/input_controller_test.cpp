// The drag record across touch, hold and release, and the events that carry it.
#include "app_core/input/input_controller.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

// Each controller event is flattened into one of these entries, because the handlers get the drag
// record by reference and it changes from frame to frame. The tests set the pointer state first
// and then run a frame, since the controller takes up input while a frame runs. After that they
// read the record through GetMouseData and, in the first test, compare the collected events at the
// end. The two views differ on purpose: an event carries the record as it stood before that
// frame's update, while GetMouseData afterwards shows the updated one.
struct Seen {
  std::string event;
  bool touching;
  glm::vec2 frameDelta;
  float distance;
};

TEST(InputController, DragRecordAcrossTouchHoldAndRelease) {
  Engine engine;
  engine.CreateObject("InputController")->AddComponent<InputController>();
  IInputController* in = InputController::Instance();
  std::vector<Seen> seen;
  // Builds one handler per event. The name is captured by value because the parameter is gone when
  // the handler runs, while the list is shared by reference.
  auto watch = [&](const char* name) {
    return [&seen, name](const IMouseData& d) {
      seen.push_back({name, d.IsTouching(), d.FrameDragDelta(), d.SummaryDragDistance()});
    };
  };
  in->OnMouseTouchedEvent.Subscribe(watch("touched"));
  in->OnMouseHoldEvent.Subscribe(watch("hold"));
  in->OnMouseReleasedEvent.Subscribe(watch("released"));
  InputState& pointer = engine.GetInput();
  glm::vec2 p{100, 200};

  engine.Frame(1.0 / 60);
  pointer.PointerDown(0, p);
  engine.Frame(1.0 / 60);  // frame 2: touch
  float touchTime = Time::GameTime();
  MouseData d = in->GetMouseData();
  EXPECT_TRUE(d.IsTouching());
  EXPECT_EQ(d.PrevMousePos(), p);
  EXPECT_EQ(d.FrameDragDelta(), glm::vec2(0, 0));
  EXPECT_FLOAT_EQ(d.TouchTimeScaled(), touchTime);

  pointer.PointerMove(0, p + glm::vec2(10, 0));
  engine.Frame(1.0 / 60);
  d = in->GetMouseData();
  EXPECT_EQ(d.FrameDragDelta(), glm::vec2(10, 0));
  EXPECT_EQ(d.SummaryDragDelta(), glm::vec2(10, 0));
  EXPECT_FLOAT_EQ(d.SummaryDragDistance(), 10);

  // The offset is again taken from the touch point, so this frame's step is (0, -5). The path is
  // 10 + 5 = 15, while the straight line would be about 11.2.
  pointer.PointerMove(0, p + glm::vec2(10, -5));
  engine.Frame(1.0 / 60);
  d = in->GetMouseData();
  EXPECT_EQ(d.FrameDragDelta(), glm::vec2(0, -5));
  EXPECT_EQ(d.SummaryDragDelta(), glm::vec2(10, -5));
  EXPECT_FLOAT_EQ(d.SummaryDragDistance(), 15) << "path length, not the straight line";

  // With no new pointer position the frame delta falls back to zero, but the summed path stays.
  engine.Frame(1.0 / 60);  // held still
  EXPECT_EQ(in->GetMouseData().FrameDragDelta(), glm::vec2(0, 0));
  EXPECT_FLOAT_EQ(in->GetMouseData().SummaryDragDistance(), 15);

  pointer.PointerUp(0);
  engine.Frame(1.0 / 60);
  d = in->GetMouseData();
  EXPECT_FALSE(d.IsTouching());
  EXPECT_FLOAT_EQ(d.TouchTimeScaled(), Time::GameTime()) << "reset at the release";

  // Five frames with the pointer in play give six events: touched and hold in the touch frame,
  // three more holds, then released. Frame 1 gives none.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].event, "touched");
  EXPECT_FALSE(seen[0].touching);
  EXPECT_EQ(seen[1].event, "hold");
  EXPECT_FALSE(seen[1].touching) << "the first hold carries the reset record";
  EXPECT_EQ(seen[2].event, "hold");
  EXPECT_EQ(seen[2].frameDelta, glm::vec2(0, 0)) << "a hold carries the record before this frame's update";
  // This hold belongs to the second move's frame and still shows the first move's step, one frame
  // late.
  EXPECT_EQ(seen[3].frameDelta, glm::vec2(10, 0));
  EXPECT_EQ(seen[5].event, "released");
  // The released event carries the finished drag, still touching and with its full distance. The
  // reset seen through GetMouseData comes after it.
  EXPECT_TRUE(seen[5].touching);
  EXPECT_FLOAT_EQ(seen[5].distance, 15);
}

TEST(InputController, PausedTimeHoldsTheScaledDurationAndASecondControllerGoes) {
  Engine engine;
  engine.CreateObject("InputController")->AddComponent<InputController>();
  IInputController* in = InputController::Instance();
  engine.GetInput().PointerDown(0, {1, 1});
  engine.Frame(1.0 / 60);
  Time::SetTimeScale(0);
  // Thirty frames of 1/60 s are 0.5 s of unscaled time, while the scaled clock stands still at a
  // scale of 0.
  for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60);
  MouseData d = in->GetMouseData();
  EXPECT_FLOAT_EQ(d.TouchDurationScaled(), 0);
  EXPECT_NEAR(d.TouchDurationUnscaled(), 0.5, 1e-4);
  SceneObject* second = engine.CreateObject("InputController");
  // The Ref is taken while the object is alive, so that its removal can be seen without touching
  // the raw pointer afterwards.
  Ref<SceneObject> r(second);
  second->AddComponent<InputController>();
  EXPECT_FALSE(second->ActiveSelf()) << "switched off at once";
  engine.Frame(1.0 / 60);
  EXPECT_FALSE(r) << "gone at the end of the frame";
  EXPECT_EQ(InputController::Instance(), in);
}

}  // namespace
}  // namespace sk
