// What the animator writes: active-flag tracks, targets found again after they are destroyed, root motion
// on and off, and cross-fades with and without interruption.
#include "tests/engine/anim/animator_test_util.h"

#include "engine/core/math.h"

namespace sk::anim_test {
namespace {

class EnableProbe : public Behaviour {
  SK_COMPONENT(EnableProbe)
 public:
  int enables = 0, disables = 0;
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
};
SK_REGISTER_COMPONENT(EnableProbe)

TEST_F(AnimatorTest, ActiveFlagTracksStepAndCallTheLifecycle) {
  // "Flicker": Flame on at 0, off at 0.5, on at 0.75.
  Animator* a = Make("active", {"Flame"});
  SceneObject& flame = Child(a, "Flame").GetObject();
  auto* probe = flame.AddComponent<EnableProbe>();
  struct Step_ {
    int frames;
    bool active;
    int enables, disables;
  };
  // Frames end clear of the key times (float steps of 1/60 drift past them).
  const Step_ steps[] = {{1, true, 1, 0}, {28, true, 1, 0}, {2, false, 1, 1}, {15, true, 2, 1}, {60, true, 2, 1}};
  for (const Step_& s : steps) {
    Step(s.frames);
    EXPECT_EQ(flame.ActiveSelf(), s.active) << "t=" << a->NormalizedTime();
    EXPECT_EQ(probe->enables, s.enables) << "t=" << a->NormalizedTime();
    EXPECT_EQ(probe->disables, s.disables) << "t=" << a->NormalizedTime();
  }
}

TEST_F(AnimatorTest, AnAnimatorThatHidesItsOwnObjectStops) {
  // "HideSelf": the object goes inactive at 0.25 while Body moves along x.
  Animator* a = Make("active");
  a->Play("HideSelf");
  Step(30);
  EXPECT_FALSE(a->GetObject().ActiveSelf());
  float x = Child(a, "Body").LocalPosition().x;
  EXPECT_NEAR(x, 0.25f, 0.02f);
  Step(30);
  EXPECT_EQ(Child(a, "Body").LocalPosition().x, x) << "an inactive animator does not advance";
  a->GetObject().SetActive(true);
  Step(1);
  EXPECT_FALSE(a->GetObject().ActiveSelf()) << "re-activated past 0.25, the track hides it again";
}

TEST_F(AnimatorTest, MissingTargetsWarnOnceAndDestroyedOnesAreFoundAgain) {
  LogCapture log;
  // "Missing": Arm/Hand rises from y 0 to 5 over one second (one-shot).
  Animator* a = Make("active", {"Arm"});
  a->Play("Missing");
  Step(5);
  EXPECT_TRUE(log.Contains("object 'Rig': animator graph 'active.json' animates 'Arm/Hand', which is not below it",
                           LogLevel::Warning));
  Step(5);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);

  SceneObject* hand = engine_->CreateObject("Hand", &Child(a, "Arm"));
  Step(31);  // looked for again within half a second
  EXPECT_GT(hand->GetTransform().LocalPosition().y, 0.f);

  DestroyNow(hand);
  SceneObject* newHand = engine_->CreateObject("Hand", &Child(a, "Arm"));
  Step(1);
  EXPECT_GT(newHand->GetTransform().LocalPosition().y, 2.5f) << "a destroyed target is looked up again at once";
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

TEST_F(AnimatorTest, RootMotionMovesTheObjectByTheRootTrack) {
  // "Walk": the root track goes from z 0 to z 2 every second, looping.
  struct Case {
    const char* what;
    bool rootMotion;
    float yaw;
    int frames;
    glm::vec3 expected;
  };
  const Case cases[] = {
      {"off: the track sets the position", false, 0, 30, {0, 0, 1}},
      {"off: and loops back", false, 0, 90, {0, 0, 1}},
      {"on: the change moves the object, across loops", true, 0, 90, {5, 0, 3}},
      {"on: along the object's facing", true, 90, 90, {8, 0, 0}},
  };
  for (const Case& c : cases) {
    Animator* a = Make("root_motion", {});
    a->GetTransform().SetLocalPosition({5, 0, 0});
    a->GetTransform().SetLocalRotation(Euler(0, c.yaw, 0));
    a->SetApplyRootMotion(c.rootMotion);
    Step(c.frames);
    glm::vec3 p = a->GetTransform().LocalPosition();
    EXPECT_NEAR(p.x, c.expected.x, 1e-3f) << c.what;
    EXPECT_NEAR(p.y, c.expected.y, 1e-3f) << c.what;
    EXPECT_NEAR(p.z, c.expected.z, 1e-3f) << c.what;
    EXPECT_LT(QuatAngle(a->GetTransform().LocalRotation(), Euler(0, c.yaw, 0)), 0.01f) << c.what;
    DestroyNow(&a->GetObject());
  }
}

TEST_F(AnimatorTest, CrossFadesBlendOverTheirDuration) {
  // "A" holds Body at x 0, "B" at x 1, "C" at x 3; A -> B and B -> C fade over 0.5 s; B -> C may interrupt.
  Animator* a = Make("fade");
  Step(1);
  auto x = [&] { return Child(a, "Body").LocalPosition().x; };
  a->SetTrigger("go");
  Step(1);
  EXPECT_EQ(a->CurrentStateName(), "B");
  EXPECT_TRUE(a->IsInTransition());
  EXPECT_NEAR(x(), 0.f, 1e-5f);
  Step(15);
  EXPECT_NEAR(x(), 0.5f, 1e-3f) << "half way through the fade";

  a->SetTrigger("go");  // B -> A cannot interrupt: it waits for the fade to end
  Step(5);
  EXPECT_EQ(a->CurrentStateName(), "B");
  EXPECT_TRUE(a->IsTriggerSet("go"));
  a->ResetTrigger("go");
  Step(10);
  EXPECT_FALSE(a->IsInTransition());
  EXPECT_NEAR(x(), 1.f, 1e-5f);

  // A fade interrupted half way continues from the pose on screen and still ends on time.
  a->Play("A");
  Step(1);
  a->SetTrigger("go");
  Step(16);
  float mid = x();
  ASSERT_GT(mid, 0.4f);
  a->SetTrigger("next");
  Step(1);
  EXPECT_EQ(a->CurrentStateName(), "C");
  EXPECT_TRUE(a->IsInTransition());
  EXPECT_GE(x(), mid);
  EXPECT_LT(x(), 1.f);
  Step(30);
  EXPECT_FALSE(a->IsInTransition());
  EXPECT_NEAR(x(), 3.f, 1e-5f);
}

}  // namespace
}  // namespace sk::anim_test
