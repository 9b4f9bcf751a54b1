// The smoothing step of the movement and the camera: it approaches without a speed limit, never steps past
// the goal (landing exactly on it, still), and survives a zero smooth time.
#include "game/player/damping.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sk {
namespace {

constexpr float kDt = 1.f / 60.f;

TEST(SmoothDampStepTest, ScalarStepsApproachAndLandOnTheTargetWhenTheyWouldPassIt) {
  struct Case {
    const char* what;
    float current, target, velocity, smoothTime;
    bool lands;  // the step ends exactly on the target with zero velocity
  };
  const Case cases[] = {
      {"from below, at rest", 0.f, 1.f, 0.f, 0.15f, false},
      {"from above, at rest", 1.f, 0.f, 0.f, 0.15f, false},
      {"from below, racing toward it", 0.99f, 1.f, 50.f, 0.15f, true},
      {"from above, racing toward it", 0.01f, 0.f, -50.f, 0.15f, true},
      {"already there", 2.f, 2.f, 0.f, 0.15f, true},
  };
  for (const Case& c : cases) {
    float v = c.velocity;
    const float r = SmoothDampStep(c.current, c.target, v, c.smoothTime, kDt);
    EXPECT_TRUE(std::isfinite(r) && std::isfinite(v)) << c.what;
    if (c.lands) {
      EXPECT_EQ(r, c.target) << c.what;
      EXPECT_EQ(v, 0.f) << c.what;
    } else {
      EXPECT_GT(std::abs(r - c.current), 0.f) << c.what;
      EXPECT_LT(std::abs(r - c.target), std::abs(c.current - c.target)) << c.what;
    }
  }
}

TEST(SmoothDampStepTest, AZeroSmoothTimeIsAVeryShortOne) {
  float v = 0.f;
  const float r = SmoothDampStep(0.f, 1.f, v, 0.f, kDt);
  EXPECT_TRUE(std::isfinite(r) && std::isfinite(v));
  EXPECT_NEAR(r, 1.f, 1e-3f);
  EXPECT_LE(r, 1.f);
}

TEST(SmoothDampStepTest, ScalarStepsSettleWithinAFewSmoothTimes) {
  float x = 0.f, v = 0.f;
  for (int i = 0; i < 60; ++i) x = SmoothDampStep(x, 3.f, v, 0.15f, kDt);
  EXPECT_NEAR(x, 3.f, 1e-3f);
}

TEST(SmoothDampStepTest, VectorStepsGuardTheWholeVector) {
  Vec3 v(0.f);
  Vec3 r = SmoothDampStep(Vec3(0.f), Vec3(1.f, 2.f, 3.f), v, 0.15f, kDt);
  EXPECT_GT(glm::dot(r, Vec3(1.f, 2.f, 3.f)), 0.f);
  EXPECT_LT(glm::length(r), glm::length(Vec3(1.f, 2.f, 3.f)));

  // Moving fast toward a goal just ahead: the step would end beyond it, seen from where it began.
  v = Vec3(0.f, 0.f, 100.f);
  r = SmoothDampStep(Vec3(0.f, 0.f, 9.9f), Vec3(0.f, 0.f, 10.f), v, 0.15f, kDt);
  EXPECT_EQ(r, Vec3(0.f, 0.f, 10.f));
  EXPECT_EQ(v, Vec3(0.f));

  // Beyond the goal sideways but not along the approach: the guard looks at the whole vector.
  v = Vec3(100.f, 0.f, 0.f);
  r = SmoothDampStep(Vec3(0.f, 0.f, 0.f), Vec3(0.f, 0.f, 10.f), v, 0.15f, kDt);
  EXPECT_NE(r, Vec3(0.f, 0.f, 10.f));
  EXPECT_GT(r.x, 0.f);
}

}  // namespace
}  // namespace sk
