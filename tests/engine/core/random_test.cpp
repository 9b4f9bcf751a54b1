/*
 * Checks the shared random generator through its static interface. The fixture gives each test a
 * known seed, so the statistical checks draw the same numbers on each run. Some tests look at the
 * values drawn: bounds, spread, and the length of vectors. Others compare saved states and
 * replayed sequences to show which calls advance the generator and what a seed or a restored state
 * brings back. The fixed-sequence test pins exact outputs, so it has to change together with the
 * generator or its mappings.
 */
#include "engine/core/random.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace sk {
namespace {

// The generator is shared: every test seeds it first and puts the default sequence back afterwards.
class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override { Random::Seed(1234); }
  void TearDown() override { Random::Seed(Random::kDefaultSeed); }
};

TEST_F(RandomTest, IntRangesAreHalfOpen) {
  struct Case {
    int min, max;
  };
  // {7, 8} can give just 7, and {-5, 5} and {-3, -1} make sure negative bounds are not rounded
  // towards zero.
  const std::vector<Case> cases = {{0, 2}, {0, 10}, {-5, 5}, {7, 8}, {-3, -1}, {0, 1000000}};
  for (const Case& c : cases) {
    std::set<int> seen;
    for (int i = 0; i < 4000; ++i) {
      int v = Random::Range(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.max);
      seen.insert(v);
    }
    // With at most 10 values and 4000 draws a missing value is practically impossible; the range
    // of a million could not be covered, so its count is not checked.
    if (c.max - c.min <= 10) {
      EXPECT_EQ(static_cast<int>(seen.size()), c.max - c.min) << "every value drawn";
    }
  }
  // Extreme bounds neither overflow nor leave the range.
  for (int i = 0; i < 1000; ++i) {
    // The width INT_MAX - INT_MIN is 2^32 - 1, too large for an int. The lower bound needs no
    // check, since an int cannot be below INT_MIN.
    int v = Random::Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
  }
}

TEST_F(RandomTest, EmptyIntRangeReturnsMinWithoutDrawing) {
  struct Case {
    int min, max;
  };
  // A reversed range counts as empty and gives min, as {5, 5} does: {5, 4} gives 5 and {0, -100}
  // gives 0.
  for (Case c : std::vector<Case>{{5, 5}, {5, 4}, {0, -100}, {INT_MAX, INT_MIN}}) {
    // Comparing the state around the call shows that the sequence did not advance; a hidden draw
    // would shift the numbers that follow it.
    RandomState before = Random::State();
    EXPECT_EQ(Random::Range(c.min, c.max), c.min);
    EXPECT_EQ(Random::State(), before) << "no number drawn for [" << c.min << ", " << c.max << ")";
  }
}

TEST_F(RandomTest, IntRangeIsRoughlyUniform) {
  // Six buckets of 60000 draws: each within 5% of the expected 10000 (about 10 standard deviations).
  std::vector<int> counts(6, 0);
  // The draw is used directly as an index into six counters, which relies on the upper bound being
  // excluded.
  for (int i = 0; i < 60000; ++i) ++counts[Random::Range(0, 6)];
  for (int n : counts) {
    EXPECT_GT(n, 9500);
    EXPECT_LT(n, 10500);
  }
}

TEST_F(RandomTest, FloatRangesAreInclusiveAndOrderInsensitive) {
  struct Case {
    float a, b;
  };
  // {5, -5} has its bounds reversed and {2.5f, 2.5f} can give just 2.5. The width of {-3.4e38f,
  // 3.4e38f} is 6.8e38, beyond the largest float, so a plain b - a in float would be infinite.
  const std::vector<Case> cases = {{0, 1}, {-2, 3}, {5, -5}, {2.5f, 2.5f}, {-3.4e38f, 3.4e38f}, {1e-6f, 2e-6f}};
  for (const Case& c : cases) {
    const float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
    for (int i = 0; i < 2000; ++i) {
      float v = Random::Range(c.a, c.b);
      ASSERT_TRUE(std::isfinite(v));
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
    }
  }
  // Each extreme starts at the opposite end of the range, so the draws have to pull it across.
  float lowest = 1.0f, highest = 0.0f;
  double sum = 0.0;
  for (int i = 0; i < 100000; ++i) {
    float v = Random::Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
    sum += v;
  }
  // About 100 of the 100000 draws should fall in each outer thousandth, so both ends are reached
  // with a wide margin.
  EXPECT_LT(lowest, 1e-3f);
  EXPECT_GT(highest, 1.0f - 1e-3f);
  // The mean of 100000 uniform draws has a standard deviation of about 0.0009, so 0.01 leaves
  // ample room.
  EXPECT_NEAR(sum / 100000.0, 0.5, 0.01);
}

TEST_F(RandomTest, GeometricDraws) {
  for (int i = 0; i < 2000; ++i) {
    Vec2 c = Random::InsideUnitCircle();
    ASSERT_LE(glm::length(c), 1.0f + 1e-6f);
    Vec3 s = Random::InsideUnitSphere();
    ASSERT_LE(glm::length(s), 1.0f + 1e-6f);
    Vec3 o = Random::OnUnitSphere();
    ASSERT_NEAR(glm::length(o), 1.0f, 1e-5f);
  }
  // Not stuck on one side: the mean of many unit vectors is near the centre.
  Vec3 mean(0.0f);
  for (int i = 0; i < 20000; ++i) mean += Random::OnUnitSphere();
  mean /= 20000.0f;
  // The sum of 20000 independent unit vectors has a typical length near 141, so their mean is near
  // 0.007.
  EXPECT_LT(glm::length(mean), 0.05f);
}

TEST_F(RandomTest, SeedingReproducesAndStateRoundTrips) {
  // Mixes the kinds of draw in a fixed order. A double holds these floats and ints exactly, so the
  // lists can be compared with plain equality.
  auto draw = [] {
    std::vector<double> out;
    for (int i = 0; i < 50; ++i) {
      out.push_back(Random::Value());
      out.push_back(Random::Range(0, 1000));
      out.push_back(Random::Range(-1.0f, 1.0f));
      out.push_back(Random::OnUnitSphere().x);
    }
    return out;
  };
  Random::Seed(99);
  const std::vector<double> first = draw();
  Random::Seed(99);
  EXPECT_EQ(draw(), first) << "same seed, same sequence";
  Random::Seed(100);
  EXPECT_NE(draw(), first) << "another seed, another sequence";

  Random::Seed(99);
  (void)Random::Value();
  // Saved one draw after seeding, so the replay has to resume in mid-sequence and not merely go
  // back to the seed.
  RandomState saved = Random::State();
  const std::vector<double> after = draw();
  Random::SetState(saved);
  EXPECT_EQ(draw(), after) << "restored state replays";
}

TEST_F(RandomTest, TheEffectsGeneratorIsSeededWithTheRulesButDrawsApart) {
  auto effects = [] {
    std::vector<std::uint64_t> out;
    for (int i = 0; i < 8; ++i) out.push_back(Random::Effects().NextBits());
    return out;
  };
  Random::Seed(5);
  const RandomState rules = Random::State();
  const std::vector<std::uint64_t> first = effects();
  EXPECT_EQ(Random::State(), rules) << "effects' draws leave the rules' generator where it was";
  Random::Seed(5);
  // Moves the rules' generator 100 draws on before the effects draw; a shared sequence would give
  // other numbers here.
  for (int i = 0; i < 100; ++i) (void)Random::Value();
  EXPECT_EQ(effects(), first) << "rules' draws leave the effects' sequence alone; a seed replays both";
  Random::Seed(6);
  EXPECT_NE(effects(), first) << "another seed, other effects";
  Random::Seed(5);
  std::vector<std::uint64_t> rulesBits;
  for (int i = 0; i < 8; ++i) rulesBits.push_back(Random::NextBits());
  EXPECT_NE(rulesBits, first) << "the two generators do not run the same sequence";
}

TEST_F(RandomTest, KnownSequenceIsFixed) {
  // The reference xoshiro256** outputs for splitmix64 seeding from 0, then our mappings over them. A change to
  // either shows up here rather than as a quiet change of every seeded run on some platform.
  Random::Seed(0);
  // A braced list is evaluated from left to right, so the four draws keep their order; function
  // arguments would not promise that.
  const std::vector<std::uint64_t> bits = {Random::NextBits(), Random::NextBits(), Random::NextBits(),
                                           Random::NextBits()};
  EXPECT_EQ(bits, (std::vector<std::uint64_t>{0x99EC5F36CB75F2B4ull, 0xBF6E1F784956452Aull, 0x1A5F849D4933E6E0ull,
                                              0x6AA594F1262D2D2Cull}));
  Random::Seed(0);
  // The first output begins with 0x99EC5F, which is 10087519, so the value is about 0.6013.
  // Dividing by 2^24 - 1 rather than 2^24 lets 1.0 itself be drawn.
  EXPECT_EQ(Random::Value(), static_cast<float>(0x99EC5Full) / 16777215.0f) << "top 24 bits over 2^24 - 1";
  Random::Seed(0);
  std::vector<int> ints;
  for (int i = 0; i < 8; ++i) ints.push_back(Random::Range(0, 100));
  // The first three are the remainders of the outputs above divided by 100: 20, 82 and 68.
  EXPECT_EQ(ints, (std::vector<int>{20, 82, 68, 32, 37, 98, 44, 3}));
  Random::Seed(0);
  // About 0.2025. The comparison allows a few units in the last place, as the mapping may round in
  // another order than this formula.
  EXPECT_FLOAT_EQ(Random::Range(-1.0f, 1.0f), -1.0f + 2.0f * (static_cast<float>(0x99EC5Full) / 16777215.0f));
}

TEST_F(RandomTest, AllZeroStateIsRefused) {
  LogCapture capture;
  // From an all-zero state xoshiro256** would yield zero for ever, so such a state cannot be taken
  // over as it is.
  Random::SetState(RandomState{});
  EXPECT_TRUE(capture.Contains("all-zero", LogLevel::Error));
  Random::Seed(Random::kDefaultSeed);
  RandomState expected = Random::State();
  Random::SetState(RandomState{});
  EXPECT_EQ(Random::State(), expected) << "falls back to the default seed";
  std::set<std::uint64_t> values;
  for (int i = 0; i < 4; ++i) values.insert(Random::NextBits());
  EXPECT_EQ(values.size(), 4u) << "still producing numbers";
}

}  // namespace
}  // namespace sk
