// Numbers and text without the locale or the standard library's float conversions, which the browser
// build lacks: the grammar of a plain decimal, and floats written as the shortest text that reads back.
#include "engine/core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace sk {
namespace {

TEST(NumberText, ParseDecimalTakesPlainDecimalsWhole) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"1.5", true, 1.5},   {"-2", true, -2},       {".5", true, 0.5},      {"3e-2", true, 0.03},
      {"1E+4", true, 1e4},  {"0", true, 0},         {"+1", false, 0},       {" 1", false, 0},
      {"1 ", false, 0},     {"0x10", false, 0},     {"inf", false, 0},      {"nan", false, 0},
      {"1.5s", false, 0},   {"", false, 0},         {"-", false, 0},        {"1e999", false, 0},
      {"1e-999", false, 0}, {"1,5", false, 0},      {"--1", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double out = 42;
    EXPECT_EQ(ParseDecimal(c.text, out), c.ok);
    if (c.ok) EXPECT_DOUBLE_EQ(out, c.value);
    else EXPECT_EQ(out, 42) << "a refused text leaves the value as it was";
  }
}

TEST(NumberText, FloatsAreWrittenShortestAndReadBackExactly) {
  const float values[] = {0.1f, 1.0f, -2.5f, 3.14159274f, 1e-20f, 123456792.0f, std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::denorm_min()};
  for (float v : values) {
    const std::string text = ShortestText(v);
    SCOPED_TRACE(text);
    double back = 0;
    ASSERT_TRUE(ParseDecimal(text, back));
    EXPECT_EQ(static_cast<float>(back), v);
  }
  EXPECT_EQ(ShortestText(0.1f), "0.1");
  EXPECT_EQ(ShortestDouble(0.1f), 0.1) << "a float as a person wrote it";
  EXPECT_TRUE(std::isinf(ShortestDouble(std::numeric_limits<float>::infinity())));
}

}  // namespace
}  // namespace sk
