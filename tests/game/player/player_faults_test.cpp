// Faults the player's components survive: a duplicate player, a missing tan meter, a lean bound that is not
// positive, a tan that is not a number, and a subscriber with no game controller to follow.
#include "tests/game/player/player_scene.h"
#include "ui/ui_controller.h"

#include <cmath>
#include <limits>

namespace sk::game_test {
namespace {

using PlayerFaultsTest = PlayerSceneTest;

// Each test puts one fault into the loaded player scene, runs frames and checks what the
// components still do. The fixture has already stepped once, so every OnStart has run against the
// intact scene before a test changes it. Where errors are counted, the LogCapture is made before
// StartGame, so the count covers the whole run.
TEST_F(PlayerFaultsTest, ADuplicatePlayerRemovesItselfAndLeavesTheRegistrationAlone) {
  SceneObject* second = engine->CreateObject("SecondPlayer");
  second->AddComponent<CustomCharacterController>();
  second->AddComponent<PlayerController>();
  // The handle is taken before the step because the raw pointer dangles once the duplicate is
  // destroyed, while a Ref then tests false.
  Ref<SceneObject> secondRef(second);
  Step();
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(CustomCharacterController::Instance(), character);
  EXPECT_EQ(PlayerController::Instance(), tan);
  EXPECT_EQ(controller->GetCharacterController(), character);
  EXPECT_EQ(controller->GetPlayerController(), tan);

  DestroyNow(player);
  EXPECT_EQ(controller->GetCharacterController(), nullptr) << "the registered one clears it";
  EXPECT_EQ(controller->GetPlayerController(), nullptr);
}

TEST_F(PlayerFaultsTest, WithoutATanMeterTheTanGoesOnWithOneErrorLine) {
  DestroyNow(Find("Hud"));
  LogCapture log;
  controller->StartGame();
  tan->SetTan(0.3f);
  Step(5);
  // Five frames of 1/60 s at 0.04 per second add about 0.0033, so 0.3 becomes about 0.3033.
  EXPECT_NEAR(tan->GetTan(), 0.3f + 5 * 0.04f / 60.f, 1e-5f);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains("no TanBar", LogLevel::Error));
}

TEST_F(PlayerFaultsTest, ALeanBoundThatIsNotPositiveLeavesTheModelUpright) {
  SetField(*character, "_maxInput", 0);
  LogCapture log;
  controller->StartGame();
  // The first DragFrame also steps once for the pointer going down, so these five calls run six
  // frames.
  for (int frame = 0; frame < 5; ++frame) DragFrame(40.f);
  EXPECT_EQ(model->LocalRotation(), QuatIdentity());
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_GT(player->GetTransform().Position().x, 0.f) << "the side step still works";
}

TEST_F(PlayerFaultsTest, ATanThatIsNotANumberCountsAsPale) {
  controller->StartGame();
  tan->SetTan(0.5f);
  // Starting from 0.5 shows that the zero comes from this call and is not the value left by the
  // start.
  tan->SetTan(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(tan->GetTan(), 0.f);
  Step();
  EXPECT_TRUE(std::isfinite(tan->GetTan()));
  EXPECT_GT(tan->GetTan(), 0.f);
}

TEST_F(PlayerFaultsTest, ASubscriberWithoutAGameControllerSaysSoAndWaits) {
  DestroyNow(&controller->GetObject());
  LogCapture log;
  SceneObject* pages = engine->CreateObject("Pages");
  pages->AddComponent<UIController>();
  Step();
  EXPECT_TRUE(log.Contains("UIController on 'Pages' cannot follow the game state", LogLevel::Error));
  DestroyNow(pages);
}

}  // namespace
}  // namespace sk::game_test
