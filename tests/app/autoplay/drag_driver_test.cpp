// The drag the built-in player makes, on the contestant on flat sand: a press, moves and, for a long way, a
// lift and a new press, bring her to the side position asked for and keep her there, with the finger on the
// screen all along.
#include "app/autoplay/beach_view.h"
#include "app/autoplay/drag_driver.h"
#include "tests/game/player/player_scene.h"

#include <cmath>

namespace sk::game_test {
namespace {

struct DragCase {
  const char* name;
  float target;
  int minPresses;  // presses it takes: more than one when the drag is longer than the screen allows
};

class DragDriverTest : public PlayerSceneTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragDriverTest, BringsHerToTheTargetAndKeepsHerThere) {
  const DragCase& c = GetParam();
  DragTuning tuning;
  ASSERT_TRUE(ReadDragTuning(*engine, tuning));
  EXPECT_FLOAT_EQ(tuning.sensitivity, 10.f);
  DragDriver driver(tuning);
  controller->StartGame();
  InputState& input = engine->GetInput();
  int presses = 0, lifts = 0;
  auto frame = [&] {
    driver.Steer(player->GetTransform().Position().x, c.target, input);
    Step();
    presses += input.PointerWentDown();
    lifts += input.PointerWentUp();
    EXPECT_GE(driver.Finger().x, 0.f);
    EXPECT_LE(driver.Finger().x, static_cast<float>(input.ScreenWidth()));
  };
  for (int i = 0; i < 150; ++i) frame();  // two and a half seconds
  EXPECT_NEAR(player->GetTransform().Position().x, c.target, 0.1f);
  float worst = 0.f;
  for (int i = 0; i < 60; ++i) {
    frame();
    worst = std::max(worst, std::fabs(player->GetTransform().Position().x - c.target));
  }
  EXPECT_LT(worst, 0.1f) << "she settles instead of swinging about the target";
  EXPECT_GE(presses, c.minPresses);
  EXPECT_EQ(lifts, presses - 1) << "every press but the last one was lifted";
  EXPECT_TRUE(driver.Held());

  driver.Release(input);
  Step();
  EXPECT_TRUE(input.PointerWentUp());
  EXPECT_FALSE(input.PointerIsDown());
}

INSTANTIATE_TEST_SUITE_P(Drag, DragDriverTest,
                         ::testing::Values(DragCase{"ALittleRight", 0.6f, 1}, DragCase{"Right", 3.f, 1},
                                           DragCase{"Left", -2.5f, 1}, DragCase{"FarRight", 14.f, 2},
                                           DragCase{"FarLeft", -14.f, 2}),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerSceneTest, ADragDriverAtItsTargetLeavesTheFingerUp) {
  DragDriver driver;
  controller->StartGame();
  for (int i = 0; i < 30; ++i) {
    driver.Steer(player->GetTransform().Position().x, 0.f, engine->GetInput());
    Step();
    EXPECT_FALSE(engine->GetInput().PointerIsDown());
  }
  EXPECT_FALSE(driver.Held());
}

// A position that is not a number, or a movement that does not steer, leaves the finger resting where it is.
TEST_F(PlayerSceneTest, ADragDriverWithNowhereSensibleToGoRests) {
  struct Row {
    float herX, sensitivity;
  };
  for (const Row& r : {Row{std::nanf(""), 10.f}, Row{0.f, 0.f}, Row{0.f, -5.f}, Row{0.f, INFINITY}}) {
    DragTuning tuning;
    tuning.sensitivity = r.sensitivity;
    DragDriver driver(tuning);
    for (int i = 0; i < 5; ++i) {
      driver.Steer(r.herX, 3.f, engine->GetInput());
      Step();
      EXPECT_FALSE(engine->GetInput().PointerIsDown()) << r.herX << " " << r.sensitivity;
    }
    EXPECT_TRUE(std::isfinite(driver.Owed()));
  }
}

}  // namespace
}  // namespace sk::game_test
