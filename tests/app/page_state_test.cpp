// What the page tells its scripts about the game: nothing but the clock before the game scene, then its
// phase, level, pieces and place, the pause page while it is open, and the pieces she picks up.
#include "app/page_state.h"
#include "engine/core/engine.h"
#include "tests/game/game_scene_fixture.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

class PageStateTest : public test::GameSceneTest {
 protected:
  nlohmann::json Read(bool away = false) { return reader.Read({engine.GetTime().realTime, away}); }
  PageStateReader reader;
};

TEST_F(PageStateTest, BeforeTheGameSceneOnlyTheClockIsKnown) {
  const nlohmann::json s = reader.Read({1.5, true});
  EXPECT_EQ(s["time"], 1.5);
  EXPECT_EQ(s["away"], true);
  for (const char* member : {"page", "level", "progress", "tan", "pieces", "position", "menu"})
    EXPECT_TRUE(s[member].is_null()) << member << ": " << s[member];
}

TEST_F(PageStateTest, FollowsThePhaseThePausePageAndHerWalk) {
  UseFixtureLevel("e2e/three_pieces.json");
  BootToGame();
  ASSERT_FALSE(HasFatalFailure());
  nlohmann::json s = Read();
  EXPECT_EQ(s["page"], "WaitingForInput");
  EXPECT_EQ(s["level"], 1);
  EXPECT_EQ(s["pieces"], 0);
  EXPECT_EQ(s["paused"], false);
  EXPECT_TRUE(s["menu"].is_null());
  const double startZ = s["position"]["z"];

  Tap();
  Frames(120);
  s = Read();
  EXPECT_EQ(s["page"], "Gameplay");
  EXPECT_GT(s["position"]["z"].get<double>(), startZ + 1) << "two seconds of walking";
  EXPECT_GT(s["progress"].get<double>(), 0);

  engine.GetInput().KeyDown(Key::Escape);
  Frames(1);
  s = Read();
  EXPECT_EQ(s["menu"], "Pause");
  EXPECT_EQ(s["paused"], true);
  EXPECT_EQ(s["page"], "Gameplay");
}

// A tap where the page says a button is presses that button.
TEST_F(PageStateTest, ButtonsAreWhereATapPressesThem) {
  UseFixtureLevel("e2e/three_pieces.json");
  BootToGame();
  ASSERT_FALSE(HasFatalFailure());
  Tap();
  engine.GetInput().KeyDown(Key::Escape);
  Frames(1);
  const nlohmann::json s = Read();
  ASSERT_EQ(s["menu"], "Pause");
  EXPECT_EQ(s["screen"]["width"], engine.GetInput().ScreenWidth());
  const nlohmann::json* resume = nullptr;
  for (const nlohmann::json& b : s["buttons"])
    if (b["name"] == "Resume") resume = &b;
  ASSERT_NE(resume, nullptr) << s["buttons"];
  Tap(glm::vec2((*resume)["x"].get<float>(), (*resume)["y"].get<float>()));
  Frames(1);
  EXPECT_TRUE(Read()["menu"].is_null());
  EXPECT_EQ(Read()["paused"], false);
}

}  // namespace
}  // namespace sk
