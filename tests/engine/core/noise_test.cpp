#include "engine/core/noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace sk {
namespace {

TEST(Noise, PerlinStaysInUnitRangeAndVaries) {
  float lowest = 1.0f, highest = 0.0f;
  for (float x = -20.0f; x <= 20.0f; x += 0.173f) {
    for (float y = -20.0f; y <= 20.0f; y += 0.191f) {
      float v = Noise::Perlin(x, y);
      ASSERT_GE(v, 0.0f) << x << "," << y;
      ASSERT_LE(v, 1.0f) << x << "," << y;
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
  }
  // Noise, not a constant: it spreads on both sides of the middle.
  EXPECT_LT(lowest, 0.25f);
  EXPECT_GT(highest, 0.75f);
}

TEST(Noise, PerlinIsDeterministicSmoothAndMidAtLatticePoints) {
  EXPECT_EQ(Noise::Perlin(3.7f, -12.25f), Noise::Perlin(3.7f, -12.25f));
  EXPECT_NE(Noise::Perlin(0.0f, 0.5f), Noise::Perlin(0.0f, 10.5f));
  // Gradient noise is zero (0.5 here) on the integer lattice.
  for (float p : {0.0f, 1.0f, -7.0f, 42.0f}) EXPECT_NEAR(Noise::Perlin(p, -p), 0.5f, 1e-6f);
  // Continuous: tiny steps give tiny changes.
  for (float z = 0.0f; z < 30.0f; z += 0.37f) {
    EXPECT_NEAR(Noise::Perlin(0.0f, z), Noise::Perlin(0.0f, z + 1e-3f), 1e-2f) << z;
  }
}

TEST(Noise, PerlinIsSafeForExtremeInputs) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float x, y;
  };
  const std::vector<Case> cases = {{std::nanf(""), 0.0f}, {0.0f, inf}, {-inf, 1.5f}, {1e30f, -1e30f},
                                   {3e9f, 0.5f},        {-2.5e9f, 7.25f}};
  for (const Case& c : cases) {
    float v = Noise::Perlin(c.x, c.y);
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
  }
  EXPECT_EQ(Noise::Perlin(std::nanf(""), 0.3f), 0.5f);
  // Far coordinates keep the pattern of the repeating lattice instead of breaking down.
  EXPECT_EQ(Noise::Perlin(256.0f * 4096.0f + 0.5f, 0.25f), Noise::Perlin(0.5f, 0.25f));
  EXPECT_EQ(Noise::Perlin(-256.0f * 3.0f + 0.75f, 0.25f), Noise::Perlin(0.75f, 0.25f));
}

}  // namespace
}  // namespace sk
