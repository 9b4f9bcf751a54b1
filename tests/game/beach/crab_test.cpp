// Crabs: the patrol legs and their animation flags, one strike per attempt whatever she wears, the look at
// the struck body for 0.4 real seconds and the turn back, and the reset.
#include "engine/core/time.h"
#include "engine/physics/character_mover.h"
#include "game/beach/crab.h"
#include "tests/game/beach/beach_scene.h"

#include <cmath>
#include <vector>

namespace sk::game_test {
namespace {

using enum EquippablePointType;

// Degrees about the up axis: 0 facing +Z, 90 facing +X, negative towards -X.
float HeadingOf(const Transform& t) {
  const Vec3 f = t.Forward();
  return glm::degrees(std::atan2(f.x, f.z));
}

// A crab's fields as a level designer sets them.
struct CrabSettings {
  bool isStatic = false;
  float moveRange = 0;
  float moveSpeed = 0;
  bool startRandom = false;
  bool startLeft = false;
  std::vector<EquippablePointType> impactPoints;
};

// Builds each crab in code on top of the contestant's scene, so a test states just the settings it
// depends on.
class CrabTest : public BeachTest {
 protected:
  // The box and the animator must exist before Set, which stores references to both. The closing
  // step lets the crab start before the test changes the game state.
  Crab* MakeCrab(Vec3 position, const CrabSettings& settings) {
    SceneObject* o = MakeTriggerObject("Crab", position);
    auto* crab = o->AddComponent<Crab>();
    animator = AddAnimator(o, "beach/crab_graph");
    Set(*crab, settings);
    Step();
    return crab;
  }
  // Writes every field, including those left at their defaults, so a second call fully replaces
  // the earlier settings. Impact points are passed by name.
  void Set(Crab& crab, const CrabSettings& s) {
    Json points = Json::array();
    for (EquippablePointType t : s.impactPoints) points.push_back(PointTypeName(t));
    SetFields(crab, {{"_animator", RefTo(animator)},
                     {"_trigger", RefTo(crab.GetComponent<BoxCollider>())},
                     {"_isStatic", s.isStatic},
                     {"_moveRange", s.moveRange},
                     {"_moveSpeed", s.moveSpeed},
                     {"_startRandom", s.startRandom},
                     {"_startLeft", s.startLeft},
                     {"_impactPoints", points}});
  }
  // Range 2 at speed 1 puts the corners 2 units either side of the start: 2 s to the first one,
  // then 4 s for each full leg. The random start stays off so that the direction is known.
  CrabSettings Patrol(bool startLeft, std::vector<EquippablePointType> points = {Top, Bottom}) {
    CrabSettings s;
    s.moveRange = 2;
    s.moveSpeed = 1;
    s.startLeft = startLeft;
    s.impactPoints = std::move(points);
    return s;
  }
  float X(Crab* crab) { return crab->GetTransform().Position().x; }

  // Belongs to the crab made last; MakeCrab replaces it.
  Animator* animator = nullptr;
};

TEST_F(CrabTest, PatrolLegsTakeTwoSecondsThenFourForRangeTwoAtSpeedOne) {
  struct Case {
    bool startLeft;
    float firstCorner;
  };
  for (const Case& c : {Case{true, -2.f}, Case{false, 2.f}}) {
    SCOPED_TRACE(c.startLeft ? "starting left" : "starting right");
    // The second pass arrives with play still under way, so the game is reset before a new crab is
    // made and started.
    controller->Restart();
    Crab* crab = MakeCrab(Vec3(0.f, 0.f, 50.f), Patrol(c.startLeft));
    controller->StartGame();
    EXPECT_TRUE(animator->GetBool("isWalking"));
    EXPECT_EQ(animator->GetBool("isLeft"), !c.startLeft) << "isLeft is true exactly while walking towards +X";
    // From corner to corner is 2 * 2 = 4 units, at 1 unit per second.
    EXPECT_FLOAT_EQ(crab->FullMoveDuration(), 4.f);
    EXPECT_EQ(crab->LeftCorner(), Vec3(-2.f, 0.f, 50.f));
    EXPECT_EQ(crab->RightCorner(), Vec3(2.f, 0.f, 50.f));

    // Frames are 1/60 s, so 119 of them are about 1.98 s and leave the crab near 1.98 units out.
    // The later checks fall at 121, 239, 361 and 601 frames: first corner, middle, opposite
    // corner, first corner again.
    Step(119);
    EXPECT_GT(std::fabs(X(crab)), 1.9f);
    EXPECT_LT(std::fabs(X(crab)), 2.f) << "not yet at the corner before 2 s";
    Step(2);
    EXPECT_NEAR(X(crab), c.firstCorner, 0.05f);
    EXPECT_EQ(animator->GetBool("isLeft"), c.startLeft) << "the full leg back";
    Step(118);  // 2 s into the 4 s leg: the middle
    EXPECT_NEAR(X(crab), 0.f, 0.1f);
    Step(122);  // just past 6 s
    EXPECT_NEAR(X(crab), -c.firstCorner, 0.05f);
    EXPECT_EQ(animator->GetBool("isLeft"), !c.startLeft);
    Step(240);
    EXPECT_NEAR(X(crab), c.firstCorner, 0.05f) << "and so on";
    Destroy(&crab->GetObject());
  }
}

TEST_F(CrabTest, TheStatesStartStopAndResetThePatrol) {
  Crab* crab = MakeCrab(Vec3(0.f, 0.f, 50.f), Patrol(true));
  const Quat startRotation = crab->GetTransform().Rotation();
  controller->StartGame();
  Step(30);
  controller->SetGameState(GameState::Finish);
  Step(30);
  EXPECT_TRUE(crab->IsPatrolling()) << "it keeps walking through the finish";
  // The first pass resets a crab that is still walking after Finish, the second one that Lose has
  // stopped.
  for (GameState end : {GameState::Lose, GameState::Win}) {
    controller->Restart();
    EXPECT_EQ(crab->GetTransform().Position(), Vec3(0.f, 0.f, 50.f));
    EXPECT_EQ(crab->GetTransform().Rotation(), startRotation);
    controller->StartGame();
    Step(30);
    // Read before the state changes, so even one further frame of walking would break the exact
    // comparison below.
    const float x = X(crab);
    controller->SetGameState(end);
    EXPECT_FALSE(crab->IsPatrolling());
    EXPECT_FALSE(animator->GetBool("isWalking"));
    Step(30);
    EXPECT_EQ(X(crab), x) << "it stays where it stopped";
  }
}

TEST_F(CrabTest, PlayStartedAgainWithoutAResetWritesError) {
  MakeCrab(Vec3(0.f, 0.f, 50.f), Patrol(true));
  controller->StartGame();
  Step(5);
  // Capturing begins after the first start, so the error can only come from the second.
  LogCapture log;
  controller->StartGame();
  EXPECT_TRUE(log.Contains("Error", LogLevel::Error));
}

TEST_F(CrabTest, ACrabWithoutSpeedStaysStillWithAnErrorLine) {
  // The range stays at 2, so it is the missing speed alone that keeps this crab in place.
  CrabSettings s = Patrol(true);
  s.moveSpeed = 0;
  Crab* crab = MakeCrab(Vec3(0.f, 0.f, 50.f), s);
  LogCapture log;
  controller->StartGame();
  Step(60);
  EXPECT_TRUE(log.Contains("_moveSpeed must be above 0", LogLevel::Error));
  EXPECT_EQ(crab->GetTransform().Position(), Vec3(0.f, 0.f, 50.f));
  EXPECT_FALSE(animator->GetBool("isWalking"));
}

TEST_F(CrabTest, OneStrikePerAttemptAndAgainAfterTheReset) {
  Crab* crab = MakeCrab(Vec3(3.f, 0.92f, 0.f), Patrol(true));
  // Turned static before play starts; the patrol's range and speed go back to 0 with this call.
  Set(*crab, [] {
    CrabSettings s;
    s.isStatic = true;
    s.impactPoints = {Top, Bottom};
    return s;
  }());
  controller->StartGame();
  EXPECT_FALSE(animator->GetBool("isWalking"));
  for (EquippablePointType t : {Top, Bottom}) ASSERT_TRUE(Point(t)->Equip(nullptr));

  MovePlayer(Vec3(3.f, 0.92f, 0.f));
  // One strike costs one piece: Top, first in the list, is lost while Bottom stays on.
  EXPECT_EQ(Point(Top)->PointState(), EquippablePointState::Destroyed);
  EXPECT_EQ(Point(Bottom)->PointState(), EquippablePointState::Equipped);
  EXPECT_FALSE(crab->GetComponent<BoxCollider>()->IsEnabled());
  // Leaving and coming back makes a fresh contact, which the switched-off trigger must not answer.
  MovePlayerAway();
  MovePlayer(Vec3(3.f, 0.92f, 0.f));
  EXPECT_EQ(Point(Bottom)->PointState(), EquippablePointState::Equipped) << "a second touch does nothing";
  EXPECT_EQ(crab->GetTransform().Position(), Vec3(3.f, 0.92f, 0.f)) << "a static crab never moves";

  // She leaves before the reset because it switches the trigger on again, and she has to be
  // dressed before the next touch.
  MovePlayerAway();
  controller->Restart();
  EXPECT_TRUE(crab->GetComponent<BoxCollider>()->IsEnabled());
  controller->StartGame();
  for (EquippablePointType t : {Top, Bottom}) Point(t)->Equip(nullptr);
  MovePlayer(Vec3(3.f, 0.92f, 0.f));
  EXPECT_EQ(Point(Top)->PointState(), EquippablePointState::Destroyed) << "it strikes again after the reset";
}

TEST_F(CrabTest, AStrikeOnNothingWornStillAttacksAndLooksForPointFourRealSeconds) {
  CrabSettings s;
  s.isStatic = true;
  s.impactPoints = {Head};
  Crab* crab = MakeCrab(Vec3(0.f, 0.92f, 0.f), s);
  const float startHeading = HeadingOf(crab->GetTransform());
  controller->StartGame();
  // At half speed the 25 frames up to the end of the look are about 0.42 s of real time but only
  // 0.21 s of game time, so a look timed by the game clock would still be going on.
  engine->GetTime().timeScale = 0.5;  // the look lasts real time
  MovePlayer(Vec3(0.5f, 0.92f, 0.f));  // touching it, straight towards +X
  EXPECT_TRUE(animator->IsTriggerSet("attack"));
  // Either attack is accepted, since the test does not fix which one is chosen.
  const int attackType = animator->GetInteger("attackType");
  EXPECT_TRUE(attackType == 0 || attackType == 1);
  ASSERT_EQ(crab->TargetLook(), &player->GetTransform());

  Step(18);  // 21 frames, 0.35 s of real time
  EXPECT_EQ(crab->TargetLook(), &player->GetTransform());
  EXPECT_NEAR(HeadingOf(crab->GetTransform()), 90.f, 1.f) << "turned to face her";
  Step(4);  // past 0.4 s
  EXPECT_EQ(crab->TargetLook(), nullptr);
  const float back1 = HeadingOf(crab->GetTransform());
  Step();
  const float back2 = HeadingOf(crab->GetTransform());
  EXPECT_LT(back2, back1) << "turning back";
  // From 80 degrees, a turn of 0.09 of the way back to 0 gives 72.8; the check allows one degree
  // more, down to 71.8.
  EXPECT_GT(back2, back1 * (1.f - 0.09f) - 1.f) << "by 0.09 of the way per frame";
  // After 120 more frames 0.91 to the power 120 of the angle is left, far below the half degree
  // allowed.
  Step(120);
  EXPECT_NEAR(HeadingOf(crab->GetTransform()), startHeading, 0.5f);
}

TEST_F(CrabTest, ABodyWithoutEquipmentIsIgnored) {
  CrabSettings s;
  s.isStatic = true;
  Crab* crab = MakeCrab(Vec3(5.f, 0.92f, 0.f), s);
  SceneObject* stranger = engine->CreateObject("Stranger");
  stranger->AddComponent<CharacterMover>();
  stranger->GetTransform().SetPosition(Vec3(5.f, 0.92f, 0.f));
  Step(3);
  // A strike switches the box off, so finding it on shows that none was spent on the stranger.
  EXPECT_TRUE(crab->GetComponent<BoxCollider>()->IsEnabled());
  EXPECT_FALSE(animator->IsTriggerSet("attack"));
}

TEST(CrabHeadingTest, SignedLikeATurnAboutUp) {
  struct Case {
    Vec3 to;
    float degrees;
  };
  // The diagonal fixes the scale between the axes, straight behind must give +180 and not -180,
  // and the same point, which has no direction, must give 0.
  const Case cases[] = {
      {{0, 0, 1}, 0.f}, {{1, 0, 0}, 90.f}, {{-1, 0, 0}, -90.f}, {{0, 0, -1}, 180.f}, {{1, 0, 1}, 45.f},
      {{0, 0, 0}, 0.f},  // the same point
  };
  for (const Case& c : cases) EXPECT_NEAR(Crab::HeadingTo(Vec3(0.f), c.to), c.degrees, 1e-3f);
}

}  // namespace
}  // namespace sk::game_test
