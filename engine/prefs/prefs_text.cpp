/*
 * Writes a value as a one-letter tag, a colon and its text, and reads it back strictly: the tag
 * picks the type, and a number must use up the whole body or there is no value.
 */
#include "engine/prefs/prefs_text.h"

#include "engine/core/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace sk {

std::string PrefsValueToText(const PrefsValue& value) {
  switch (TypeOf(value)) {
    case PrefsType::Int: return "i:" + std::to_string(std::get<int32_t>(value));
    case PrefsType::Float: {
      const float f = std::get<float>(value);
      // Not-finite floats have no decimal form; they are kept by name.
      if (std::isnan(f)) return "f:nan";
      if (std::isinf(f)) return f > 0 ? "f:inf" : "f:-inf";
      return "f:" + ShortestText(f);
    }
    case PrefsType::String: return "s:" + std::get<std::string>(value);
  }
  return {};
}

std::optional<PrefsValue> PrefsValueFromText(std::string_view text) {
  // Only the first colon counts, so the text "a:b" is kept as "s:a:b" and comes back whole; "s:"
  // alone is the empty string.
  if (text.size() < 2 || text[1] != ':') return std::nullopt;
  const std::string_view body = text.substr(2);
  switch (text[0]) {
    case 'i': {
      int32_t v = 0;
      auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
      // from_chars stops at the first character it cannot use: "42x" yields 42 with end short of
      // the body's end and is refused, while 2147483648 fails through ec.
      if (ec != std::errc() || end != body.data() + body.size() || body.empty()) return std::nullopt;
      return PrefsValue(v);
    }
    case 'f': {
      if (body == "nan") return PrefsValue(std::numeric_limits<float>::quiet_NaN());
      if (body == "inf") return PrefsValue(std::numeric_limits<float>::infinity());
      if (body == "-inf") return PrefsValue(-std::numeric_limits<float>::infinity());
      double d = 0;
      // The shortest text of the largest float reads as a double a hair above it, which still rounds to it.
      const double limit = static_cast<double>(std::numeric_limits<float>::max()) * (1.0 + 1e-7);
      // The range is tested before narrowing, so 1e39 gives no value instead of reaching the cast.
      if (!ParseDecimal(body, d) || std::abs(d) > limit) return std::nullopt;
      return PrefsValue(static_cast<float>(d));
    }
    case 's': return PrefsValue(std::string(body));
    default: return std::nullopt;
  }
}

}  // namespace sk
