// The shipped game scene booted headless through the real start-up, for tests that play it: the start-up
// scene boots the framework from the real settings asset (network off, services on a test event log) and
// loads the game scene; helpers touch, drag and tap as a finger would and run frames until a state.
#pragma once

#include "app_core/analytics/analytics_initializer.h"
#include "app_core/analytics/analytics_manager.h"
#include "app_core/bootstrap/initializer.h"
#include "app_core/settings/app_core_settings.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs_store.h"
#include "engine/services/analytics_client.h"
#include "engine/services/event_log.h"
#include "engine/services/social_client.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "game/levels/game_scenes.h"
#include "game/levels/level_file.h"
#include "game/levels/level_source.h"
#include "game/player/player_controller.h"
#include "tests/game/levels/shipped_assets.h"

#include <gtest/gtest.h>

#include <string>

namespace sk::test {

constexpr double kFrame = 1.0 / 60.0;

class GameSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Initializer::ResetForNewRun();
    AnalyticsManager::ResetForNewRun();
    AppCoreSettings::SetInstance(nullptr);
    AppCoreSettings::Instance().networkManagerEnabled = false;  // tests stay off the network
    PrefsStore::SetInstance(&store);
    social.AttachTo(engine);
    AnalyticsManager::SetClient(&analytics);
    AnalyticsInitializer::SetSocialClient(&social);
    RegisterGameScenes(engine.SceneList());
    engine.GetInput().SetScreenSize(540, 960);
  }
  void TearDown() override {
    LevelSource::ClearLevelOverride();
    AnalyticsManager::SetClient(nullptr);
    AnalyticsInitializer::SetSocialClient(nullptr);
    AppCoreSettings::SetInstance(nullptr);
    Initializer::ResetForNewRun();
    AnalyticsManager::ResetForNewRun();
    PrefsStore::SetInstance(nullptr);
  }
  // Boots until the game scene stands and waits for the first touch.
  void BootToGame() {
    engine.LoadScene("InitScene");
    for (int i = 0; i < 120 && !Waiting(); ++i) engine.Frame(kFrame);
    ASSERT_TRUE(Waiting()) << "the game scene did not come up";
    ASSERT_NE(engine.FindAnyObjectOfType<LevelController>(), nullptr);
  }
  bool Waiting() {
    GameController* c = GameController::Instance();
    return c && engine.ActiveSceneName() == "Game" && c->GetGameState() == GameState::WaitingForInput &&
           engine.FindAnyObjectOfType<PlayerController>() != nullptr;
  }
  GameState State() { return GameController::Instance()->GetGameState(); }
  // Runs frames until the state is reached, at most `seconds` of game.
  bool RunUntil(GameState wanted, double seconds) {
    for (int i = 0; i < seconds * 60; ++i) {
      engine.Frame(kFrame);
      if (State() == wanted) return true;
    }
    return false;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  // Touches the middle of the screen and, frame by frame, drags `pixels` sideways in total.
  void TouchAndDrag(float pixels) {
    glm::vec2 at(270, 300);
    engine.GetInput().PointerDown(InputState::kMousePointerId, at);
    engine.Frame(kFrame);
    const int steps = 10;
    for (int i = 0; i < steps; ++i) {
      at.x += pixels / steps;
      engine.GetInput().PointerMove(InputState::kMousePointerId, at);
      engine.Frame(kFrame);
    }
  }
  void Release() {
    engine.GetInput().PointerUp(InputState::kMousePointerId);
    engine.Frame(kFrame);
  }
  void Tap(glm::vec2 at = glm::vec2(270, 480)) {
    engine.GetInput().PointerDown(InputState::kMousePointerId, at);
    engine.Frame(kFrame);
    Release();
  }
  void UseLevel(const std::string& file) {
    LevelLoadResult level = LoadLevels(ShippedAssets::File("levels/" + file));
    ASSERT_TRUE(level.ok()) << level.error;
    LevelSource::SetLevelOverride(level.levels);
  }
  // A level file of the fixtures instead of the built-in levels.
  void UseFixtureLevel(const std::string& path) {
    LevelLoadResult level = LoadLevels(std::string(SK_TEST_FIXTURES_DIR) + "/" + path);
    ASSERT_TRUE(level.ok()) << level.error;
    LevelSource::SetLevelOverride(level.levels);
  }

  ShippedAssets assets_;
  Engine engine;
  PrefsStore store;
  EventLog events;
  AnalyticsClient analytics{events};
  SocialClient social{events};
};

}  // namespace sk::test
