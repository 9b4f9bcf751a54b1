/*
 * Checks the engine's scalar, smoothing, vector and rotation helpers against results worked out by
 * hand. Many tests are tables: a local Case row holds the inputs and the expected result, and one
 * loop compares the rows and names the failing one. Rotations are compared through
 * ExpectSameRotation or QuatAngle, which treat q and -q as equal, and vectors through
 * ExpectVecNear. Angles are in degrees, forward is +Z, right is +X, and a positive yaw turns
 * forward to right. The tests share no state, so they can run in any order.
 */
#include "engine/core/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace sk {
namespace {

// Absolute tolerance for results that went through float trigonometry, used for both vector
// components and degrees. Results that must be exact use EXPECT_EQ instead.
constexpr float kTol = 1e-4f;

// The tolerance applies to each component, not to the distance, so a vector that passes can still
// be off by up to about 1.7 times tol in length.
void ExpectVecNear(Vec3 actual, Vec3 expected, float tol, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tol) << what;
  EXPECT_NEAR(actual.y, expected.y, tol) << what;
  EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

// Two quaternions describe the same rotation when they are equal up to sign.
void ExpectSameRotation(Quat a, Quat b, float tol, const std::string& what) {
  // For unit quaternions the dot product is the cosine of half the angle between them, and fabs
  // folds the -1 of an opposite sign onto 1. The cosine is flat near 1, so a tol of 1e-6 still
  // admits a difference of about 0.16 degrees.
  EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.0f, tol) << what;
}

TEST(MathScalar, Table) {
  struct Case {
    const char* name;
    float actual;
    float expected;
  };
  // The helpers run while this table is built; the loop below only compares. Repeat wraps upward,
  // so -1 with length 3 gives 2. PingPong has a period of twice the length: with length 3, 4 is on
  // the way down and gives 6 - 4 = 2. LerpAngle does not wrap its result: from 350 the short way
  // to 10 is +20, and half of that gives 360, not 0. MoveTowardsAngle, once within reach, returns
  // the target as it was given, so 10 and not 370.
  const std::vector<Case> cases = {
      {"Clamp below", Clamp(-2.0f, -1.0f, 1.0f), -1.0f},
      {"Clamp above", Clamp(3.0f, -1.0f, 1.0f), 1.0f},
      {"Clamp inside", Clamp(0.25f, -1.0f, 1.0f), 0.25f},
      {"Clamp01", Clamp01(1.5f), 1.0f},
      {"Lerp clamps t high", Lerp(2.0f, 4.0f, 3.0f), 4.0f},
      {"Lerp clamps t low", Lerp(2.0f, 4.0f, -1.0f), 2.0f},
      {"Lerp mid", Lerp(2.0f, 4.0f, 0.25f), 2.5f},
      {"LerpUnclamped extrapolates", LerpUnclamped(2.0f, 4.0f, 2.0f), 6.0f},
      {"InverseLerp", InverseLerp(10.0f, 20.0f, 15.0f), 0.5f},
      {"InverseLerp clamps", InverseLerp(10.0f, 20.0f, 30.0f), 1.0f},
      {"InverseLerp reversed", InverseLerp(20.0f, 10.0f, 12.5f), 0.75f},
      {"InverseLerp equal bounds", InverseLerp(5.0f, 5.0f, 7.0f), 0.0f},
      {"Repeat", Repeat(7.5f, 3.0f), 1.5f},
      {"Repeat negative", Repeat(-1.0f, 3.0f), 2.0f},
      {"Repeat zero length", Repeat(5.0f, 0.0f), 0.0f},
      {"PingPong rising", PingPong(1.0f, 3.0f), 1.0f},
      {"PingPong falling", PingPong(4.0f, 3.0f), 2.0f},
      {"PingPong second rise", PingPong(7.0f, 3.0f), 1.0f},
      {"PingPong zero length", PingPong(7.0f, 0.0f), 0.0f},
      {"MoveTowards step", MoveTowards(0.0f, 10.0f, 3.0f), 3.0f},
      {"MoveTowards step down", MoveTowards(0.0f, -10.0f, 3.0f), -3.0f},
      {"MoveTowards reaches", MoveTowards(9.0f, 10.0f, 3.0f), 10.0f},
      {"Sign of zero", Sign(0.0f), 1.0f},
      {"Sign negative", Sign(-0.5f), -1.0f},
      {"LerpAngle across 0", LerpAngle(350.0f, 10.0f, 0.5f), 360.0f},
      {"LerpAngle clamps", LerpAngle(0.0f, 90.0f, 2.0f), 90.0f},
      {"MoveTowardsAngle short way", MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f},
      {"MoveTowardsAngle lands on target", MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.actual, c.expected, 1e-5f) << c.name;
  EXPECT_EQ(Clamp(7, 0, 5), 5);
  EXPECT_EQ(Clamp(-7, 0, 5), 0);
}

TEST(MathScalar, Approximately) {
  // The float step just above 1 is about 1.2e-7, so the sum rounds to the next float and the two
  // arguments really differ.
  EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_TRUE(Approximately(0.0f, 0.0f));
  EXPECT_FALSE(Approximately(1.0f, 1.001f));
  // Relative for large values: one float step apart at 1e6 still counts as equal.
  EXPECT_TRUE(Approximately(1e6f, std::nextafter(1e6f, 2e6f)));
  // Floats near 1e6 are 0.0625 apart, so this gap is 160 steps. Together with the check above, it
  // keeps the relative tolerance between about 6e-8 and 1e-5.
  EXPECT_FALSE(Approximately(1e6f, 1e6f + 10.0f));
}

// DeltaAngle gives the signed shortest turn from current to target, whatever number of full turns
// either holds. From 10 to 350 the plain difference is 340, which becomes -20; from 1080 to -1080
// it is six full turns, which becomes 0. An exact half turn from 0 to 180 is reported as +180.
TEST(MathScalar, DeltaAngle) {
  struct Case {
    float current, target, expected;
  };
  const std::vector<Case> cases = {
      {0, 90, 90},     {90, 0, -90},     {350, 10, 20},   {10, 350, -20}, {0, 180, 180},
      {0, 270, -90},   {720, 30, 30},    {-30, 30, 60},   {0, -190, 170}, {1080, -1080, 0},
      {45, 45, 0},     {0, 359, -1},     {179, -179, 2},
  };
  for (const Case& c : cases) {
    float d = DeltaAngle(c.current, c.target);
    EXPECT_NEAR(d, c.expected, 1e-4f) << c.current << " -> " << c.target;
    EXPECT_GE(d, -180.0f);
    EXPECT_LE(d, 180.0f);
  }
}

TEST(MathSmoothDamp, ConvergesWithoutOvershoot) {
  struct Case {
    float from, to, smoothTime;
  };
  // The rows cover rising and falling values, a smoothTime of zero, which must not lead to a
  // division by zero, and a start that is already on the target.
  const std::vector<Case> cases = {{0, 10, 0.15f}, {10, -5, 0.3f}, {0, 1, 0.0f}, {-3, -3, 0.2f}, {5, 4, 1.0f}};
  for (const Case& c : cases) {
    float value = c.from;
    float velocity = 0.0f;
    // 600 steps of 1/60 make ten seconds, ten times the longest smoothTime in the table, which
    // leaves the slowest row time to settle within 1e-3.
    for (int i = 0; i < 600; ++i) {
      // SmoothDamp reads and updates velocity through the reference. The caller has to keep one
      // velocity per smoothed value and hand it back on each step; resetting it would restart the
      // motion from rest.
      value = SmoothDamp(value, c.to, velocity, c.smoothTime, kInfinity, 1.0f / 60.0f);
      if (c.to >= c.from) EXPECT_LE(value, c.to) << "overshoot from " << c.from;
      else EXPECT_GE(value, c.to) << "overshoot from " << c.from;
      // A NaN or infinity would feed into each later step, so the test stops at the first one
      // instead of reporting hundreds of failures.
      ASSERT_TRUE(std::isfinite(value) && std::isfinite(velocity));
    }
    EXPECT_NEAR(value, c.to, 1e-3f) << c.from << " -> " << c.to;
  }
}

TEST(MathSmoothDamp, FirstStepMatchesFormula) {
  // One step by hand: T = 0.15, dt = 1/60, from 0 toward 1 at rest.
  const float T = 0.15f, dt = 1.0f / 60.0f;
  const float w = 2.0f / T, x = w * dt, k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float c = 0.0f - 1.0f, t = (0.0f + w * c) * dt;
  float velocity = 0.0f;
  float value = SmoothDamp(0.0f, 1.0f, velocity, T, kInfinity, dt);
  // With c = -1 and t = -0.222 the value is 1 - 1.222 * 0.801, about 0.021, and the velocity is
  // 2.963 * 0.801, about 2.37. A changed coefficient in SmoothDamp shows up here even if the
  // motion still converges.
  EXPECT_FLOAT_EQ(value, 1.0f + (c + t) * k);
  EXPECT_FLOAT_EQ(velocity, (0.0f - w * t) * k);
}

TEST(MathSmoothDamp, MaxSpeedLimitsStep) {
  float velocity = 0.0f;
  float value = 0.0f;
  const float dt = 0.1f;
  for (int i = 0; i < 20; ++i) {
    float next = SmoothDamp(value, 100.0f, velocity, 0.1f, 2.0f, dt);
    // At speed 2 a step may cover 0.2, and the one percent is room for rounding. By the formula in
    // the previous test, the first step without a limit would be about 56, so the limit is what
    // decides here.
    EXPECT_LE(next - value, 2.0f * dt * 1.01f);
    value = next;
  }
  // Rules out a limit that simply holds the value at its start, which would pass the check in the
  // loop.
  EXPECT_GT(value, 0.0f);
}

TEST(MathSmoothDamp, OvershootGuardLandsOnTargetAndStops) {
  // A large velocity toward the target would carry past it in one step.
  float velocity = 1000.0f;
  // By the formula alone this step would end near 15, far past the target of 1. The guard returns
  // the target itself, hence the exact comparison, and clears the velocity so that the next step
  // does not carry on past it.
  float value = SmoothDamp(0.0f, 1.0f, velocity, 0.1f, kInfinity, 0.1f);
  EXPECT_EQ(value, 1.0f);
  EXPECT_EQ(velocity, 0.0f);

  // The vector overload has to clear the whole velocity vector in the same way.
  Vec3 v3(1000.0f, 0.0f, 0.0f);
  Vec3 out = SmoothDamp(Vec3(0.0f), Vec3(1.0f, 0.0f, 0.0f), v3, 0.1f, kInfinity, 0.1f);
  EXPECT_EQ(out, Vec3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(v3, Vec3(0.0f));
}

TEST(MathSmoothDamp, NonPositiveDeltaTimeIsANoOp) {
  // NaN makes every ordered comparison false, so a guard written as dt <= 0 would let it through.
  // In all three cases both the value and the caller's velocity must stay untouched.
  for (float dt : {0.0f, -0.016f, std::nanf("")}) {
    float velocity = 3.0f;
    EXPECT_EQ(SmoothDamp(2.0f, 10.0f, velocity, 0.2f, kInfinity, dt), 2.0f);
    EXPECT_EQ(velocity, 3.0f);
    Vec3 v3(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(SmoothDamp(Vec3(4.0f), Vec3(0.0f), v3, 0.2f, kInfinity, dt), Vec3(4.0f));
    EXPECT_EQ(v3, Vec3(1.0f, 2.0f, 3.0f));
  }
}

TEST(MathSmoothDamp, VectorConvergesAndLimitsSpeed) {
  Vec3 value(0.0f), velocity(0.0f);
  const Vec3 target(3.0f, -4.0f, 12.0f);
  for (int i = 0; i < 600; ++i) {
    value = SmoothDamp(value, target, velocity, 0.15f, kInfinity, 1.0f / 60.0f);
    // The path starts at the origin, so a positive dot product means the value lies beyond the
    // plane through the target at right angles to that path. The small allowance covers rounding.
    ASSERT_LE(glm::dot(target - Vec3(0.0f), value - target), 1e-4f) << "passed the target";
  }
  ExpectVecNear(value, target, 1e-3f, "converged");

  // Starts again from rest, since the velocity left by the first run belongs to a different
  // motion.
  value = Vec3(0.0f);
  velocity = Vec3(0.0f);
  Vec3 next = SmoothDamp(value, target, velocity, 0.1f, 1.0f, 0.1f);
  // The limit holds for the length of the whole step, here 1 * 0.1, and not for each axis
  // separately.
  EXPECT_LE(glm::length(next - value), 0.1f * 1.01f);
}

TEST(MathVector, Helpers) {
  ExpectVecNear(Vec3Lerp(Vec3(0.0f), Vec3(10.0f, 0.0f, 0.0f), 2.0f), Vec3(10.0f, 0.0f, 0.0f), 1e-6f, "lerp clamps");
  ExpectVecNear(Vec3LerpUnclamped(Vec3(0.0f), Vec3(10.0f, 0.0f, 0.0f), 2.0f), Vec3(20.0f, 0.0f, 0.0f), 1e-6f,
                "lerp unclamped");
  // The target is 5 away, so a step of 1 covers a fifth of (3, 4, 0), which is (0.6, 0.8, 0). A
  // step of exactly 5 returns the target itself, and a distance of zero must not be divided by.
  ExpectVecNear(Vec3MoveTowards(Vec3(0.0f), Vec3(3.0f, 4.0f, 0.0f), 1.0f), Vec3(0.6f, 0.8f, 0.0f), 1e-6f, "move");
  EXPECT_EQ(Vec3MoveTowards(Vec3(0.0f), Vec3(3.0f, 4.0f, 0.0f), 5.0f), Vec3(3.0f, 4.0f, 0.0f));
  EXPECT_EQ(Vec3MoveTowards(Vec3(1.0f), Vec3(1.0f), 0.5f), Vec3(1.0f));
  ExpectVecNear(ClampMagnitude(Vec3(3.0f, 4.0f, 0.0f), 2.5f), Vec3(1.5f, 2.0f, 0.0f), 1e-6f, "clamp magnitude");
  EXPECT_EQ(ClampMagnitude(Vec3(1.0f, 0.0f, 0.0f), 2.0f), Vec3(1.0f, 0.0f, 0.0f));
  // The part along the normal is dot(v, n) / dot(n, n) * n, here 10 / 25 * 5 = 2 on y, so the
  // normal's length cancels out. A zero normal defines no plane and leaves the vector as it was.
  ExpectVecNear(ProjectOnPlane(Vec3(1.0f, 2.0f, 3.0f), Vec3(0.0f, 5.0f, 0.0f)), Vec3(1.0f, 0.0f, 3.0f), 1e-6f,
                "project on plane with non-unit normal");
  EXPECT_EQ(ProjectOnPlane(Vec3(1.0f, 2.0f, 3.0f), Vec3(0.0f)), Vec3(1.0f, 2.0f, 3.0f));
  EXPECT_FLOAT_EQ(Distance(Vec3(1.0f, 1.0f, 1.0f), Vec3(4.0f, 5.0f, 1.0f)), 5.0f);
}

TEST(MathVector, Angles) {
  struct Case {
    Vec3 from, to;
    float unsignedDeg, signedAboutUp;
  };
  // Exactly opposite vectors have a zero cross product, which gives no sign, and the result is
  // fixed at +180. A zero vector has no direction and yields 0 for both angles.
  const std::vector<Case> cases = {
      {kVec3Forward, kVec3Right, 90.0f, 90.0f},     // turning right about up is positive
      {kVec3Forward, -kVec3Right, 90.0f, -90.0f},
      {kVec3Right, kVec3Forward, 90.0f, -90.0f},
      {kVec3Forward, Vec3(1.0f, 0.0f, 1.0f), 45.0f, 45.0f},
      {kVec3Forward, kVec3Forward * 3.0f, 0.0f, 0.0f},
      {kVec3Forward, -kVec3Forward, 180.0f, 180.0f},
      {Vec3(0.0f), kVec3Forward, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Vec3Angle(c.from, c.to), c.unsignedDeg, kTol);
    float s = SignedAngle(c.from, c.to, kVec3Up);
    EXPECT_NEAR(s, c.signedAboutUp, kTol);
    // The sign agrees with the rotation sense: turning `from` by the signed angle about up points it at `to`.
    if (c.unsignedDeg > 0.0f && c.unsignedDeg < 180.0f) {
      // Rows at 0 are skipped because one of them holds a zero vector, which cannot be normalized;
      // at 180 either sense of turning reaches the target.
      Vec3 turned = AngleAxis(s, kVec3Up) * glm::normalize(c.from);
      ExpectVecNear(turned, glm::normalize(c.to), kTol, "signed angle matches AngleAxis");
    }
  }
  // Precise near 0 where acos of the dot product is not.
  EXPECT_NEAR(Vec3Angle(kVec3Forward, Vec3(0.0f, 1e-3f, 1.0f)), 1e-3f * kRad2Deg, 1e-5f);
}

TEST(MathRotation, EulerAppliesZThenXThenY) {
  struct Case {
    Vec3 euler;
    Vec3 input;
    Vec3 expected;
    const char* what;
  };
  const std::vector<Case> cases = {
      {{0, 90, 0}, kVec3Forward, kVec3Right, "yaw 90 turns forward to right"},
      {{90, 0, 0}, kVec3Forward, -kVec3Up, "pitch 90 turns forward down"},
      {{0, 0, 90}, kVec3Right, kVec3Up, "roll 90 turns right to up"},
      {{0, 0, 90}, kVec3Forward, kVec3Forward, "roll keeps forward"},
      // Z first (right -> up), then X (up -> forward), then Y (forward -> right).
      {{90, 90, 90}, kVec3Right, kVec3Right, "Z, X, Y order on right"},
      // Z keeps forward, X takes it down, Y keeps down.
      {{90, 90, 90}, kVec3Forward, -kVec3Up, "Z, X, Y order on forward"},
      // Z: up -> left, X keeps left, Y: left -> forward.
      {{90, 90, 90}, kVec3Up, kVec3Forward, "Z, X, Y order on up"},
  };
  for (const Case& c : cases) ExpectVecNear(Euler(c.euler) * c.input, c.expected, kTol, c.what);
  // A quaternion product applies its rightmost factor first, so Y * X * Z turns about Z, then X,
  // then Y. Swapping factors here would describe a different convention.
  ExpectSameRotation(Euler(10, 20, 30), Euler(0, 20, 0) * Euler(10, 0, 0) * Euler(0, 0, 30), 1e-6f, "composition");
  ExpectSameRotation(Euler(Vec3(10, 20, 30)), Euler(10, 20, 30), 1e-7f, "overloads agree");
}

TEST(MathRotation, EulerAnglesRoundTrip) {
  struct Case {
    Vec3 in;
    Vec3 expected;  // each in [0, 360)
  };
  // The pitches stay strictly between -90 and 90, where each rotation has one set of angles in
  // this form, so the inputs can be expected back after wrapping: -30 becomes 330 and 370 becomes
  // 10.
  const std::vector<Case> cases = {
      {{0, 0, 0}, {0, 0, 0}},           {{30, 45, 60}, {30, 45, 60}},     {{-30, 0, 0}, {330, 0, 0}},
      {{0, -90, 0}, {0, 270, 0}},       {{0, 370, 0}, {0, 10, 0}},        {{10, 200, 300}, {10, 200, 300}},
      {{-80, 135, -45}, {280, 135, 315}}, {{0, 0, -1}, {0, 0, 359}},      {{89, 10, 20}, {89, 10, 20}},
  };
  for (const Case& c : cases) {
    Vec3 e = EulerAngles(Euler(c.in));
    for (int i = 0; i < 3; ++i) {
      // Compare on the circle so 0 and 359.9999 count as neighbours.
      EXPECT_NEAR(DeltaAngle(e[i], c.expected[i]), 0.0f, 1e-2f) << "axis " << i << " of " << c.in.x << ","
                                                                 << c.in.y << "," << c.in.z;
      EXPECT_GE(e[i], 0.0f);
      EXPECT_LT(e[i], 360.0f);
    }
  }
  // Pure yaw reads back exactly zero pitch and roll (gameplay reads the yaw of such rotations).
  Vec3 yaw = EulerAngles(Euler(0, 25, 0));
  EXPECT_EQ(yaw.x, 0.0f);
  EXPECT_EQ(yaw.z, 0.0f);
  EXPECT_NEAR(yaw.y, 25.0f, 1e-4f);
}

TEST(MathRotation, EulerAnglesRebuildsAnyRotation) {
  // Including pitch beyond ±90 and the poles, where the angles differ but the rotation must not.
  const std::vector<Vec3> inputs = {{100, 0, 0},    {90, 30, 0},    {-90, 10, 40},   {90, 0, 45},
                                    {89.999f, 70, 20}, {180, 180, 180}, {135, -60, 250}, {-270, 33, 12}};
  for (Vec3 in : inputs) {
    Quat q = Euler(in);
    // The angles may come back different: pitch 100 is the same rotation as pitch 80 with yaw 180
    // and roll 180. That is why the rebuilt rotation is compared and not the angles.
    Quat back = Euler(EulerAngles(q));
    ExpectSameRotation(back, q, 1e-5f, "rebuild");
    ExpectVecNear(back * kVec3Forward, q * kVec3Forward, 1e-3f, "forward");
    ExpectVecNear(back * kVec3Up, q * kVec3Up, 1e-3f, "up");
  }
  // A grid over all three angles, with pitches at and next to the poles.
  for (float x : {-180.0f, -135.0f, -90.01f, -90.0f, -89.99f, -45.0f, 0.0f, 45.0f, 89.99f, 90.0f, 90.01f, 135.0f})
    for (float y = -180.0f; y <= 180.0f; y += 60.0f)
      for (float z = -180.0f; z <= 180.0f; z += 60.0f) {
        Quat q = Euler(x, y, z);
        Quat back = Euler(EulerAngles(q));
        ASSERT_LT(QuatAngle(back, q), 0.01f) << x << "," << y << "," << z;
      }
  // At a pole yaw and roll turn about the same axis, so only their combination is defined and the
  // roll can be fixed at 0.
  EXPECT_EQ(EulerAngles(Euler(-90, 0, 0)).z, 0.0f) << "at a pole the roll is reported as 0";
}

TEST(MathRotation, LookRotation) {
  struct Case {
    Vec3 forward, up;
  };
  // Three rows give no usable up: two look along the up axis itself and one passes a zero up.
  // LookRotation must still return a unit rotation that faces forward.
  const std::vector<Case> cases = {
      {{0, 0, 1}, {0, 1, 0}},  {{1, 0, 0}, {0, 1, 0}},  {{0, 0, -5}, {0, 1, 0}}, {{1, 1, 1}, {0, 1, 0}},
      {{0, -1, 2}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}},  {{0, 1, 0}, {0, 1, 0}},  {{0, -1, 0}, {0, 1, 0}},
      {{0, 0, -1}, {0, 0, 1}}, {{0, 0, 1}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Quat q = LookRotation(c.forward, c.up);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    ExpectVecNear(Forward(q), glm::normalize(c.forward), kTol, "forward follows");
    // Up stays in the plane of forward and the requested up, on the requested side.
    Vec3 side = glm::cross(c.up, c.forward);
    // With up parallel to forward, or zero, the cross product vanishes and there is no side to
    // measure against, so only the forward direction is checked for those rows.
    if (glm::length(side) > 1e-3f) {
      EXPECT_NEAR(glm::dot(Up(q), glm::normalize(side)), 0.0f, kTol);
      EXPECT_GT(glm::dot(Up(q), c.up), 0.0f);
    }
  }
  ExpectSameRotation(LookRotation(kVec3Right), Euler(0, 90, 0), 1e-6f, "look right is yaw 90");
  ExpectSameRotation(LookRotation(kVec3Up), Euler(-90, 0, 0), 1e-6f, "look up is pitch -90");
  EXPECT_EQ(LookRotation(Vec3(0.0f)), QuatIdentity());
}

TEST(MathRotation, QuaternionHelpers) {
  Quat a = Euler(0, 0, 0);
  Quat b = Euler(0, 90, 0);
  EXPECT_NEAR(QuatAngle(a, b), 90.0f, kTol);
  EXPECT_NEAR(QuatAngle(b, -b), 0.0f, kTol) << "q and -q are the same rotation";
  // In float the cosine of half this angle rounds to 1, so an acos of the dot product would give 0
  // and miss the tolerance.
  EXPECT_NEAR(QuatAngle(a, Euler(0, 0.01f, 0)), 0.01f, 1e-4f) << "precise for small angles";

  EXPECT_NEAR(QuatAngle(QuatSlerp(a, b, 0.5f), Euler(0, 45, 0)), 0.0f, kTol);
  EXPECT_NEAR(QuatAngle(QuatSlerp(a, b, 5.0f), b), 0.0f, kTol) << "slerp clamps t";
  // -b is the same rotation as b but lies on the far side of the quaternion sphere. Without a sign
  // flip the halfway point would be yaw -135 instead of 45.
  EXPECT_NEAR(QuatAngle(QuatSlerp(a, -b, 0.5f), Euler(0, 45, 0)), 0.0f, kTol) << "slerp takes the short way";
  EXPECT_NEAR(QuatAngle(QuatLerp(a, b, 0.5f), Euler(0, 45, 0)), 0.0f, kTol);
  EXPECT_NEAR(QuatAngle(QuatLerp(a, -b, 0.5f), Euler(0, 45, 0)), 0.0f, kTol) << "lerp takes the short way";
  // The plain blend of a and b at 0.3 has a length of about 0.94, so QuatLerp has to normalize its
  // result.
  EXPECT_NEAR(glm::length(QuatLerp(a, b, 0.3f)), 1.0f, 1e-6f);
  EXPECT_NEAR(QuatAngle(QuatLerp(a, b, -1.0f), a), 0.0f, kTol) << "lerp clamps t";

  EXPECT_NEAR(QuatAngle(RotateTowards(a, b, 30.0f), Euler(0, 30, 0)), 0.0f, kTol);
  EXPECT_NEAR(QuatAngle(RotateTowards(a, b, 500.0f), b), 0.0f, kTol) << "does not go past";
  // A negative step stays where it is; it does not turn away from the target.
  EXPECT_NEAR(QuatAngle(RotateTowards(a, b, -10.0f), a), 0.0f, kTol);

  ExpectSameRotation(AngleAxis(90.0f, Vec3(0.0f, 7.0f, 0.0f)), b, 1e-6f, "axis need not be unit");
  EXPECT_EQ(AngleAxis(90.0f, Vec3(0.0f)), QuatIdentity());
  Quat q = Euler(12, 34, 56);
  ExpectSameRotation(Inverse(q) * q, QuatIdentity(), 1e-6f, "inverse");

  ExpectVecNear(Forward(b), kVec3Right, kTol, "forward");
  ExpectVecNear(Right(b), -kVec3Forward, kTol, "right");
  ExpectVecNear(Up(b), kVec3Up, kTol, "up");
}

TEST(MathRotation, TRSAppliesScaleThenRotationThenTranslation) {
  Mat4 m = TRS(Vec3(10.0f, 0.0f, 0.0f), Euler(0, 90, 0), Vec3(2.0f, 2.0f, 2.0f));
  // The point (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and moved to (12, 0, 0).
  // Moving it before the turn would swing the offset around as well. The direction below has w =
  // 0, which cancels the translation column.
  Vec4 p = m * Vec4(0.0f, 0.0f, 1.0f, 1.0f);
  ExpectVecNear(Vec3(p), Vec3(12.0f, 0.0f, 0.0f), kTol, "TRS point");
  Vec4 d = m * Vec4(0.0f, 1.0f, 0.0f, 0.0f);
  ExpectVecNear(Vec3(d), Vec3(0.0f, 2.0f, 0.0f), kTol, "TRS direction ignores translation");
}

}  // namespace
}  // namespace sk
