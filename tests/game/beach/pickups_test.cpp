// Shade zones, sunscreen bottles and drinks coolers: the shade flag with overlapping zones, one pick-up per
// attempt handing its amount over unchanged, a bottle spent by a stranger's touch, a ridden bottle put back
// under its start parent, and the coolers' reset.
#include "engine/core/noise.h"
#include "engine/physics/character_mover.h"
#include "game/beach/ice_tank.h"
#include "game/beach/shadow.h"
#include "game/beach/sunscreen.h"
#include "game/beach/sunscreen_animation_handler.h"
#include "tests/game/beach/beach_scene.h"

#include <vector>

namespace sk::game_test {
namespace {

// Walks the player, or a stranger, into shade zones, sunscreen bottles and drinks coolers and
// checks what reaches the tan model and what state the object is left in. Shade is watched through
// the change signal of the shadow flag, while bottles and coolers are judged by ExpectedTan, the
// value the tan is heading for. The helpers build each object from a trigger, an animator and
// reflected fields, and step once so that it has started before the test uses it. Attempts begin
// with StartGame, and Restart brings spent objects back.
class PickupsTest : public BeachTest {
 protected:
  // A Ref: a bottle without a parent is gone after its first frame.
  Ref<Sunscreen> MakeSunscreen(Vec3 position, Transform* parent, float amount = -0.3f) {
    SceneObject* o = MakeTriggerObject("Sunscreen", position);
    // The bottle keeps its place in the world when it goes under the parent, so the position
    // passed in is where she finds it, even if the parent is away from the origin.
    if (parent) o->GetTransform().SetParent(parent, true);
    // Scale and rotation are deliberately not the defaults, so that a reset which forgot to
    // restore them would be noticed.
    o->GetTransform().SetLocalScale(Vec3(0.5f));
    o->GetTransform().SetLocalRotation(glm::angleAxis(0.7f, Vec3(0.f, 1.f, 0.f)));
    auto* s = o->AddComponent<Sunscreen>();
    SetFields(*s, {{"_animator", RefTo(AddAnimator(o, "beach/sunscreen_graph"))},
                   {"_trigger", RefTo(o->GetComponent<BoxCollider>())},
                   {"_tanReduceAmount", amount},
                   {"_tanReduceDuration", 1}});
    // Taken before the Step, because a bottle may destroy itself in that frame and a raw pointer
    // would then dangle.
    Ref<Sunscreen> ref = s;
    Step();
    return ref;
  }
  IceTank* MakeIceTank(Vec3 position, float amount = -0.2f) {
    SceneObject* o = MakeTriggerObject("IceTank", position);
    // The effect sits on a child of the cooler, where the test finds it again with
    // GetComponentInChildren.
    SceneObject* fx = engine->CreateObject("Drinks", &o->GetTransform());
    auto* ps = fx->AddComponent<ParticleEffect>();
    auto* t = o->AddComponent<IceTank>();
    SetFields(*t, {{"_trigger", RefTo(o->GetComponent<BoxCollider>())},
                   {"_animator", RefTo(AddAnimator(o, "beach/minifridge_graph"))},
                   {"_particleSystem", RefTo(ps)},
                   {"_tanDecreaseAmount", amount},
                   {"_tanDecreaseDuration", 1}});
    Step();
    return t;
  }
};

// The zones are 4 m cubes, so along z A covers 3 to 7 and B covers 5 to 9. The three stops are z =
// 6 in both, z = 8 in B only and z = 20 in neither.
TEST_F(PickupsTest, ShadeWithTwoOverlappingZones) {
  MakeTriggerObject("ShadeA", Vec3(0.f, 0.92f, 5.f), Vec3(4.f))->AddComponent<Shadow>();
  MakeTriggerObject("ShadeB", Vec3(0.f, 0.92f, 7.f), Vec3(4.f))->AddComponent<Shadow>();
  std::vector<bool> writes;
  tan->OnInShadowChanged.Subscribe([&](bool v) { writes.push_back(v); });

  MovePlayer(Vec3(0.f, 0.92f, 6.f));  // inside both
  EXPECT_TRUE(tan->GetInShadow());
  EXPECT_GE(writes.size(), 3u) << "entering, then every physics step inside";

  writes.clear();
  MovePlayer(Vec3(0.f, 0.92f, 8.f));  // out of A only
  ASSERT_FALSE(writes.empty());
  // Leaving one zone clears the flag without asking whether another still holds her. The flag is
  // therefore false for a moment, and only B's write on its next step makes it true again, so a
  // listener sees both values.
  EXPECT_NE(std::find(writes.begin(), writes.end(), false), writes.end()) << "leaving A clears the flag";
  EXPECT_TRUE(writes.back()) << "B sets it back at its next step";
  EXPECT_TRUE(tan->GetInShadow());

  MovePlayer(Vec3(0.f, 0.92f, 20.f));
  EXPECT_FALSE(tan->GetInShadow());
  writes.clear();
  Step(3);
  EXPECT_TRUE(writes.empty()) << "outside every zone nobody writes";
}

// The stranger overlaps the zone with a CharacterMover of its own, and the shadow flag must not be
// written at all, not even with false.
TEST_F(PickupsTest, ShadeIgnoresOtherBodies) {
  MakeTriggerObject("Shade", Vec3(5.f, 0.92f, 0.f), Vec3(2.f))->AddComponent<Shadow>();
  SceneObject* stranger = engine->CreateObject("Stranger");
  stranger->AddComponent<CharacterMover>();
  stranger->GetTransform().SetPosition(Vec3(5.f, 0.92f, 0.f));
  std::vector<bool> writes;
  tan->OnInShadowChanged.Subscribe([&](bool v) { writes.push_back(v); });
  Step(3);
  EXPECT_TRUE(writes.empty());
}

TEST_F(PickupsTest, ASunscreenTouchedByAnotherBodyFirstIsSpentWhereItStands) {
  Transform* holder = &engine->CreateObject("Beach")->GetTransform();
  Sunscreen* bottle = MakeSunscreen(Vec3(5.f, 0.92f, 0.f), holder).Get();
  SceneObject* stranger = engine->CreateObject("Stranger");
  stranger->AddComponent<CharacterMover>();
  controller->StartGame();
  tan->SetTan(0.5f);
  stranger->GetTransform().SetPosition(Vec3(5.f, 0.92f, 0.f));
  Step(3);
  EXPECT_FALSE(bottle->GetComponent<BoxCollider>()->IsEnabled());
  EXPECT_EQ(bottle->GetTransform().Parent(), holder);
  EXPECT_TRUE(bottle->GetObject().ActiveSelf()) << "still visible";
  EXPECT_EQ(bottle->GetComponent<Animator>()->CurrentStateName(), "Sunscreen_Idle");

  // The stranger leaves first, so that she is the only one who could set the bottle off now.
  stranger->GetTransform().SetPosition(Vec3(50.f, 0.92f, 0.f));
  MovePlayer(Vec3(5.f, 0.92f, 0.f));
  EXPECT_EQ(bottle->GetTransform().Parent(), holder) << "she can no longer take it";
  // With no change running, the expected tan equals the current one. A bottle that still worked
  // would pull it from 0.5 down to about 0.2.
  EXPECT_NEAR(tan->ExpectedTan(), tan->GetTan(), 1e-6f) << "no tan change was started";
}

TEST_F(PickupsTest, APickedUpSunscreenRidesOnHerAndTheResetPutsItBack) {
  Transform* holder = &engine->CreateObject("Beach")->GetTransform();
  // The parent is moved off the origin so that local and world positions differ: the bottle at (0,
  // 0.92, 4) has the local position (-1, 0.92, 2). A reset that mixed up the two would put it in
  // the wrong place.
  holder->SetPosition(Vec3(1.f, 0.f, 2.f));
  Sunscreen* bottle = MakeSunscreen(Vec3(0.f, 0.92f, 4.f), holder).Get();
  Transform& t = bottle->GetTransform();
  // The pose is saved before the pick-up, because picking the bottle up changes its parent and
  // with it what these local values mean.
  const Vec3 localPosition = t.LocalPosition();
  const Vec3 localScale = t.LocalScale();
  const Quat localRotation = t.LocalRotation();

  controller->StartGame();
  tan->SetTan(0.5f);
  const float before = tan->GetTan();
  MovePlayer(Vec3(0.f, 0.92f, 4.f));
  EXPECT_EQ(t.Parent(), &player->GetTransform());
  EXPECT_FALSE(bottle->GetComponent<BoxCollider>()->IsEnabled());
  EXPECT_NEAR(tan->ExpectedTan(), before - 0.3f, 0.01f) << "the amount is handed over unchanged";
  Step(10);
  EXPECT_LT(glm::length(t.LocalPosition()), 1e-4f) << "snapped onto her body";
  EXPECT_EQ(bottle->GetComponent<Animator>()->CurrentStateName(), "Pouring");
  MovePlayer(Vec3(3.f, 0.92f, 30.f));
  EXPECT_LT(glm::length(t.Position() - player->GetTransform().Position()), 1e-4f) << "rides along";

  controller->Restart();
  EXPECT_EQ(t.Parent(), holder);
  EXPECT_LT(glm::length(t.LocalPosition() - localPosition), 1e-5f);
  EXPECT_LT(glm::length(t.LocalScale() - localScale), 1e-5f);
  // A quaternion and its negative describe the same rotation, so the absolute value of the dot
  // product is compared with 1 rather than the components with each other.
  EXPECT_GT(std::fabs(glm::dot(t.LocalRotation(), localRotation)), 1.f - 1e-5f);
  EXPECT_TRUE(bottle->GetObject().ActiveSelf());
  EXPECT_TRUE(bottle->GetComponent<BoxCollider>()->IsEnabled());
  Animator* animator = bottle->GetComponent<Animator>();
  EXPECT_EQ(animator->CurrentStateName(), "Sunscreen_Idle");
  EXPECT_NEAR(animator->NormalizedTime(), Noise::Perlin(0.f, t.Position().z), 1e-4f);
}

TEST_F(PickupsTest, ASunscreenWithoutItsStartParentRemovesItselfAtTheReset) {
  struct Case {
    const char* name;
    bool withParent;
    bool destroyParent;
  };
  const Case cases[] = {{"start parent destroyed", true, true}, {"placed without a parent", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* holder = c.withParent ? engine->CreateObject("Beach") : nullptr;
    Ref<Sunscreen> bottle = MakeSunscreen(Vec3(0.f, 0.92f, 4.f), holder ? &holder->GetTransform() : nullptr);
    // Here the Step inside MakeSunscreen has already removed the bottle, so there is nothing left
    // to pick up and the case ends early.
    if (!c.withParent) {
      EXPECT_FALSE(bottle) << "its first reset came with its own first frame";
      continue;
    }
    controller->StartGame();
    MovePlayer(Vec3(0.f, 0.92f, 4.f));
    ASSERT_EQ(bottle->GetTransform().Parent(), &player->GetTransform());
    // The order matters: by now the bottle hangs on the player, so destroying its old parent does
    // not take it along. It is left with nowhere to return to when the reset comes.
    DestroyNow(holder);
    controller->Restart();
    Step();
    EXPECT_FALSE(bottle);
    EXPECT_EQ(player->GetTransform().ChildCount(), 5u) << "only her points are left on her";
  }
}

TEST_F(PickupsTest, ThePouringEventStopsTheEffect) {
  SceneObject* model = engine->CreateObject("Model");
  auto* ps = engine->CreateObject("Pour", &model->GetTransform())->AddComponent<ParticleEffect>();
  auto* handler = model->AddComponent<SunscreenAnimationHandler>();
  handler->SetEffect(ps);
  ps->Play();
  ASSERT_TRUE(ps->IsEmitting());
  // Called directly in place of the animation event. The effect was checked to be emitting just
  // before, so the stop can only come from this call.
  handler->OnEndPouring();
  EXPECT_FALSE(ps->IsEmitting());
}

TEST_F(PickupsTest, ACoolerWorksOncePerAttemptAndTheResetOpensItAgain) {
  IceTank* cooler = MakeIceTank(Vec3(0.f, 0.92f, 4.f));
  ParticleEffect* ps = cooler->GetObject().GetComponentInChildren<ParticleEffect>();
  Animator* animator = cooler->GetComponent<Animator>();
  controller->StartGame();
  tan->SetTan(0.5f);
  MovePlayer(Vec3(0.f, 0.92f, 4.f));
  EXPECT_FALSE(cooler->GetComponent<BoxCollider>()->IsEnabled());
  EXPECT_FALSE(ps->IsEmitting());
  EXPECT_EQ(animator->CurrentStateName(), "Closed");
  const float expected = tan->ExpectedTan();
  // The amount of -0.2 is added to the tan of 0.5, which gives about 0.3.
  EXPECT_NEAR(expected, 0.5f - 0.2f, 0.01f);

  // She has to leave and come back for the second visit to be a fresh entry into the trigger; a
  // cooler that still worked would lower the expected tan again.
  MovePlayerAway();
  MovePlayer(Vec3(0.f, 0.92f, 4.f));
  EXPECT_NEAR(tan->ExpectedTan(), expected, 1e-6f) << "a second visit takes nothing";

  MovePlayerAway();
  controller->Restart();
  EXPECT_TRUE(cooler->GetComponent<BoxCollider>()->IsEnabled());
  EXPECT_TRUE(ps->IsEmitting());
  EXPECT_EQ(animator->CurrentStateName(), "Minifridge_Idle");
  // The cooler's idle starts at exactly 0, unlike the sunscreen's, whose phase comes from noise
  // over its position.
  EXPECT_EQ(animator->NormalizedTime(), 0.f);
}

}  // namespace
}  // namespace sk::game_test
