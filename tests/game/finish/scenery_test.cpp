// Scenery actors: spectators' animation number, spotlights with fixed ranges, and footprints at the fixed
// world height.
#include "engine/anim/animator.h"
#include "engine/fx/particle_effect.h"
#include "game/finish/audience_character.h"
#include "game/finish/girl_animation_handler.h"
#include "game/finish/spotlight_controller.h"
#include "tests/game/flow/game_test_scene.h"

#include <algorithm>
#include <cmath>

namespace sk::game_test {
namespace {

// Checks scenery actors built in code, without a scene file: spectators, spotlights and the
// footprint handler. Each test creates plain objects, wires their components through serialized
// field names and then reads the transforms, animators or particle effects that the component
// drives. The spotlight tests share Aim and Make, which turn the random ranges into fixed angles
// so that the outcome can be compared exactly.
class SceneryTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Log::SetStderr(false);
  }
  void TearDown() override {
    GameTest::TearDown();
    Log::SetStderr(true);
  }
  // Pan and tilt delays of 0.5 and 0.25 s, each range pinned to one angle.
  void Aim(SpotlightController& spot, Transform* pan, Transform* tilt, float yaw, float pitch) {
    // The names are strings looked up at run time, so renaming a field in the component does not
    // break the build here. With equal ends, such as 40 and 40, a random draw can only give 40.
    SetFields(spot, {{"_yRotTransform", RefTo(pan)},
                     {"_xRotTransform", RefTo(tilt)},
                     {"_rotationYDelay", {0.5f, 0.5f}},
                     {"_rotationXDelay", {0.25f, 0.25f}},
                     {"_randomYRotationRange", {yaw, yaw}},
                     {"_randomXRotationRange", {pitch, pitch}}});
  }
  Transform* Make(const char* name, Transform* parent = nullptr) {
    return &engine->CreateObject(name, parent)->GetTransform();
  }
};

TEST_F(SceneryTest, ASpectatorPlaysItsAnimationNumberAndSwitchesAtOnce) {
  SceneObject* o = engine->CreateObject("Spectator");
  auto* animator = o->AddComponent<Animator>();
  ASSERT_TRUE(animator->SetGraphPath("finish/audience_graph"));
  SetFields(*o->AddComponent<AudienceCharacter>(), {{"_animator", RefTo(animator)}, {"_startAnimation", 3}});
  Step();
  EXPECT_EQ(animator->GetInteger("animation"), 3);
  o->GetComponent<AudienceCharacter>()->SetStartAnimation(1);
  // No step lies between the setter and this check: the setter writes to the animator itself and
  // does not wait for the next frame.
  EXPECT_EQ(animator->GetInteger("animation"), 1);
  EXPECT_EQ(o->GetComponent<AudienceCharacter>()->GetStartAnimation(), 1);

  auto* group = engine->CreateObject("Audience")->AddComponent<AudienceCharacters>();
  Step();
  // No spectators were handed to this group, so the 4 is the number of animations and not of
  // characters.
  EXPECT_EQ(group->AnimationsCount(), 4);
}

TEST_F(SceneryTest, ASpotlightWithEqualMinAndMaxTurnsToThatAngleAndKeepsRetweening) {
  Transform* pan = Make("Pan");
  Transform* tilt = Make("Tilt", pan);
  auto* spot = engine->CreateObject("Spot")->AddComponent<SpotlightController>();
  Aim(*spot, pan, tilt, 40.f, 30.f);
  Step();
  for (int frame = 0; frame < 100; ++frame) {
    // The angle already holds after the first frame and must stay put through each later move,
    // which runs from 40 to 40.
    EXPECT_NEAR(pan->LocalEulerAngles().y, 40.f, 0.01f);
    EXPECT_NEAR(tilt->LocalEulerAngles().x, 30.f, 0.01f);
    Step();
  }
  // Such moves change nothing that can be seen in the angles, so only the running flags prove that
  // new ones keep starting.
  EXPECT_TRUE(spot->IsPanning()) << "a new move starts whenever the last one ends";
  EXPECT_TRUE(spot->IsTilting());
}

TEST_F(SceneryTest, ANegativeTiltSwingsTheLongWayOnEveryMove) {
  Transform* pan = Make("Pan");
  Transform* tilt = Make("Tilt", pan);
  auto* spot = engine->CreateObject("Spot")->AddComponent<SpotlightController>();
  Aim(*spot, pan, tilt, -40.f, -30.f);
  Step();
  float farthest = 0.f;
  for (int frame = 0; frame < 60; ++frame) {
    Step();
    // Brings both notations to one: -30 and 330 each give 330.
    const float reported = std::fmod(tilt->LocalEulerAngles().x + 360.f, 360.f);
    // A plain distance without wrapping. Staying near 330 keeps it small, and it passes 150 only
    // when the reported angle falls below 180, which happens on the way round but not on the short
    // way.
    farthest = std::max(farthest, std::fabs(reported - 330.f));
    // -40 is 320 here. The pan must hold it in every frame, so a long swing on this axis would
    // fail at once.
    EXPECT_NEAR(std::fmod(pan->LocalEulerAngles().y + 360.f, 360.f), 320.f, 0.01f) << "the pan takes the short way";
  }
  EXPECT_GT(farthest, 150.f) << "from the reported 330 straight to -30";
  EXPECT_TRUE(spot->IsTilting());
}

TEST_F(SceneryTest, FootprintsLieAtTheFixedWorldHeight) {
  Transform* walker = Make("Walker");
  Transform* leftFoot = Make("LeftFoot", walker);
  Transform* rightFoot = Make("RightFoot", walker);
  auto* leftPs = engine->CreateObject("LeftPrint")->AddComponent<ParticleEffect>();
  auto* rightPs = engine->CreateObject("RightPrint")->AddComponent<ParticleEffect>();
  // Neither effect may start by itself, or the emitting checks below would prove nothing about the
  // handler.
  leftPs->Settings().playOnAwake = false;
  rightPs->Settings().playOnAwake = false;
  leftPs->Stop();
  rightPs->Stop();
  auto* handler = walker->GetObject().AddComponent<GirlAnimationHandler>();
  // Field names must match to the letter, including the capital R in _RightFootDummy.
  SetFields(*handler, {{"_leftLegPS", RefTo(leftPs)},
                       {"_rightLegPS", RefTo(rightPs)},
                       {"_leftFootDummy", RefTo(leftFoot)},
                       {"_RightFootDummy", RefTo(rightFoot)}});
  leftFoot->SetPosition(Vec3(1.f, 0.4f, 7.f));  // a lifted foot
  // This foot is on the ground and the other at 0.4, yet both prints end at 0.005. The height is
  // set outright and not merely lowered.
  rightFoot->SetPosition(Vec3(-1.f, 0.f, 8.f));
  handler->SpawnLeft();
  EXPECT_EQ(leftPs->GetTransform().Position(), Vec3(1.f, 0.005f, 7.f));
  EXPECT_TRUE(leftPs->IsEmitting());
  // Each side has its own effect, and a left step must leave the right one quiet.
  EXPECT_FALSE(rightPs->IsEmitting());
  handler->SpawnRight();
  EXPECT_EQ(rightPs->GetTransform().Position(), Vec3(-1.f, 0.005f, 8.f));
  EXPECT_TRUE(rightPs->IsEmitting());
}

}  // namespace
}  // namespace sk::game_test
