#include "app_core/data/hash_value_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace sk {
namespace {

TEST(HashValueText, IntsInDecimal) {
  struct Case {
    int value;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0, "0"}, {250, "250"}, {-12, "-12"}, {std::numeric_limits<int>::max(), "2147483647"},
      {std::numeric_limits<int>::min(), "-2147483648"},
  };
  for (const Case& c : cases) EXPECT_EQ(HashTextOfInt(c.value), c.text) << c.value;
}

TEST(HashValueText, FloatsAsTheFloorOfTheirThousandths) {
  struct Case {
    float value;
    const char* text;
  };
  const std::vector<Case> cases = {
      {1.5f, "1500"},
      {0.5f, "500"},
      {0.5004f, "500"},  // same thousandths as 0.5
      {0.0004f, "0"},
      {-0.0004f, "-1"},  // the floor, not a truncation towards zero
      {0.0f, "0"},
      {-0.0f, "0"},       // zero has no sign in this form
      {0.001f, "1"},      // 0.001f is a hair above a thousandth, so the product is exactly 1
      {0.0009999f, "0"},
      {-2.5f, "-2500"},
      {250.25f, "250250"},
      {9999.999f, "9999999"},       // the largest plain form
      {10000.0f, "1E+07"},          // from 10,000,000 the exponent form, trailing zeros dropped
      {12345.678f, "1.234568E+07"},  // seven significant digits, rounded
      {-12345.678f, "-1.234568E+07"},
      {99999.99f, "9.999999E+07"},
      {1234567.9f, "1.234568E+09"},
      {1e30f, "1E+33"},  // 9.99999994e32 rounds up across every digit
      {std::numeric_limits<float>::infinity(), "Infinity"},
      {-std::numeric_limits<float>::infinity(), "-Infinity"},
      {1e37f, "Infinity"},  // the product overflows single precision
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(HashTextOfFloat(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace sk
