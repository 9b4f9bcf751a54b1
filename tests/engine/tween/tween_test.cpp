// Tween kinds, their timing and end values, loops, kill, real and scaled time, handles and engines.
#include "engine/tween/tween_manager.h"
#include "tests/engine/tween/tween_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace sk::tween_test {
namespace {

// Steps tweens frame by frame and compares values, callback counts and handle states at exact
// frame numbers. Many tests walk a table of cases: make a tween, run the engine, check. A tween
// made between frames first advances in the next one, so 0.5 s ends in the 30th frame. Many
// setters and callbacks capture locals by reference, so such a tween must have ended, or no
// further frame may run, once those locals are gone. The time scale outlives a single test, so
// tests that change it set it back to 1.
TEST_F(TweenTest, EveryKindEndsOnTimeAtItsExactEndValue) {
  struct Case {
    const char* name;
    // Compared with Duration() and also turned into the frame count, so it has to be a whole
    // number of 1/60 s frames: 0.25 s is 15.
    float duration;
    std::function<Tween(Transform*)> make;
    std::function<void(Transform*)> check;
  };
  // Static so that the captureless lambdas in the table can use them; they are reset before every
  // case.
  static float value;
  static Color color;
  static bool called;
  // The path cases capture these two by reference, so they must outlive the loop that calls make.
  const std::vector<Vec3> waypoints = {{1, 0, 2}, {3, 1, 4}, {0, 2, 6}};
  const BezierSegment bezier{{0, 0, -0.9f}, {2, 0, -2.25f}, {2, 0, -3}};
  std::vector<Case> cases = {
      {"float", 0.5f,
       [](Transform* t) { return TweenFloat(t, [] { return value; }, [](float v) { value = v; }, 7.f, 0.5f); },
       [](Transform*) { EXPECT_EQ(value, 7.f); }},
      {"colour", 0.25f,
       [](Transform* t) {
         // Alpha runs from the reset value 1 down to 0, so a tween that left out the alpha channel
         // would fail the check.
         return TweenColor(t, [] { return color; }, [](Color c) { color = c; }, Color(1, 0.5f, 0.25f, 0), 0.25f);
       },
       [](Transform*) { EXPECT_EQ(color, Color(1, 0.5f, 0.25f, 0)); }},
      {"world position under a moved parent", 1.f, [](Transform* t) { return TweenPosition(t, {1, 2, 3}, 1.f); },
       [](Transform* t) {
         // The parent stands at x = 10, so world x = 1 must come out as local 1 - 10 = -9.
         EXPECT_TRUE(Near(t->Position(), {1, 2, 3}));
         EXPECT_TRUE(Near(t->LocalPosition(), {-9, 2, 3}));
       }},
      {"local position", 0.5f, [](Transform* t) { return TweenLocalPosition(t, {1, 2, 3}, 0.5f); },
       [](Transform* t) { EXPECT_EQ(t->LocalPosition(), Vec3(1, 2, 3)); }},
      {"world height only", 0.5f, [](Transform* t) { return TweenPositionY(t, 3.f, 0.5f); },
       [](Transform* t) { EXPECT_TRUE(Near(t->Position(), {10, 3, 0})); }},
      {"local scale", 0.5f, [](Transform* t) { return TweenLocalScale(t, {2, 3, 4}, 0.5f); },
       [](Transform* t) { EXPECT_EQ(t->LocalScale(), Vec3(2, 3, 4)); }},
      {"rotation by quaternion", 0.5f, [](Transform* t) { return TweenRotation(t, Euler(0, 90, 0), 0.5f); },
       [](Transform* t) { EXPECT_LT(QuatAngle(t->Rotation(), Euler(0, 90, 0)), 0.05f); }},
      {"local Euler, shortest", 0.5f,
       [](Transform* t) { return TweenLocalEulerAngles(t, {0, -90, 0}, 0.5f); },
       [](Transform* t) { EXPECT_LT(QuatAngle(t->LocalRotation(), Euler(0, -90, 0)), 0.05f); }},
      {"local Euler, linear", 0.5f,
       [](Transform* t) { return TweenLocalEulerAngles(t, {30, -90, 0}, 0.5f, RotateMode::EulerLinear); },
       [](Transform* t) { EXPECT_LT(QuatAngle(t->LocalRotation(), Euler(30, -90, 0)), 0.05f); }},
      {"look at", 0.5f, [](Transform* t) { return TweenLookAt(t, t->Position() + Vec3(0, 0, -1), 0.5f); },
       [](Transform* t) { EXPECT_TRUE(Near(t->Forward(), {0, 0, -1}, 1e-3f)); }},
      {"punch of scale", 0.5f, [](Transform* t) { return TweenPunchScale(t, {0.5f, 0.5f, 0.5f}, 0.5f, 1, 1.f); },
       [](Transform* t) { EXPECT_EQ(t->LocalScale(), Vec3(1, 1, 1)); }},
      {"cubic Bézier", 1.5f,
       [&](Transform* t) {
         // Leaves the parent at x = 10 and starts from the origin, so the segment's end is the
         // world position compared exactly below.
         t->SetParent(nullptr);
         t->SetPosition({0, 0, 0});
         return TweenBezierPath(t, std::span<const BezierSegment>(&bezier, 1), 1.5f);
       },
       [](Transform* t) { EXPECT_EQ(t->Position(), Vec3(2, 0, -3)); }},
      {"Catmull-Rom", 1.f,
       [&](Transform* t) {
         // Without a parent no conversion can round the exact compare with the last waypoint. The
         // start position does not matter here, as the end alone is checked.
         t->SetParent(nullptr);
         return TweenCatmullRomPath(t, waypoints, 1.f);
       },
       [](Transform* t) { EXPECT_EQ(t->Position(), Vec3(0, 2, 6)); }},
      {"delayed call", 0.5f, [](Transform*) { return DelayedCall(0.5f, [] { called = true; }); },
       [](Transform*) { EXPECT_TRUE(called); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    value = 2.f;
    color = Color(0, 0, 0, 1);
    called = false;
    Transform* parent = Make("Parent");
    parent->SetPosition({10, 0, 0});
    Transform* t = Make("T", parent);
    Tween tween = c.make(t);
    ASSERT_TRUE(tween.IsPlaying());
    EXPECT_FLOAT_EQ(tween.Duration(), c.duration);
    // Rounded instead of cut off, so a float product just under a whole number does not lose a
    // frame.
    const int frames = static_cast<int>(std::lround(c.duration * 60));
    // Stopping one frame short and then running a single one catches both an early and a late end.
    Frames(frames - 1);
    EXPECT_TRUE(tween.IsPlaying()) << "ended a frame early";
    EXPECT_FALSE(called);
    Frames(1);
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_FALSE(tween.IsActive());
    c.check(t);
    DestroyNow(&parent->GetObject());
  }
  // Ended tweens must also have left the manager's active count, not just read as ended through
  // their handles.
  EXPECT_EQ(Manager().ActiveCount(), 0u);
}

TEST_F(TweenTest, EulerLinearTurnsTheLongWayWhereShortestDoesNot) {
  // From a reported yaw of 350 to 10: the short way passes 0, the linear way passes 180.
  struct Case {
    RotateMode mode;
    float expectedMidYaw;
  };
  for (const Case& c : {Case{RotateMode::Shortest, 0.f}, Case{RotateMode::EulerLinear, 180.f}}) {
    Transform* t = Make();
    t->SetLocalEulerAngles({0, 350, 0});
    TweenLocalEulerAngles(t, {0, 10, 0}, 1.f, c.mode).SetEase(Ease::Linear);
    Frames(30);
    // The difference is taken round the circle, so a yaw reported as 359.9 is 0.1 from 0 instead
    // of 359.9.
    EXPECT_NEAR(std::abs(DeltaAngle(t->LocalEulerAngles().y, c.expectedMidYaw)), 0.f, 0.5f);
    Frames(30);
    EXPECT_NEAR(std::abs(DeltaAngle(t->LocalEulerAngles().y, 10.f)), 0.f, 0.05f);
  }
}

TEST_F(TweenTest, LoopsRestartAndYoyoWithCounts) {
  struct Case {
    int loops;
    LoopType type;
    // The last third of a loop decides it: restart is 1/3 of the way up again, yoyo has come back
    // from 1 to 1 - 1/3 = 2/3. Not compared for a single loop, which is over by then.
    float at40;   // 40 frames = 1 1/3 loops of 0.5 s
    // Yoyo ends where its last leg leads: back at 0 after an even count, at 1 after an odd one.
    // Restart ends at 1.
    float atEnd;  // after all loops
  };
  const Case cases[] = {
      {1, LoopType::Restart, 1.f, 1.f},         {2, LoopType::Restart, 1.f / 3, 1.f},
      {2, LoopType::Yoyo, 2.f / 3, 0.f},        {3, LoopType::Yoyo, 2.f / 3, 1.f},
      {3, LoopType::Restart, 1.f / 3, 1.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.loops << (c.type == LoopType::Yoyo ? " yoyo" : " restart"));
    float v = 0;
    int completions = 0;
    Tween t = TweenFloat([&] { return v; }, [&](float x) { v = x; }, 1.f, 0.5f)
                  .SetEase(Ease::Linear)
                  .SetLoops(c.loops, c.type)
                  .OnComplete([&] { ++completions; });
    EXPECT_FLOAT_EQ(t.Duration(true), 0.5f * c.loops);
    Frames(40);
    if (c.loops > 1) { EXPECT_NEAR(v, c.at40, 1e-4f); }
    // Tops the 40 frames up to the full length: 20 more for two loops, 50 for three. For one loop
    // 30 - 40 would be negative, so 40 is added back and 30 surplus frames check that nothing
    // completes twice.
    Frames(30 * c.loops - 40 + (c.loops == 1 ? 40 : 0));
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(v, c.atEnd);
    EXPECT_EQ(completions, 1);
  }
  // Endless loops never complete; back and forth it is at the start after an even number of loops.
  float v = 0;
  Tween endless = TweenFloat([&] { return v; }, [&](float x) { v = x; }, 1.f, 0.5f)
                      .SetEase(Ease::Linear)
                      .SetLoops(-1, LoopType::Yoyo);
  EXPECT_EQ(endless.Duration(true), kInfinity);
  // 600 frames are 20 loops of 30 frames, an even number, so the value is back at 0; the 15 after
  // that are half a leg up.
  Frames(600);
  EXPECT_TRUE(endless.IsPlaying());
  EXPECT_NEAR(v, 0.f, 1e-4f);
  Frames(15);
  EXPECT_NEAR(v, 0.5f, 1e-4f);
}

TEST_F(TweenTest, KillWithAndWithoutCompletion) {
  struct Case {
    const char* name;
    bool complete;
    // Also chooses the delay: 0 gives the tween a 5 s delay, of which a single frame passes before
    // the kill.
    int framesFirst;  // 0: killed while still in its delay
    float expected;
    int completions;
  };
  const Case cases[] = {
      {"midway, not completed", false, 30, 5.f, 0},
      {"midway, completed", true, 30, 10.f, 1},
      {"in its delay, not completed", false, 0, 0.f, 0},
      {"in its delay, completed", true, 0, 10.f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float v = 0;
    int updates = 0, completions = 0, kills = 0;
    Tween t = TweenFloat([&] { return v; }, [&](float x) { v = x; }, 10.f, 1.f)
                  .SetEase(Ease::Linear)
                  .SetDelay(c.framesFirst ? 0.f : 5.f)
                  .OnUpdate([&] { ++updates; })
                  .OnComplete([&] { ++completions; })
                  .OnKill([&] {
                    // The lambda reads t through a reference, which works because it first runs
                    // after t has been assigned. The handle must already read as ended inside its
                    // own kill callback.
                    ++kills;
                    EXPECT_FALSE(t.IsActive());
                  });
    Frames(c.framesFirst ? c.framesFirst : 1);
    const int updatesBefore = updates;
    t.Kill(c.complete);
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_FALSE(t.IsActive());
    EXPECT_NEAR(v, c.expected, 1e-4f);
    EXPECT_EQ(completions, c.completions);
    EXPECT_EQ(kills, 1);
    // Completing applies the end value as one more update, even for a tween still in its delay; a
    // plain kill applies nothing.
    EXPECT_EQ(updates, updatesBefore + (c.complete ? 1 : 0));
    // Longer than the whole 60-frame tween, so a killed tween that went on playing would move the
    // value.
    Frames(90);
    EXPECT_NEAR(v, c.expected, 1e-4f);
    t.Kill(true);  // a dead handle does nothing
    EXPECT_EQ(completions, c.completions);
    EXPECT_EQ(kills, 1);
  }
  // Complete() is Kill(true).
  float v = 0;
  // Completed before any frame has run: the end value must arrive without the manager's update.
  Tween t = TweenFloat([&] { return v; }, [&](float x) { v = x; }, 3.f, 1.f);
  t.Complete();
  EXPECT_EQ(v, 3.f);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, RealAndScaledTimeWithTheTimeScale) {
  struct Case {
    const char* name;
    bool realTime;
    float timeScale;
    // On the scaled clock the 30 frames are divided by the time scale, so 0.5 gives 60. The real
    // clock stays at 30 whatever the scale.
    int firesAtFrame;  // 0: not within 120 frames
  };
  // Keep the frozen case last: its float tween is still pending when v leaves scope, and no frame
  // runs after it.
  const Case cases[] = {
      {"scaled at 1", false, 1.f, 30},  {"real at 1", true, 1.f, 30},     {"scaled at 0.5", false, 0.5f, 60},
      {"real at 0", true, 0.f, 30},     {"scaled at 0 never", false, 0.f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Time::SetTimeScale(c.timeScale);
    // 0 stands for not fired, matching the table; a call that does fire counts at least 1, since
    // the start is read before the first frame.
    uint64_t firedAt = 0;
    const uint64_t start = Time::FrameCount();
    Tween call = DelayedCall(0.5f, [&] { firedAt = Time::FrameCount() - start; }).SetUpdate(c.realTime);
    // A float tween on the same clock moves alike.
    float v = 0;
    // The handle is dropped at once, yet the tween plays on: the manager holds it, not the handle.
    TweenFloat([&] { return v; }, [&](float x) { v = x; }, 1.f, 0.5f).SetUpdate(c.realTime);
    Frames(120);
    EXPECT_EQ(firedAt, static_cast<uint64_t>(c.firesAtFrame));
    EXPECT_EQ(v, c.firesAtFrame ? 1.f : 0.f);
    EXPECT_EQ(call.IsActive(), c.firesAtFrame == 0);
    // Ends the call that the frozen clock left pending; it refers to locals of this pass.
    call.Kill();
  }
  Time::SetTimeScale(1.f);
}

// Elapsed time must survive the switch. 15 frames on the frozen clock add nothing, 15 on the real
// clock give 15/30 = 0.5, and back on the frozen clock the value holds there.
TEST_F(TweenTest, SwitchingClockAfterMakingMovesTheTween) {
  Time::SetTimeScale(0.f);
  float v = 0;
  Tween t = TweenFloat([&] { return v; }, [&](float x) { v = x; }, 1.f, 0.5f).SetEase(Ease::Linear);
  Frames(15);
  EXPECT_EQ(v, 0.f);
  t.SetUpdate(true);
  Frames(15);
  EXPECT_NEAR(v, 0.5f, 1e-4f);
  t.SetUpdate(false);
  Frames(15);
  EXPECT_NEAR(v, 0.5f, 1e-4f);
  Time::SetTimeScale(1.f);
}

TEST_F(TweenTest, DurationZeroAppliesTheEndAtTheNextUpdate) {
  struct Case {
    const char* name;
    float delay;
    // The end is applied in the frame that uses up the delay, not one later: 0.1 s is 6 frames,
    // and no delay still needs 1.
    int framesToEnd;
  };
  for (const Case& c : {Case{"no delay", 0.f, 1}, Case{"after a delay", 0.1f, 6}}) {
    SCOPED_TRACE(c.name);
    float v = 0;
    int completions = 0;
    Tween t = TweenFloat([&] { return v; }, [&](float x) { v = x; }, 4.f, 0.f)
                  .SetDelay(c.delay)
                  .OnComplete([&] { ++completions; });
    EXPECT_EQ(v, 0.f) << "nothing happens before an update";
    Frames(c.framesToEnd - 1);
    EXPECT_EQ(v, 0.f);
    Frames(1);
    EXPECT_EQ(v, 4.f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsActive());
  }
  // Even a scaled tween at time scale 0: the update still runs.
  Time::SetTimeScale(0.f);
  Transform* t = Make();
  TweenLocalPosition(t, {1, 1, 1}, 0.f);
  Frames(1);
  EXPECT_EQ(t->LocalPosition(), Vec3(1, 1, 1));
  Time::SetTimeScale(1.f);
}

// One vibration swings out and back without crossing the start. With more of them, elasticity
// decides whether it swings to the other side: at 0 it stays on the side of the offset.
TEST_F(TweenTest, PunchSwingsOutAndEndsExactlyAtItsStart) {
  struct Case {
    int vibrato;
    float elasticity;
    bool goesBelowStart;
  };
  for (const Case& c : {Case{1, 1.f, false}, Case{5, 0.f, false}, Case{5, 1.f, true}, Case{10, 0.5f, true}}) {
    SCOPED_TRACE(testing::Message() << "vibrato " << c.vibrato << " elasticity " << c.elasticity);
    Transform* t = Make();
    t->SetLocalScale({2, 2, 2});
    Tween punch = TweenPunchScale(t, {0.5f, 1.f, 0.f}, 1.f, c.vibrato, c.elasticity);
    float maxX = 2, minX = 2;
    // 600 steps of 1/600 s are the full second; if the punch is still active when the bound stops
    // the loop, the check below fails. The fine step samples close enough to the peak for the 0.01
    // tolerance.
    for (int i = 0; i < 600 && punch.IsActive(); ++i) {
      engine.Frame(1.0 / 600);
      maxX = std::max(maxX, t->LocalScale().x);
      minX = std::min(minX, t->LocalScale().x);
      // The offset has no z part, so z must hold its exact value in every frame, not just at the
      // end.
      EXPECT_EQ(t->LocalScale().z, 2.f);
    }
    EXPECT_FALSE(punch.IsActive());
    EXPECT_EQ(t->LocalScale(), Vec3(2, 2, 2));
    EXPECT_NEAR(maxX, 2.5f, 0.01f) << "swings out by the offset";
    // The margin of 0.01 keeps a rounding error from passing as a real swing below the start.
    if (c.goesBelowStart) EXPECT_LT(minX, 1.99f);
    else EXPECT_GE(minX, 2.f);
  }
  // Completing a punch early also leaves it where it started.
  Transform* t = Make();
  Tween punch = TweenPunchScale(t, {1, 1, 1}, 1.f);
  Frames(10);
  // Shows that the punch was under way, so the next check proves a return and not a tween that did
  // nothing.
  EXPECT_NE(t->LocalScale(), Vec3(1, 1, 1));
  punch.Kill(true);
  EXPECT_EQ(t->LocalScale(), Vec3(1, 1, 1));
}

TEST_F(TweenTest, CatmullRomTweenPassesThroughEachWaypoint) {
  Transform* gull = Make("Gull");
  const Vec3 start{0, 5, 0};
  gull->SetPosition(start);
  std::vector<Vec3> waypoints = {{4, 6, 2}, {8, 5, -3}, {3, 7, -9}, {-2, 5, -4}};
  // The path takes world positions, so the points are moved to where the gull stands: (4, 6, 2)
  // becomes (4, 11, 2), as in the expected list.
  for (Vec3& w : waypoints) w += start;
  PathOptions closed;
  closed.closed = true;
  // Endless, so that the tween is still playing when its first lap of 2 s is over.
  Tween lap = TweenCatmullRomPath(gull, waypoints, 2.f, closed).SetEase(Ease::Linear).SetLoops(-1);
  waypoints.clear();  // the tween keeps its own copy
  const std::vector<Vec3> expected = {{4, 11, 2}, {8, 10, -3}, {3, 12, -9}, {-2, 10, -4}};
  // Holds the nearest approach to each waypoint, because a frame seldom falls exactly on one. It
  // starts far larger than any distance on the path.
  std::vector<float> closest(expected.size(), 1e9f);
  for (int i = 0; i < 2000; ++i) {  // one lap at 1 ms a frame
    engine.Frame(0.001);
    for (size_t k = 0; k < expected.size(); ++k)
      closest[k] = std::min(closest[k], glm::length(gull->Position() - expected[k]));
  }
  // At about 30 m per lap of 2 s, a 1 ms frame moves 15 mm.
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_LT(closest[k], 0.02f) << "waypoint " << k;
  EXPECT_TRUE(Near(gull->Position(), start, 0.02f)) << "a closed lap ends where it began";
  EXPECT_TRUE(lap.IsPlaying());
  // The options leave lookAhead at its default, so the rotation must be untouched, compared
  // exactly.
  EXPECT_EQ(gull->Rotation(), QuatIdentity()) << "the path does not turn the gull";
}

TEST_F(TweenTest, BezierEndpointsAndFacingAlongThePath) {
  // She faces along the sampled path: at the start along its first piece, at the end along its last.
  auto chord = [](const BezierSegment& s, float t0, float t1) {
    // The curve starts at the origin because the girl is made there, and the segment holds just
    // its control points and end.
    const Vec3 o{0, 0, 0};
    return glm::normalize(CubicBezierPoint(o, s.control1, s.control2, s.end, t1) -
                          CubicBezierPoint(o, s.control1, s.control2, s.end, t0));
  };
  struct Case {
    const char* name;
    BezierSegment segment;
    // Above 0 she turns along the path; 0 leaves her rotation alone.
    float lookAhead;
  };
  // The last two cases share one curve, so lookAhead alone makes the difference between them.
  const Case cases[] = {
      {"straight along +x", {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 0.01f},
      {"curved, ending across", {{0, 0, -0.9f}, {2.75f, 0, -3}, {2, 0, -3}}, 0.01f},
      {"no facing", {{0, 0, -0.9f}, {2.75f, 0, -3}, {2, 0, -3}}, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform* girl = Make("Girl");
    // A yaw that the path itself would not give, so the case without facing can tell a kept
    // rotation from a reset one.
    girl->SetRotation(Euler(0, 45, 0));
    PathOptions o;
    o.lookAhead = c.lookAhead;
    Tween walk = TweenBezierPath(girl, std::span<const BezierSegment>(&c.segment, 1), 1.5f, o).SetEase(Ease::Linear);
    Frames(1);
    EXPECT_LT(glm::length(girl->Position()), 0.2f) << "starts where she stood";
    if (c.lookAhead > 0) { EXPECT_LT(Vec3Angle(girl->Forward(), chord(c.segment, 0.f, 0.1f)), 0.5f); }
    // With the frame above this makes 90, the full 1.5 s, so the end position is compared exactly.
    Frames(89);
    EXPECT_FALSE(walk.IsActive());
    EXPECT_EQ(girl->Position(), c.segment.end);
    if (c.lookAhead > 0) EXPECT_LT(Vec3Angle(girl->Forward(), chord(c.segment, 0.9f, 1.f)), 0.5f);
    else EXPECT_LT(QuatAngle(girl->Rotation(), Euler(0, 45, 0)), 0.01f);
    DestroyNow(&girl->GetObject());
  }
}

// A component with one value to tween, so a tween's target can be a part of an object other than
// its transform.
class Lamp : public Behaviour {
  SK_COMPONENT(Lamp)
 public:
  float brightness = 0;
};
SK_REGISTER_COMPONENT(Lamp)

TEST_F(TweenTest, DestroyedTargetEndsQuietly) {
  struct Case {
    const char* name;
    bool atEndOfFrame;  // Destroy instead of DestroyNow
  };
  for (const Case& c : {Case{"destroyed at once", false}, Case{"destroyed at the end of the frame", true}}) {
    SCOPED_TRACE(c.name);
    SceneObject* obj = engine.CreateObject("Lamp");
    Lamp* lamp = obj->AddComponent<Lamp>();
    int updates = 0, completions = 0, kills = 0, calls = 0;
    // The setter holds a plain pointer: were it called after the destruction, the sanitizer would see it.
    Tween fade = TweenFloat(lamp, [lamp] { return lamp->brightness; }, [lamp](float v) { lamp->brightness = v; },
                            1.f, 1.f)
                     .OnUpdate([&] { ++updates; })
                     .OnComplete([&] { ++completions; })
                     .OnKill([&] { ++kills; });
    // Shares the completion counter with the fade, as neither may complete once the object is
    // gone.
    Tween move = TweenLocalPosition(&obj->GetTransform(), {5, 0, 0}, 1.f).OnComplete([&] { ++completions; });
    Tween call = DelayedCall(lamp, 0.5f, [&] { ++calls; });
    // Long enough for the tweens to be under way and short of the 30 frames after which the
    // delayed call would fire.
    Frames(10);
    const int updatesBefore = updates;
    if (c.atEndOfFrame) Destroy(obj);
    else DestroyNow(obj);
    // Two seconds, past the natural end of all three tweens, so a late completion or call would be
    // counted.
    Frames(120);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(call.IsActive());
    // Destroy leaves the object alive until the end of the next frame, whose tween update still runs.
    EXPECT_EQ(updates, updatesBefore + (c.atEndOfFrame ? 1 : 0));
    EXPECT_EQ(completions, 0);
    // A tween whose target is destroyed ends without its kill callback, unlike one ended through
    // Kill.
    EXPECT_EQ(kills, 0);
    EXPECT_EQ(calls, 0);
  }
  EXPECT_EQ(Manager().ActiveCount(), 0u);
}

TEST_F(TweenTest, PausePlayAndRestart) {
  float v = 0;
  int completions = 0;
  Tween t = TweenFloat([&] { return v; }, [&](float x) { v = x; }, 1.f, 0.5f)
                .SetEase(Ease::Linear)
                .OnComplete([&] { ++completions; });
  Frames(15);
  EXPECT_NEAR(t.Elapsed(), 0.25f, 1e-4f);
  t.Pause();
  EXPECT_FALSE(t.IsPlaying());
  EXPECT_TRUE(t.IsActive());
  Frames(30);
  EXPECT_NEAR(v, 0.5f, 1e-4f);
  t.Play();
  EXPECT_TRUE(t.IsPlaying());
  // The 30 paused frames do not count: 15 + 6 = 21 of 30 frames gives 0.7.
  Frames(6);
  EXPECT_NEAR(v, 0.7f, 1e-4f);
  t.Restart();
  EXPECT_EQ(v, 0.f) << "back at the start at once";
  EXPECT_EQ(t.Elapsed(), 0.f);
  // The whole duration runs again after a restart: still playing after 29 frames, done in the
  // 30th.
  Frames(29);
  EXPECT_TRUE(t.IsPlaying());
  Frames(1);
  EXPECT_EQ(v, 1.f);
  EXPECT_EQ(completions, 1);
  // Restart during the delay waits the whole delay again.
  float w = 0;
  // With no duration the value jumps when the delay of 30 frames ends. Restarted after 20, it must
  // still be 0 after 20 more, though 40 have passed in all, and jump within the last 10.
  Tween d = TweenFloat([&] { return w; }, [&](float x) { w = x; }, 1.f, 0.f).SetDelay(0.5f);
  Frames(20);
  d.Restart();
  Frames(20);
  EXPECT_EQ(w, 0.f);
  Frames(10);
  EXPECT_EQ(w, 1.f);
}

TEST_F(TweenTest, HandlesAreGenerationChecked) {
  Tween none;
  EXPECT_FALSE(none.IsActive());
  EXPECT_FALSE(none.IsPlaying());
  EXPECT_EQ(none.Elapsed(), 0.f);
  // Calls on an empty handle do nothing, and the setters still return a handle that can be
  // chained.
  none.Kill(true);
  none.Pause();
  none.Restart();
  none.SetEase(Ease::Linear).SetLoops(3).OnComplete([] {});

  float a = 0, b = 0;
  Tween old = TweenFloat([&] { return a; }, [&](float x) { a = x; }, 1.f, 1.f);
  old.Kill();
  Frames(1);  // its record is free again
  Tween fresh = TweenFloat([&] { return b; }, [&](float x) { b = x; }, 1.f, 1.f);
  EXPECT_FALSE(old.IsActive());
  // The new tween may sit in the record the old one gave back, and the handles must still differ.
  EXPECT_FALSE(old == fresh);
  // Completing through the stale handle must not reach the new tween: b would jump to 1 at once.
  old.Kill(true);
  old.Pause();
  EXPECT_TRUE(fresh.IsPlaying());
  EXPECT_EQ(b, 0.f);
  Frames(60);
  EXPECT_EQ(b, 1.f);
  EXPECT_EQ(a, 0.f);

  // Steady play reuses records instead of making new ones.
  const size_t before = Manager().RecordCapacity();
  // Makes 400 tweens but at most 8 at a time: each lasts 3 frames, and the fourth leaves time to
  // free its record. Growth is held to 16 records, far below one for each tween.
  for (int round = 0; round < 50; ++round) {
    for (int k = 0; k < 8; ++k) TweenFloat([&] { return a; }, [&](float x) { a = x; }, 1.f, 0.05f).OnComplete([] {});
    Frames(4);
  }
  EXPECT_LE(Manager().RecordCapacity(), before + 16);
}

TEST_F(TweenTest, KillTweensOfAnObjectAndItsParts) {
  SceneObject* obj = engine.CreateObject("Crab");
  Lamp* lamp = obj->AddComponent<Lamp>();
  Transform* other = Make("Other");
  Tween move = TweenPosition(&obj->GetTransform(), {1, 0, 0}, 1.f);
  Tween glow = TweenFloat(lamp, [lamp] { return lamp->brightness; }, [lamp](float v) { lamp->brightness = v; },
                          1.f, 1.f);
  Tween linked = DelayedCall(1.f, [] {}).SetTarget(obj);
  Tween elsewhere = TweenPosition(other, {1, 0, 0}, 1.f);
  // Matches the transform alone, so the tween on the lamp of the same object lives on.
  EXPECT_EQ(KillTweensOf(&obj->GetTransform()), 1);
  EXPECT_FALSE(move.IsActive());
  EXPECT_TRUE(glow.IsActive());
  // Asked for the object, it also takes tweens on its components, and the count leaves out the
  // move killed above.
  EXPECT_EQ(KillTweensOf(obj, true), 2);  // the object itself and its component
  EXPECT_FALSE(glow.IsActive());
  EXPECT_EQ(lamp->brightness, 1.f) << "completed";
  EXPECT_FALSE(linked.IsActive());
  EXPECT_TRUE(elsewhere.IsPlaying());
  EXPECT_EQ(KillTweensOf(nullptr), 0);
  // Counts just the tween still alive, the one on the other object.
  EXPECT_EQ(KillAllTweens(), 1);
  EXPECT_FALSE(elsewhere.IsActive());
}

TEST_F(TweenTest, BadInputGetsAnErrorLine) {
  LogCapture log;
  struct Case {
    const char* name;
    std::function<Tween()> make;
    const char* message;
    // A bad setting still gives a tween, with the error logged; a missing transform or a target
    // value that cannot be used gives an empty handle.
    bool made;
  };
  static float v;
  const std::vector<Case> cases = {
      {"no transform", [] { return TweenPosition(nullptr, {1, 0, 0}, 1.f); }, "TweenPosition: no transform", false},
      {"negative duration",
       [] { return TweenFloat([] { return v; }, [](float x) { v = x; }, 1.f, -2.f); }, "duration must be", true},
      {"not a number", [this] { return TweenLocalScale(Make(), {NAN, 1, 1}, 1.f); }, "not a finite vector", false},
      {"subdivisions 0",
       [this] {
         PathOptions o;
         o.subdivisions = 0;
         // Local to the lambda, so the path must be copied before make returns.
         const Vec3 w[] = {{1, 0, 0}};
         return TweenCatmullRomPath(Make(), w, 1.f, o);
       },
       "subdivisions must be 1 or more", true},
      {"vibrato 0", [this] { return TweenPunchScale(Make(), {1, 1, 1}, 1.f, 0); }, "vibrato must be 1", true},
      {"a zero quaternion", [this] { return TweenRotation(Make(), Quat(0, 0, 0, 0), 1.f); }, "non-zero quaternion",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lines of the case before would otherwise count towards the single error expected here.
    log.Clear();
    Tween t = c.make();
    EXPECT_TRUE(log.Contains(c.message, LogLevel::Error)) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(t.IsActive(), c.made);
  }
  // A negative duration counts as 0: the end comes at the next update.
  v = 0;
  TweenFloat([] { return v; }, [](float x) { v = x; }, 3.f, -1.f);
  // The table's tween with the negative duration is still pending on the same v and ends in this
  // frame too, writing 1. The check relies on the tween made later being updated after it.
  Frames(1);
  EXPECT_EQ(v, 3.f);
  // Sequence misuse.
  log.Clear();
  float x = 0;
  Tween plain = TweenFloat([&] { return x; }, [&](float y) { x = y; }, 1.f, 1.f);
  plain.Append(TweenFloat([&] { return x; }, [&](float y) { x = y; }, 1.f, 1.f));
  EXPECT_TRUE(log.Contains("not a sequence", LogLevel::Error));
  Tween seq = TweenSequence().AppendInterval(1.f);
  seq.Append(seq);
  EXPECT_TRUE(log.Contains("cannot contain itself", LogLevel::Error));
  Tween ended = DelayedCall(0.f, [] {});
  ended.Kill();
  seq.Append(ended);
  EXPECT_TRUE(log.Contains("has ended", LogLevel::Error));
  // The first update fixes the sequence, so the interval added after it is refused.
  Frames(1);
  seq.AppendInterval(1.f);
  EXPECT_TRUE(log.Contains("only on a sequence before its first update", LogLevel::Error));
}

// A plain test without the fixture, since it needs moments with no engine at all and makes its
// engines itself.
TEST(TweenEngines, ManagersComeAndGoWithTheirEngines) {
  Log::SetStderr(false);
  if (Engine::CurrentOrNull()) GTEST_SKIP() << "another engine is alive";
  {
    LogCapture log;
    EXPECT_FALSE(DelayedCall(0.f, [] {}).IsActive());
    EXPECT_TRUE(log.Contains("no engine is running", LogLevel::Error));
  }
  // Counts are compared with this baseline, so managers alive before the test do not matter.
  const size_t baseline = TweenManager::LiveManagerCount();
  Tween fromDeadEngine;
  for (int i = 0; i < 200; ++i) {
    Engine engine;
    int calls = 0;
    fromDeadEngine = DelayedCall(0.f, [&] { ++calls; });
    DelayedCall(10.f, [] {});  // still pending when the engine goes
    engine.Frame(kFrame);
    EXPECT_EQ(calls, 1);
    // One more than the baseline in every round: the manager of the round before has gone with its
    // engine.
    EXPECT_EQ(TweenManager::LiveManagerCount(), baseline + 1);
    // Still pending when its engine goes, so after the last round the handle points to a manager
    // that no longer exists.
    fromDeadEngine = DelayedCall(10.f, [&] { ++calls; });
  }
  EXPECT_EQ(TweenManager::LiveManagerCount(), baseline);
  EXPECT_FALSE(fromDeadEngine.IsActive());
  fromDeadEngine.Kill(true);  // nothing to call into

  // Two engines at once: each tween goes with the frames of its own engine.
  Engine outer;
  float a = 0, b = 0;
  // Made while outer is the one engine alive, so it belongs to outer; the tween made after inner
  // exists goes to inner.
  Tween ta = TweenFloat([&] { return a; }, [&](float x) { a = x; }, 1.f, 0.5f);
  {
    Engine inner;
    [[maybe_unused]] Tween tb = TweenFloat([&] { return b; }, [&](float x) { b = x; }, 1.f, 0.5f);
    for (int i = 0; i < 30; ++i) inner.Frame(kFrame);
    EXPECT_EQ(b, 1.f);
    EXPECT_EQ(a, 0.f);
    EXPECT_TRUE(ta.IsPlaying());
  }
  // Inner is gone by now, and the outer tween starts from 0, untouched by the 30 inner frames.
  for (int i = 0; i < 30; ++i) outer.Frame(kFrame);
  EXPECT_EQ(a, 1.f);
  Log::SetStderr(true);
}

}  // namespace
}  // namespace sk::tween_test
