// Preference values as the browser's storage keeps them: every value of every type reads back as exactly
// what was written, and text that the game never wrote is refused rather than read as something else.
#include "engine/prefs/prefs_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sk {
namespace {

TEST(PrefsText, EveryValueReadsBackExactly) {
  const PrefsValue values[] = {
      PrefsValue(int32_t{0}),
      PrefsValue(std::numeric_limits<int32_t>::min()),
      PrefsValue(std::numeric_limits<int32_t>::max()),
      PrefsValue(0.1f),
      PrefsValue(-3.5e-12f),
      PrefsValue(std::numeric_limits<float>::max()),
      PrefsValue(std::numeric_limits<float>::infinity()),
      PrefsValue(std::string()),
      PrefsValue(std::string("two\nlines, \"quoted\" and \xc3\xa9")),
  };
  for (const PrefsValue& v : values) {
    const std::string text = PrefsValueToText(v);
    SCOPED_TRACE(text);
    const std::optional<PrefsValue> back = PrefsValueFromText(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, v);
  }
  const auto nan = PrefsValueFromText(PrefsValueToText(PrefsValue(std::numeric_limits<float>::quiet_NaN())));
  ASSERT_TRUE(nan);
  EXPECT_TRUE(std::isnan(std::get<float>(*nan)));
}

TEST(PrefsText, TextTheGameNeverWroteIsRefused) {
  const char* const bad[] = {"", "i", "i:", "x:1", "i:1.5", "i:99999999999", "i: 1", "f:abc", "f:1e39", "3"};
  for (const char* text : bad) EXPECT_FALSE(PrefsValueFromText(text)) << text;
}

}  // namespace
}  // namespace sk
