// Easing curves: exact ends for every curve, tweeny's shapes in between, names for data files.
#include "engine/tween/ease.h"

#include <cstdint>
#include <tweeny/easing.h>

#include <gtest/gtest.h>

#include <cmath>

namespace sk {
namespace {

// Evaluates the easing curves at their ends, outside 0..1 and at points between, then checks their
// names. The ends are compared exactly and interior points within a small tolerance. Looping by
// index relies on the Ease values running from 0 to kEaseCount - 1 without gaps.
TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease e = static_cast<Ease>(i);
    SCOPED_TRACE(EaseName(e));
    EXPECT_EQ(EaseValue(e, 0.f), 0.f);
    EXPECT_EQ(EaseValue(e, 1.f), 1.f);
    // Outside 0..1 the fraction is clamped.
    EXPECT_EQ(EaseValue(e, -0.5f), 0.f);
    EXPECT_EQ(EaseValue(e, 2.f), 1.f);
    // Only finiteness is required here, since some curves rightly leave 0..1 on the way.
    for (float t = 0.05f; t < 1.f; t += 0.05f) EXPECT_TRUE(std::isfinite(EaseValue(e, t))) << t;
  }
}

TEST(Ease, InteriorValuesFollowTweeny) {
  using E = tweeny::easing;
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // Simple curves have values worked out by hand: InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125,
  // and OutCubic at 0.5 is 1 - 0.125 = 0.875. The rest ask tweeny directly, from 0 to 1.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::OutBounce, 0.6f, E::bounceOut.run(0.6f, 0.f, 1.f)},
      {Ease::OutBack, 0.7f, E::backOut.run(0.7f, 0.f, 1.f)},
      {Ease::InOutElastic, 0.4f, E::elasticInOut.run(0.4f, 0.f, 1.f)},
      {Ease::InExpo, 0.5f, E::exponentialIn.run(0.5f, 0.f, 1.f)},
  };
  for (const Case& c : cases) EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-6f) << EaseName(c.ease);
  // The overshooting curves do overshoot.
  EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.f);
  EXPECT_LT(EaseValue(Ease::InBack, 0.3f), 0.f);
}

TEST(Ease, NamesRoundTripForDataFiles) {
  EXPECT_STREQ(EaseName(Ease::OutQuad), "OutQuad");
  EXPECT_STREQ(EaseName(Ease::InOutBounce), "InOutBounce");
  long long v = -1;
  ASSERT_TRUE(EnumInfo<Ease>::Table().ValueOf("InOutSine", v));
  EXPECT_EQ(static_cast<Ease>(v), Ease::InOutSine);
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

}  // namespace
}  // namespace sk
