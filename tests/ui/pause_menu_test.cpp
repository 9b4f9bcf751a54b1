// The pause page of the shipped game scene: opened by the play page's button, the Escape key and the window
// going away, it holds everything that moves, the podium ceremony's real-time waits included, and resume,
// restart and a state change made elsewhere let the game go. Only play (Gameplay, Finish) pauses.
#include "app/away_pause.h"
#include "app_core/audio/audio_button.h"
#include "app_core/time/time_manager.h"
#include "engine/services/vibration.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_rect.h"
#include "tests/game/game_scene_fixture.h"
#include "ui/pause_menu.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

class PauseMenuTest : public test::GameSceneTest {
 protected:
  void Start(const char* level = "e2e/three_pieces.json") {
    UseFixtureLevel(level);
    BootToGame();
    ASSERT_FALSE(HasFatalFailure());
    Tap();
    ASSERT_EQ(State(), GameState::Gameplay);
  }
  glm::vec2 CentreOf(const char* path) {
    SceneObject* o = engine.FindObject(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->GetComponent<UiRect>()->GetScreenRect().Center() : glm::vec2(0);
  }
  bool Shown(const char* path) {
    SceneObject* o = engine.FindObject(path);
    return o && o->ActiveInHierarchy();
  }
  void PressKey(Key key) {
    engine.GetInput().KeyDown(key);
    engine.Frame(test::kFrame);
  }
  bool Paused() { return TimeManager::Instance()->IsPaused(); }
  double GameTime() { return engine.GetTime().gameTime; }
  Vec3 Her() { return engine.FindAnyObjectOfType<PlayerController>()->GetTransform().Position(); }
};

TEST_F(PauseMenuTest, APauseOnThePodiumHoldsTheCeremonyAndTheResultComesOnTime) {
  Start();
  ASSERT_TRUE(RunUntil(GameState::Finish, 30));
  const double finishAt = GameTime();
  // On her block (2.9 s after the line), inside the two real seconds before the result.
  Frames(static_cast<int>(3.5 * 60));
  ASSERT_EQ(State(), GameState::Finish);
  PressKey(Key::Escape);
  ASSERT_TRUE(Paused());
  ASSERT_TRUE(Shown("Canvas/PausePage"));
  const double pausedAt = GameTime();
  const Vec3 where = Her();
  const double realBefore = engine.GetTime().realTime;
  Frames(600);  // ten seconds of real time
  EXPECT_EQ(State(), GameState::Finish) << "the pause neither shortens nor skips the podium";
  EXPECT_DOUBLE_EQ(GameTime(), pausedAt);
  EXPECT_EQ(Her(), where);
  EXPECT_GE(engine.GetTime().realTime - realBefore, 10.0 - 1e-9);
  Tap(CentreOf("Canvas/PausePage/Resume"));
  EXPECT_FALSE(Paused());
  EXPECT_FALSE(Shown("Canvas/PausePage"));
  for (int i = 0; i < 600 && State() == GameState::Finish; ++i) engine.Frame(test::kFrame);
  EXPECT_EQ(State(), GameState::Win);
  EXPECT_NEAR(GameTime() - finishAt, 4.9, 2.5 * test::kFrame) << "the result 4.9 s of play after the finish";
}

TEST_F(PauseMenuTest, ThePauseButtonHoldsHerAndADragOnThePausePageDoesNotSteer) {
  Start();
  Frames(30);
  Tap(CentreOf("Canvas/PlayPage/PauseButton"));
  ASSERT_TRUE(Paused());
  EXPECT_TRUE(Shown("Canvas/PausePage"));
  EXPECT_TRUE(Shown("Canvas/PlayPage")) << "the play page stays under the pause page";
  const Vec3 where = Her();
  const double at = GameTime();
  TouchAndDrag(200);
  Release();
  Frames(60);
  EXPECT_EQ(Her(), where);
  EXPECT_DOUBLE_EQ(GameTime(), at);
  EXPECT_EQ(State(), GameState::Gameplay);
  // Escape resumes as the resume button does; she walks on from where she stood.
  PressKey(Key::Escape);
  EXPECT_FALSE(Paused());
  Frames(30);
  EXPECT_GT(Her().z, where.z);
}

TEST_F(PauseMenuTest, RestartBeginsTheAttemptAgainAndLetsTheGameGo) {
  Start();
  Frames(60);
  PressKey(Key::Escape);
  ASSERT_TRUE(Paused());
  Tap(CentreOf("Canvas/PausePage/Restart"));
  EXPECT_EQ(State(), GameState::WaitingForInput);
  EXPECT_FALSE(Paused());
  EXPECT_FALSE(Shown("Canvas/PausePage"));
  EXPECT_TRUE(Shown("Canvas/WaitingPage"));
}

TEST_F(PauseMenuTest, OnlyPlayPausesAndAResultMadeElsewhereClosesThePage) {
  UseFixtureLevel("e2e/three_pieces.json");
  BootToGame();
  ASSERT_FALSE(HasFatalFailure());
  PressKey(Key::Escape);
  EXPECT_FALSE(Paused()) << "nothing to pause on the waiting page";
  EXPECT_FALSE(Shown("Canvas/PausePage"));
  EXPECT_FALSE(RequestGamePause());
  Tap();
  ASSERT_TRUE(RequestGamePause());
  EXPECT_TRUE(RequestGamePause()) << "asking again while paused keeps the one pause";
  PressKey(Key::F);  // the debug key loses the attempt
  EXPECT_EQ(State(), GameState::Lose);
  EXPECT_FALSE(Paused());
  EXPECT_FALSE(Shown("Canvas/PausePage"));
  EXPECT_FALSE(RequestGamePause()) << "a result screen does not pause";
}

TEST_F(PauseMenuTest, AWindowThatGoesAwayInPlayOpensThePausePageWhichStaysOnItsReturn) {
  Start();
  AwayPause away;
  away.Update(true, TimeManager::Instance());
  EXPECT_TRUE(Paused());
  EXPECT_TRUE(Shown("Canvas/PausePage"));
  EXPECT_FALSE(away.Holding()) << "the pause page holds the game, not the window";
  away.Update(false, TimeManager::Instance());
  EXPECT_TRUE(Paused()) << "the player resumes when ready";
  Tap(CentreOf("Canvas/PausePage/Resume"));
  EXPECT_FALSE(Paused());
  // On the waiting page the window's absence holds the game silently, and its return lets it go.
  PressKey(Key::R);
  ASSERT_EQ(State(), GameState::WaitingForInput);
  away.Update(true, TimeManager::Instance());
  EXPECT_TRUE(Paused());
  EXPECT_FALSE(Shown("Canvas/PausePage"));
  away.Update(false, TimeManager::Instance());
  EXPECT_FALSE(Paused());
}

TEST_F(PauseMenuTest, AButtonThatClosesItsPageIsStillHeardAndFelt) {
  DesktopVibration vibration;
  Vibration::SetInstance(&vibration);
  Start();
  ASSERT_TRUE(RequestGamePause());
  for (const char* path : {"Canvas/PausePage/Settings", "Canvas/SettingsPage/Back", "Canvas/PausePage/Resume"}) {
    SCOPED_TRACE(path);
    vibration.Clear();
    Tap(CentreOf(path));
    EXPECT_FALSE(Shown(path)) << "its page was hidden by the tap";
    EXPECT_EQ(vibration.Requests(), (std::vector<VibrationRequest>{{HapticKind::Selection, true}}));
    EXPECT_NE(engine.FindObject(path)->GetComponent<AudioButton>()->ButtonStream(), nullptr) << "its click plays";
  }
  Vibration::SetInstance(nullptr);
}

}  // namespace
}  // namespace sk
