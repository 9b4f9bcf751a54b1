// The camera follow: still until the first teleport it hears, an exact snap at each teleport with the
// velocity kept, the smoothed follow after every frame, the stop switch, and the rig's animation by phase.
#include "tests/game/player/player_scene.h"

namespace sk::game_test {
namespace {

using CameraTest = PlayerSceneTest;

// Plays short runs in the shared player scene and compares the camera rig with FollowGoal, the
// contestant's current position plus the follower's offset. The goal moves with her, so it is
// computed again after each Step or Restart. Restart teleports her to the start and so switches
// the follow on, which is why the tests of a moving rig call it first. The snap is complete when
// that call returns, while an animator trigger shows its new state only after another Step.
Vec3 FollowGoal(const CameraFollower& f, const CustomCharacterController& c) {
  return c.CharacterTransform()->Position() + f.Offset();
}

TEST_F(CameraTest, BeforeAnyTeleportIsHeardTheRigDoesNotMove) {
  // The rig comes after the player in the scene, so her first start-of-run teleport came before it listened.
  const Vec3 at = rig->GetTransform().Position();
  EXPECT_FALSE(follower->IsFollowing());
  EXPECT_EQ(follower->Offset(), at - model->Position());
  controller->StartGame();
  Step(60);
  // She must really have walked, here about 6 units, or an unmoved rig would prove nothing.
  ASSERT_GT(player->GetTransform().Position().z, 5.f);
  EXPECT_EQ(rig->GetTransform().Position(), at);
}

TEST_F(CameraTest, ATeleportSnapsTheRigAndTheFollowKeepsItsVelocity) {
  controller->Restart();
  EXPECT_TRUE(follower->IsFollowing());
  EXPECT_EQ(rig->GetTransform().Position(), FollowGoal(*follower, *character));

  controller->StartGame();
  Step(30);
  const Vec3 goal = FollowGoal(*follower, *character);
  const Vec3 rigAt = rig->GetTransform().Position();
  EXPECT_LT(rigAt.z, goal.z) << "the rig lags behind while she walks";
  EXPECT_GT(rigAt.z, goal.z - 2.f);
  const Vec3 velocity = follower->Velocity();
  // The speed has to be well above zero, or the check that the teleport keeps it could pass with a
  // velocity that was cleared.
  ASSERT_GT(velocity.z, 1.f);

  controller->Restart();
  EXPECT_EQ(rig->GetTransform().Position(), FollowGoal(*follower, *character)) << "exact, in the same frame";
  EXPECT_EQ(follower->Velocity(), velocity) << "the teleport keeps the velocity";
  // She stands still while waiting, so the goal does not advance and a larger z can come only from
  // the kept velocity.
  Step();
  EXPECT_GT(rig->GetTransform().Position().z, FollowGoal(*follower, *character).z)
      << "the left-over velocity carries the rig on past the standing contestant";
}

TEST_F(CameraTest, ASideLagLimitKeepsTheRigWithinItOfHerAtOnce) {
  SetField(*follower, "_maxSideLag", 1.5);
  controller->Restart();
  controller->StartGame();
  Step(5);
  // She goes to about x 6, then -3, then -2.5. With the limit at 1.5 the rig is pulled along to
  // about 4.5, then to -1.5. The last jump brings her closer to the rig, so the lag falls below
  // the limit.
  for (float jump : {6.f, -9.f, 0.5f}) {
    SCOPED_TRACE(jump);
    Transform& her = player->GetTransform();
    her.SetPosition(her.Position() + Vec3(jump, 0, 0));
    Step();
    const float lag = rig->GetTransform().Position().x - FollowGoal(*follower, *character).x;
    EXPECT_LE(std::abs(lag), 1.5f + 1e-4f);
    if (std::abs(jump) > 3) EXPECT_NEAR(std::abs(lag), 1.5f, 0.3f) << "still easing after her, at the limit";
  }
}

TEST_F(CameraTest, AStoppedFollowLeavesTheRigButTheRigStillAnimates) {
  controller->Restart();
  controller->StartGame();
  Step(10);
  follower->SetIsFollowing(false);
  const Vec3 at = rig->GetTransform().Position();
  controller->Lose();
  Step(30);
  EXPECT_EQ(rig->GetTransform().Position(), at);
  EXPECT_EQ(rigAnimator->CurrentStateName(), "Camera_Fail");
}

TEST_F(CameraTest, TheRigAnimationFollowsThePhase) {
  struct Case {
    GameState state;
    const char* rigState;  // after the next animator step
  };
  using enum GameState;
  // The order of the rows matters, since one rig runs through them all: Finish and Win show
  // Camera_Start only because Gameplay entered it before them.
  const Case cases[] = {
      {Gameplay, "Camera_Start"},
      {Finish, "Camera_Start"},  // untouched
      {Win, "Camera_Start"},     // untouched
      {Lose, "Camera_Fail"},
      {WaitingForInput, "Camera_Idle_Wait"},
  };
  for (const Case& c : cases) {
    controller->SetGameState(c.state);
    // Asked before Step, while a trigger set by the state change would still be waiting for the
    // animator.
    for (const char* trigger : {"start", "fail", "end", "burn"})
      if (c.state == Finish || c.state == Win) { EXPECT_FALSE(rigAnimator->IsTriggerSet(trigger)) << trigger; }
    Step();
    EXPECT_EQ(rigAnimator->CurrentStateName(), c.rigState) << GameStateName(c.state);
  }
}

TEST_F(CameraTest, WaitingPlaysTheIdleShotFromItsBeginning) {
  controller->StartGame();
  Step(5);
  controller->Restart();
  // Without a Step in between, this holds only if Restart enters the state directly and rewinds it
  // to 0.
  EXPECT_EQ(rigAnimator->CurrentStateName(), "Camera_Idle_Wait");
  EXPECT_EQ(rigAnimator->NormalizedTime(), 0.f);
}

TEST_F(CameraTest, TheFinishShotComesOnlyFromStartEnd) {
  controller->StartGame();
  Step();
  controller->SetGameState(GameState::Finish);
  Step();
  EXPECT_EQ(rigAnimator->CurrentStateName(), "Camera_Start");
  follower->StartEnd();
  Step();
  EXPECT_EQ(rigAnimator->CurrentStateName(), "Camera_End");
}

TEST_F(CameraTest, AFollowerWithoutATargetIsReportedAndStaysStill) {
  DestroyNow(rig);
  LogCapture log;
  SceneObject* other = engine->CreateObject("OtherRig");
  other->GetTransform().SetPosition({1.f, 2.f, 3.f});
  auto* lone = other->AddComponent<CameraFollower>();
  EXPECT_EQ(CameraFollower::Instance(), lone) << "a destroyed follower counts as absent";
  Step();
  EXPECT_TRUE(log.Contains("_target", LogLevel::Error));
  // Switched on by hand, so that the stillness comes from the missing target and not from a follow
  // that never began.
  lone->SetIsFollowing(true);
  controller->StartGame();
  Step(30);
  EXPECT_EQ(other->GetTransform().Position(), Vec3(1.f, 2.f, 3.f));
}

}  // namespace
}  // namespace sk::game_test
