// The headless loop feeds scripted input at its times and keeps an exact 1/60 s clock.
#include "engine/platform/headless_runner.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

// Runs the engine with no window for a stretch of engine time or until a condition holds, and
// checks in which frame each input change shows. A behaviour in the scene turns every press,
// release or R key into a line that begins with the frame count, so one comparison of the log
// after the run covers order and timing together.
class PointerLog : public Behaviour {
  SK_COMPONENT(PointerLog)
 public:
  std::vector<std::string> events;
  void OnFrame() override {
    InputState& in = Engine::Current().GetInput();
    auto f = std::to_string(Time::FrameCount());
    if (in.PointerWentDown())
      events.push_back(f + " down " + std::to_string(int(in.PointerPosition().x)) + "," +
                       std::to_string(int(in.PointerPosition().y)));
    if (in.PointerWentUp()) events.push_back(f + " up");
    if (in.KeyWentDown(Key::R)) events.push_back(f + " key R");
  }
};
SK_REGISTER_COMPONENT(PointerLog)

TEST(HeadlessRunner, FeedsScriptEventsInTheFrameTheirTimeFallsIn) {
  Engine engine;
  HeadlessRunner runner(engine);
  auto script = ParseInputScript("# a tap, a drag and a key\n0.5 tap 100 200\n1 down 10 10\n1.5 up\n2 key R\n", "t.txt");
  ASSERT_TRUE(script.ok()) << script.error;
  runner.SetScript(InputScriptPlayer(script.events));
  auto* log = engine.CreateObject("Log")->AddComponent<PointerLog>();
  runner.RunUntilTime(2.1);
  // At 60 frames a second 0.5 s falls in frame 30, 1.5 s in 90 and 2 s in 120; the tap is released
  // one frame after its press, hence 31.
  EXPECT_EQ(log->events, (std::vector<std::string>{"30 down 100,200", "31 up", "60 down 10,10", "90 up", "120 key R"}));
  EXPECT_EQ(runner.Frames(), 126u);
  EXPECT_NEAR(engine.GetTime().realTime, 126.0 / 60.0, 1e-9);
}

TEST(HeadlessRunner, RunUntilStopsWhenTheConditionHolds) {
  Engine engine;
  HeadlessRunner runner(engine);
  EXPECT_TRUE(runner.RunUntil([] { return Time::FrameCount() == 10; }, 100));
  EXPECT_EQ(runner.Frames(), 10u);
  // The limit counts this call's frames, not the runner's total: five more on top of ten give 15.
  EXPECT_FALSE(runner.RunUntil([] { return false; }, 5));
  EXPECT_EQ(runner.Frames(), 15u);
}

}  // namespace
}  // namespace sk
