// The shipped game scene played headless through a full start-up: the start-up scene boots the framework
// from the real settings asset and loads the game scene, which builds a level; a tap on the waiting page
// starts the run with the same touch steering her. Every built-in level can be lost (kept at the beach's
// edge, away from every piece and out of reach of relief) and won by a plain steer; the first one is won by
// walking straight.
#include "app_core/analytics/analytics_initializer.h"
#include "app_core/analytics/analytics_manager.h"
#include "app_core/bootstrap/initializer.h"
#include "app_core/settings/app_core_settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/prefs/prefs_store.h"
#include "engine/serial/assets.h"
#include "engine/services/analytics_client.h"
#include "engine/services/event_log.h"
#include "engine/services/social_client.h"
#include "game/beach/crab.h"
#include "game/beach/equipment_controller.h"
#include "game/beach/equippable_item.h"
#include "game/beach/equippable_point.h"
#include "game/beach/ice_tank.h"
#include "game/beach/seagull.h"
#include "game/beach/shadow.h"
#include "game/beach/sunscreen.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "game/levels/game_scenes.h"
#include "game/levels/level_file.h"
#include "game/levels/level_source.h"
#include "game/player/custom_character_controller.h"
#include "game/player/player_controller.h"
#include "tests/game/game_scene_fixture.h"
#include "tests/game/levels/shipped_assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace sk {
namespace {

using test::GameSceneTest;
using test::kFrame;

TEST_F(GameSceneTest, StartsOnTheFirstTouchAndPlaysSecondsWithoutErrorLines) {
  LogCapture log;
  BootToGame();
  TouchAndDrag(40);
  EXPECT_NE(engine.ActiveScene().Find("Calm Morning"), nullptr) << "the first built-in level is laid out";
  EXPECT_EQ(State(), GameState::Gameplay) << "the touch that goes down anywhere starts the run";
  Frames(4 * 60);
  EXPECT_EQ(State(), GameState::Gameplay);
  EXPECT_GT(GameController::Instance()->GetProgress(), 0.1f);
  EXPECT_GT(PlayerController::Instance()->GetTan(), 0.1f);
  for (const LogLine& l : log.Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

TEST_F(GameSceneTest, TheFirstLevelWalkedStraightIsWonAndTheTapContinuesToTheNext) {
  LogCapture log;
  BootToGame();
  TouchAndDrag(0);
  ASSERT_TRUE(RunUntil(GameState::Finish, 30));
  ASSERT_TRUE(RunUntil(GameState::Win, 10));
  Release();
  Frames(30);
  Tap(glm::vec2(530, 12));  // the whole win screen is its button
  Frames(2);
  EXPECT_EQ(State(), GameState::WaitingForInput);
  EXPECT_EQ(GameController::Instance()->GetLevel(), 1);
  for (const LogLine& l : log.Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

class EveryLevelTest : public GameSceneTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryLevelTest, KeptAtTheBeachEdgeSheLoses) {
  UseLevel(GetParam());
  LogCapture log;
  BootToGame();
  TouchAndDrag(500);  // about nine metres to the right, then held there
  ASSERT_TRUE(RunUntil(GameState::Lose, 50)) << "state " << static_cast<int>(State());
  Release();
  Frames(30);
  Tap(glm::vec2(8, 950));  // the whole lose screen is its button: a corner restarts too
  Frames(2);
  EXPECT_EQ(State(), GameState::WaitingForInput);
  EXPECT_EQ(GameController::Instance()->GetLevel(), 0);
  for (const LogLine& l : log.Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

// A plain steer, to show a level can be won: toward the nearest piece ahead that fills an empty point, to
// relief when the tan runs high, and off the lane of a crab's patrol or a gull's circle close ahead.
class SimpleSteer {
 public:
  explicit SimpleSteer(Engine& engine) : engine_(engine) {}
  float TargetX() {
    auto* player = PlayerController::Instance();
    auto* equipment = engine_.FindAnyObjectOfType<EquipmentController>();
    const Vec3 me = player->GetTransform().Position();
    float best = 1e9f, target = me.x;
    auto consider = [&](const Component& c, float weight) {
      const Collider* trigger = c.GetObject().GetComponent<Collider>();
      if (trigger && !trigger->IsEnabled()) return;
      const Vec3 p = c.GetTransform().Position();
      const float ahead = p.z - me.z;
      if (ahead < 0.5f || ahead > 30.f) return;
      if (ahead * weight < best) {
        best = ahead * weight;
        target = p.x;
      }
    };
    for (EquippableItem* item : engine_.FindObjectsOfType<EquippableItem>()) {
      bool wanted = false;
      for (const auto& point : equipment->EquippablePoints())
        if (point && point->PointType() == item->PointType() && point->PointState() != EquippablePointState::Equipped)
          wanted = true;
      if (wanted) consider(*item, 1.f);
    }
    const float tan = player->GetTan();
    if (tan > 0.35f) {
      for (Sunscreen* s : engine_.FindObjectsOfType<Sunscreen>()) consider(*s, tan > 0.6f ? 0.3f : 0.8f);
      for (IceTank* t : engine_.FindObjectsOfType<IceTank>()) consider(*t, tan > 0.6f ? 0.3f : 0.8f);
    }
    // Hazards: lanes to keep out of, close ahead.
    std::vector<std::pair<float, float>> blocked;
    for (Crab* crab : engine_.FindObjectsOfType<Crab>()) {
      const Vec3 p = crab->GetTransform().Position();
      const float ahead = p.z - me.z;
      if (ahead < -1.f || ahead > 9.f || !crab->GetObject().GetComponent<Collider>()->IsEnabled()) continue;
      if (crab->IsPatrolling()) blocked.push_back({crab->LeftCorner().x - 1.1f, crab->RightCorner().x + 1.1f});
      else blocked.push_back({p.x - 1.1f, p.x + 1.1f});
    }
    for (Seagull* gull : engine_.FindObjectsOfType<Seagull>()) {
      const Vec3 p = gull->GetTransform().Position();
      const float ahead = p.z - me.z;
      if (ahead < -1.f || ahead > 6.f || !gull->GetObject().GetComponent<Collider>()->IsEnabled()) continue;
      blocked.push_back({p.x - 2.f, p.x + 2.f});
    }
    for (int pass = 0; pass < 3; ++pass)
      for (auto [lo, hi] : blocked)
        if (target > lo && target < hi) target = (target - lo < hi - target && lo > -10.f) || hi > 10.f ? lo : hi;
    return target;
  }

 private:
  Engine& engine_;
};

TEST_P(EveryLevelTest, ASimpleSteerWins) {
  UseLevel(GetParam());
  LogCapture log;
  BootToGame();
  SimpleSteer steer(engine);
  glm::vec2 at(270, 300);
  engine.GetInput().PointerDown(InputState::kMousePointerId, at);
  engine.Frame(kFrame);
  for (int i = 0; i < 60 * 50 && State() == GameState::Gameplay; ++i) {
    const float error = steer.TargetX() - PlayerController::Instance()->GetTransform().Position().x;
    at.x = std::clamp(at.x + std::clamp(error * 4.f, -30.f, 30.f), 0.f, 540.f);
    if (at.x <= 0.f || at.x >= 540.f) {  // lift and put the finger back in the middle
      engine.GetInput().PointerUp(InputState::kMousePointerId);
      engine.Frame(kFrame);
      at.x = 270;
      engine.GetInput().PointerDown(InputState::kMousePointerId, at);
    } else {
      engine.GetInput().PointerMove(InputState::kMousePointerId, at);
    }
    engine.Frame(kFrame);
  }
  const float tanAtEnd = PlayerController::Instance()->GetTan();
  RunUntil(GameState::Win, 10);
  EXPECT_EQ(State(), GameState::Win) << "tan " << tanAtEnd << ", worn "
                                     << engine.FindAnyObjectOfType<EquipmentController>()->GetEquippedItemCount();
  for (const LogLine& l : log.Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

std::vector<std::string> BuiltInLevelFiles() {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(test::ShippedAssets::File("levels")))
    if (e.path().extension() == ".json") files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, EveryLevelTest, ::testing::ValuesIn(BuiltInLevelFiles()),
                         [](const auto& info) {
                           std::string n = info.param.substr(0, info.param.find('.'));
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
}  // namespace sk
