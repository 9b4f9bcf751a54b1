// Character movement on flat sand: the walk, the side step from the frame's drag with its smoothing and its
// 3-unit bound, the lean and its decay, gravity while grounded and in the air, the displacement switch, and
// the start-of-run teleport with its announcement.
#include "tests/game/player/player_scene.h"

#include <cmath>

namespace sk::game_test {
namespace {

using CharacterTest = PlayerSceneTest;

// Feeds drags and phase changes to the character and checks, frame by frame, where she goes and
// how her model leans. A drag drives two separate values: a smoothed side step that moves the
// player object, and a rotation input that turns only the model below it. The controller's phase
// decides whether she walks and whether input counts, and entering the waiting phase puts both
// objects back. ModelYaw makes the lean signed, reading 350 degrees as -10, so that it can be
// compared across zero.
float ModelYaw(const Transform& model) {
  float yaw = model.LocalEulerAngles().y;
  return yaw > 180.f ? yaw - 360.f : yaw;
}

TEST_F(CharacterTest, ShePlaysTheWaitingPhaseAtTheStartAndWalksForwardInPlay) {
  const Vec3 start = character->StartPos();
  EXPECT_EQ(start, Vec3(0.f, 0.92f, 0.f));
  EXPECT_FALSE(character->IsWalking());
  EXPECT_FALSE(modelAnimator->GetBool("IsWalking"));
  Step(30);
  EXPECT_NEAR(player->GetTransform().Position().z, 0.f, 1e-4f) << "no walk while waiting";

  controller->StartGame();
  EXPECT_TRUE(character->IsWalking());
  EXPECT_TRUE(modelAnimator->GetBool("IsWalking"));
  Step(60);
  EXPECT_NEAR(player->GetTransform().Position().z, 6.f, 0.05f) << "one second at _forwardSpeed 6";
  EXPECT_NEAR(player->GetTransform().Position().x, 0.f, 1e-4f) << "no drag, no side step";
}

TEST_F(CharacterTest, WithoutATouchTheSideStepAndTheLeanDecay) {
  controller->StartGame();
  DragFrame(54.f);  // a tenth of the screen: h = 10 * 0.1 = 1
  Release();
  Step();  // the release frame still carries no drag
  float input = character->CurrentRotationInput();
  float yaw = ModelYaw(*model);
  float side = character->PrevHorInput();
  bool falling = false;
  ASSERT_GT(input, 0.f);
  ASSERT_GT(yaw, 0.f);
  for (int frame = 0; frame < 90; ++frame) {
    Step();
    const float nextInput = character->CurrentRotationInput();
    // Each frame without drag keeps 0.7 of the rotation input, and the lean then moves a tenth of
    // the way to the angle of the input already reduced. From input 1 and yaw 2, the input becomes
    // 0.7, the target 0.7 / 2 * 35 = 12.25 degrees and the yaw 2 + 0.1 * 10.25 = 3.025.
    EXPECT_NEAR(nextInput, input * 0.7f, 1e-6f) << "frame " << frame;
    const float target = nextInput / 2.f * 35.f;
    EXPECT_NEAR(ModelYaw(*model), yaw + 0.1f * (target - yaw), 1e-3f) << "frame " << frame;
    EXPECT_GE(character->PrevHorInput(), 0.f) << "the side step never swings to the other side";
    // The smoothing's velocity carries it on a little before it turns back toward 0 for good.
    if (falling) { EXPECT_LE(character->PrevHorInput(), side) << "frame " << frame; }
    // Set after the check above and never cleared: the side step may rise for some frames, but
    // once it has dropped it may not rise again.
    falling = falling || character->PrevHorInput() < side;
    input = nextInput;
    yaw = ModelYaw(*model);
    side = character->PrevHorInput();
  }
  EXPECT_TRUE(falling);
  EXPECT_LT(character->PrevHorInput(), 1e-4f);
  EXPECT_NEAR(ModelYaw(*model), 0.f, 0.01f);
}

TEST_F(CharacterTest, AVeryFastDragMovesAtMostThreeUnitsInAFrame) {
  SetField(*character, "_screenSensitivity", 1000);
  controller->StartGame();
  float maxStep = 0.f;
  float x = player->GetTransform().Position().x;
  for (int frame = 0; frame < 6; ++frame) {
    // One drag across the full width of 540 asks for 1000 * 1 = 1000 units, far beyond the bound.
    // The later frames keep the touch down without moving it, because the smoothing spreads the
    // step over several frames.
    DragFrame(frame == 0 ? 540.f : 0.f);
    const float nowX = player->GetTransform().Position().x;
    maxStep = std::max(maxStep, nowX - x);
    x = nowX;
  }
  // Compared for nearness and not just as an upper limit, so the drag must also reach the bound.
  EXPECT_NEAR(maxStep, 3.f, 1e-3f);
}

TEST_F(CharacterTest, GroundedSheIsPressedDownAtFiveUnitsASecondAndInTheAirSheFalls) {
  Step(5);
  EXPECT_TRUE(player->GetComponent<CharacterMover>()->IsGrounded());
  const float y = player->GetTransform().Position().y;
  for (int frame = 0; frame < 10; ++frame) {
    Step();
    EXPECT_EQ(character->VerticalSpeed(), -5.f);
  }
  EXPECT_NEAR(player->GetTransform().Position().y, y, 1e-4f) << "no fall builds up on the ground";

  character->SetPosition({0.f, 20.f, 0.f});
  Step();  // the mover has not yet been stopped from below
  const float v0 = character->VerticalSpeed();
  Step(3);
  // Three frames of gravity at 60 a second take off 3 * 9.81 / 60 = 0.4905, counted from a speed
  // read after the ground's hold has ended.
  EXPECT_NEAR(character->VerticalSpeed(), v0 - 3.f * 9.81f / 60.f, 1e-4f);
  EXPECT_LT(player->GetTransform().Position().y, 20.f);
}

TEST_F(CharacterTest, WithTheDisplacementOffNothingMovesButTheLeanGoesOn) {
  controller->StartGame();
  character->SetApplyCCMotion(false);
  // Play has begun, so she would walk as well as step sideways; the exact comparison after the
  // drags covers both.
  const Vec3 at = player->GetTransform().Position();
  for (int frame = 0; frame < 5; ++frame) DragFrame(30.f);
  EXPECT_EQ(player->GetTransform().Position(), at);
  EXPECT_GT(ModelYaw(*model), 1.f);
  EXPECT_GT(character->PrevHorInput(), 0.f);
}

TEST_F(CharacterTest, EachWaitingPhaseTeleportsToTheStartAndAnnouncesItOnce) {
  std::vector<Vec3> announced;
  std::vector<bool> activeDuring;
  character->OnSetPosition.Subscribe([&](Vec3 p) {
    announced.push_back(p);
    // Records that the player object is inactive while the announcement runs; it is active again
    // by the time Restart returns.
    activeDuring.push_back(player->ActiveSelf());
  });
  controller->StartGame();
  for (int frame = 0; frame < 20; ++frame) DragFrame(10.f);
  Release();
  // Distance and lean must both have built up, or the reset checks below would pass without a
  // reset.
  ASSERT_GT(player->GetTransform().Position().z, 1.f);
  ASSERT_NE(ModelYaw(*model), 0.f);

  controller->Restart();
  EXPECT_EQ(announced, std::vector<Vec3>{character->StartPos()});
  EXPECT_EQ(activeDuring, std::vector<bool>{false});
  EXPECT_TRUE(player->ActiveSelf());
  EXPECT_EQ(player->GetTransform().Position(), character->StartPos());
  EXPECT_EQ(model->LocalRotation(), QuatIdentity());
  EXPECT_EQ(model->LocalPosition(), Vec3(0.f));
  EXPECT_FALSE(character->IsWalking());
  EXPECT_TRUE(character->IgnoresInput());

  controller->Restart();
  EXPECT_EQ(announced.size(), 2u) << "a repeated WaitingForInput teleports again";
}

TEST_F(CharacterTest, TheEndStatesIgnoreInputAndLeaveTheWalkAlone) {
  for (GameState state : {GameState::Finish, GameState::Lose, GameState::Win}) {
    // Starting play again in each round turns the walk and the input back on, so each end state is
    // tested from the same situation.
    controller->StartGame();
    controller->SetGameState(state);
    EXPECT_TRUE(character->IgnoresInput()) << GameStateName(state);
    EXPECT_TRUE(character->IsWalking()) << GameStateName(state);
  }
}

}  // namespace
}  // namespace sk::game_test
