// Seagulls and litter: the looping path, one drop per attempt, the litter's homing and fall per physics step,
// the strike on the first worn piece of its list, the splat that rides on her until the reset, a burst on
// the ground, and the 10 s lifetime.
#include "engine/core/time.h"
#include "engine/physics/physics_body.h"
#include "engine/serial/prefab.h"
#include "game/beach/litter.h"
#include "game/beach/litter_particle.h"
#include "game/beach/seagull.h"
#include "tests/game/beach/beach_scene.h"

#include <memory>
#include <vector>

namespace sk::game_test {
namespace {

using enum EquippablePointType;

// Flies gulls and drops litter, and follows a piece of litter from the drop to its strike, its
// burst or its timeout. Some tests let a gull do the dropping, while others place the litter
// themselves with a chosen height and target. The splat is a separate object that stays hidden
// until the burst, so tests count litter and splats with inactive objects included. Litter lives
// only during an attempt, so StartGame comes before a drop, except in the test for litter made
// while waiting.
class SeagullTest : public BeachTest {
 protected:
  void SetUp() override {
    BeachTest::SetUp();
    std::string error;
    litterPrefab = Assets::LoadNamedInFile<Prefab>(PrefabPath(kLitter), &error);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the prefab
    // without checking it.
    ASSERT_TRUE(litterPrefab) << error;
  }
  void TearDown() override {
    // The scene goes first, and the prefab its litter was copied from is released only afterwards.
    BeachTest::TearDown();
    litterPrefab.reset();
  }
  Seagull* MakeGull(Vec3 position, std::vector<Vec3> offsets = {{4, 0, 0}, {4, 0, 4}, {0, 0, 4}},
                    float lap = 4.f) {
    SceneObject* o = MakeTriggerObject("Gull", position, Vec3(2.f, 2.f, 2.f));
    SceneObject* spawn = engine->CreateObject("Spawn", &o->GetTransform());
    // Litter starts 2 m above the gull's own position.
    spawn->GetTransform().SetLocalPosition(Vec3(0.f, 2.f, 0.f));
    gullAnimator = AddAnimator(o, "beach/gull_graph");
    auto* gull = o->AddComponent<Seagull>();
    Json points = Json::array();
    // The offsets are relative to where the gull starts: {4, 0, 0} for a gull at (0, 10, 40) gives
    // the waypoint (4, 10, 40).
    for (Vec3 p : offsets) points.push_back({p.x, p.y, p.z});
    SetFields(*gull, {{"_trigger", RefTo(o->GetComponent<BoxCollider>())},
                      {"_animator", RefTo(gullAnimator)},
                      {"_litterSpawnPoint", RefTo(&spawn->GetTransform())},
                      {"_litterPrefab", {{"prefab", kLitter}, {"component", "Litter"}}},
                      {"_movePointsOffsets", points},
                      {"_moveDuration", lap}});
    Step();
    return gull;
  }
  Litter* Drop(Vec3 at, Transform* target) {
    SceneObject* copy = Instantiate(litterPrefab->Root(), at, Quat(1.f, 0.f, 0.f, 0.f));
    Litter* litter = copy->GetComponent<Litter>();
    // The target is set before any frame runs, so the litter already has it in its first physics
    // step.
    litter->SetTarget(target);
    return litter;
  }
  std::vector<Litter*> Litters() { return engine->FindObjectsOfType<Litter>(true); }
  // Includes splats still hidden in litter that has not burst. An empty result therefore means
  // that they are gone, not just invisible.
  std::vector<LitterParticle*> Splats() { return engine->FindObjectsOfType<LitterParticle>(true); }
  // Runs frames until one more physics step has run.
  void PhysicsStep() {
    // A frame need not contain a physics step, so frames are run until the physics clock moves.
    // Comparing the doubles exactly is fine, because the value does not change at all between
    // steps.
    const double before = engine->GetTime().physicsTime;
    while (engine->GetTime().physicsTime == before) Step();
  }

  // The litter a gull drops (tests/fixtures/game/prefabs/beach/litter.json).
  static constexpr const char* kLitter = "beach/litter";
  std::shared_ptr<Prefab> litterPrefab;
  Animator* gullAnimator = nullptr;
};

TEST_F(SeagullTest, ThePathLoopsThroughTheWaypointsFromTheStart) {
  Seagull* gull = MakeGull(Vec3(0.f, 10.f, 40.f));
  const std::vector<Vec3> points = gull->Waypoints();
  // Three offsets, with the start position added at both ends to close the loop, make five
  // waypoints.
  ASSERT_EQ(points.size(), 5u);
  EXPECT_EQ(points.front(), Vec3(0.f, 10.f, 40.f));
  EXPECT_EQ(points[1], Vec3(4.f, 10.f, 40.f));
  EXPECT_EQ(points.back(), points.front());
  EXPECT_EQ(gullAnimator->CurrentStateName(), "Fly");

  controller->StartGame();
  Step(120);  // half a lap
  EXPECT_GT(glm::length(gull->GetTransform().Position() - points.front()), 2.f);
  // The lap takes 4 s, or 240 frames, so after 360 frames the gull is again half a lap from its
  // start. A path flown only once would have ended on its last waypoint, which is the start
  // itself, and the distance check below would fail.
  Step(240);  // a lap and a half: looping
  EXPECT_TRUE(gull->IsFlyingPath());
  EXPECT_GT(glm::length(gull->GetTransform().Position() - points.front()), 2.f);
  EXPECT_EQ(gull->GetTransform().Rotation(), Quat(1.f, 0.f, 0.f, 0.f)) << "the path does not turn it";
  controller->SetGameState(GameState::Lose);
  EXPECT_TRUE(gull->IsFlyingPath()) << "it keeps circling after the attempt";

  controller->Restart();
  EXPECT_FALSE(gull->IsFlyingPath());
  EXPECT_EQ(gull->GetTransform().Position(), points.front());
}

TEST_F(SeagullTest, OneDropPerAttemptAimedAtHer) {
  // At her own height and without offsets, the gull's trigger stays where she can walk into it.
  MakeGull(Vec3(0.f, 0.92f, 20.f), {}, 4.f);
  controller->StartGame();
  MovePlayer(Vec3(0.f, 0.92f, 20.f));
  ASSERT_EQ(Litters().size(), 1u);
  Litter* litter = Litters()[0];
  EXPECT_EQ(litter->Target(), &player->GetTransform());
  EXPECT_EQ(litter->GetTransform().Parent(), nullptr);
  EXPECT_TRUE(gullAnimator->IsTriggerSet("attack"));
  MovePlayerAway();
  MovePlayer(Vec3(0.f, 0.92f, 20.f));
  EXPECT_EQ(Litters().size(), 1u) << "the gull drops once per attempt";

  MovePlayerAway();
  controller->Restart();
  // The frame after Restart gives the removal time to take effect before the litter is counted.
  Step();
  EXPECT_TRUE(Litters().empty()) << "the reset removes the litter";
  controller->StartGame();
  MovePlayer(Vec3(0.f, 0.92f, 20.f));
  EXPECT_EQ(Litters().size(), 1u) << "after the reset it drops again";
}

// Only x and z are chased. From x = 0 with the target at 10, the steps give 3, then 5.1, then
// 6.57. The target's height plays no part: y falls by the sink speed times the step length, even
// though the target is 50 m lower.
TEST_F(SeagullTest, LitterClosesThirtyPercentOfTheGapAndSinksEveryPhysicsStep) {
  controller->StartGame();
  Transform* target = &engine->CreateObject("Target")->GetTransform();
  target->SetPosition(Vec3(10.f, 0.f, 20.f));
  Litter* litter = Drop(Vec3(0.f, 50.f, 0.f), target);
  PhysicsStep();  // its first step may come in its first frame
  for (int i = 0; i < 3; ++i) {
    // Read afresh in each round, so it does not matter whether the litter had already moved before
    // the loop.
    const Vec3 before = litter->GetTransform().Position();
    PhysicsStep();
    const Vec3 after = litter->GetTransform().Position();
    EXPECT_NEAR(after.x, before.x + 0.3f * (10.f - before.x), 1e-4f);
    EXPECT_NEAR(after.z, before.z + 0.3f * (20.f - before.z), 1e-4f);
    EXPECT_NEAR(after.y, before.y - 1.f * Time::PhysicsStep(), 1e-4f) << "sinks at 1 m/s whatever the chase";
  }
}

TEST_F(SeagullTest, LitterStrikesOnlyTheHeadWhenHeadAndTopAreWornAndTheSplatRidesOnHer) {
  controller->StartGame();
  for (EquippablePointType t : {Head, Top}) ASSERT_TRUE(Point(t)->Equip(nullptr));
  Litter* litter = Drop(Vec3(0.f, 2.5f, 0.f), &player->GetTransform());
  // The litter destroys itself when it bursts; the Ref then turns false, where the raw pointer
  // would dangle.
  Ref<Litter> ref = litter;
  // Ninety frames are 1.5 s, enough at 1 m/s for the litter to sink from 2.5 m onto her.
  Step(90);
  ASSERT_FALSE(ref) << "burst and gone";
  EXPECT_EQ(Point(Head)->PointState(), EquippablePointState::Destroyed);
  EXPECT_EQ(Point(Top)->PointState(), EquippablePointState::Equipped);
  ASSERT_EQ(Splats().size(), 1u);
  LitterParticle* splat = Splats()[0];
  EXPECT_TRUE(splat->GetObject().ActiveSelf());
  EXPECT_EQ(splat->GetTransform().Parent(), &player->GetTransform());
  EXPECT_NEAR(splat->GetTransform().Position().x, player->GetTransform().Position().x, 1e-4f);

  MovePlayer(Vec3(4.f, 0.92f, 30.f));
  EXPECT_NEAR(splat->GetTransform().Position().x, 4.f, 1e-4f) << "travels with her";
  controller->Restart();
  Step();
  EXPECT_TRUE(Splats().empty()) << "gone at the reset";
}

// Bottom is worn but the litter does not strike it, so no piece is lost. The splat does not depend
// on a successful strike and still attaches to her.
TEST_F(SeagullTest, LitterOnNothingWornStillLeavesTheSplatOnHer) {
  controller->StartGame();
  ASSERT_TRUE(Point(Bottom)->Equip(nullptr));
  Drop(Vec3(0.f, 2.5f, 0.f), &player->GetTransform());
  Step(90);
  EXPECT_EQ(Point(Bottom)->PointState(), EquippablePointState::Equipped) << "not in the litter's list";
  ASSERT_EQ(Splats().size(), 1u);
  EXPECT_EQ(Splats()[0]->GetTransform().Parent(), &player->GetTransform());
}

TEST_F(SeagullTest, LitterOnTheGroundBurstsThereWithTheTargetsXAndZ) {
  controller->StartGame();
  SceneObject* ground = engine->CreateObject("Ground");
  ground->GetTransform().SetPosition(Vec3(30.f, 0.f, 0.f));
  // The box is centred on y = 0 and 1 m high, so its top is at 0.5. The ground lies 30 m away from
  // her, which keeps her out of the collision.
  ground->AddComponent<BoxCollider>()->SetSize(Vec3(10.f, 1.f, 10.f));
  Transform* target = &engine->CreateObject("Target")->GetTransform();
  target->SetPosition(Vec3(31.f, 3.f, 1.f));
  Drop(Vec3(30.f, 1.5f, 0.f), target);
  Step(90);
  EXPECT_TRUE(Litters().empty());
  ASSERT_EQ(Splats().size(), 1u);
  const Transform& s = Splats()[0]->GetTransform();
  EXPECT_EQ(s.Parent(), nullptr);
  EXPECT_NEAR(s.Position().x, 31.f, 1e-4f);
  EXPECT_NEAR(s.Position().z, 1.f, 1e-4f);
  // The target hangs at y = 3, so a splat below 1 shows that only x and z were taken from it.
  EXPECT_LT(s.Position().y, 1.f) << "at the litter's own height";
}

TEST_F(SeagullTest, LitterWhoseTargetWasRemovedBurstsWhereItIs) {
  controller->StartGame();
  SceneObject* ground = engine->CreateObject("Ground");
  ground->GetTransform().SetPosition(Vec3(30.f, 0.f, 0.f));
  ground->AddComponent<BoxCollider>()->SetSize(Vec3(10.f, 1.f, 10.f));
  SceneObject* target = engine->CreateObject("Target");
  target->GetTransform().SetPosition(Vec3(31.f, 3.f, 1.f));
  Drop(Vec3(30.f, 1.5f, 0.f), &target->GetTransform());
  // One frame lets the chase begin. A single physics step closes 0.3 of the 1 m gap and brings x
  // to about 30.3, after which the target is removed and the litter sinks on without it, well
  // short of 30.9.
  Step();
  DestroyNow(target);
  Step(90);
  ASSERT_EQ(Splats().size(), 1u);
  const Vec3 at = Splats()[0]->GetTransform().Position();
  EXPECT_GE(at.x, 30.f);
  EXPECT_LT(at.x, 30.9f) << "where the litter was, not where the target had been";
  EXPECT_LT(at.z, 0.9f);
}

TEST_F(SeagullTest, LitterThatMissesEverythingIsGoneAfterTenGameSeconds) {
  controller->StartGame();
  Ref<Litter> litter = Drop(Vec3(50.f, 100.f, 0.f), nullptr);
  // At 60 frames per second, 595 frames are about 9.9 s and the 10 after them bring it to about
  // 10.1 s, so the two checks lie on either side of the lifetime.
  Step(595);
  EXPECT_TRUE(litter);
  Step(10);
  EXPECT_FALSE(litter);
  EXPECT_TRUE(Splats().empty()) << "with its hidden splat";
}

// StartGame is not called, so the game is still waiting and the litter must be gone within two
// frames instead of living out its 10 s.
TEST_F(SeagullTest, LitterMadeWhileWaitingRemovesItselfAtOnce) {
  Ref<Litter> litter = Drop(Vec3(50.f, 100.f, 0.f), nullptr);
  Step(2);
  EXPECT_FALSE(litter);
}

}  // namespace
}  // namespace sk::game_test
