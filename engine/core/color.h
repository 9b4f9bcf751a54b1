// Linear RGBA colours with channels as floats (nominally 0..1, not clamped), their 8-bit form, and the
// HTML-style text forms. Parsing accepts only the listed forms and never reads past the text it is given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sk {

struct Color {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

  // (0, 0, 0, 0), the same as Clear.
  constexpr Color() = default;
  constexpr Color(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}

  // Exact comparison of all four channels.
  bool operator==(const Color&) const = default;

  // t clamped to 0..1.
  static Color Lerp(Color from, Color to, float t);
  static Color LerpUnclamped(Color from, Color to, float t);

  static const Color White;
  static const Color Black;
  static const Color Clear;
  static const Color Red;
  static const Color Green;
  static const Color Blue;
  static const Color Yellow;
};

inline constexpr Color Color::White{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::Black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::Clear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color Color::Red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::Green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::Blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::Yellow{1.0f, 1.0f, 0.0f, 1.0f};

// Channel by channel; alpha included.
constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
constexpr Color operator*(Color x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
constexpr Color operator*(float s, Color x) { return x * s; }

// A colour with 8-bit channels.
struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Color32&) const = default;
};

// Each channel clamped to 0..1, times 255, rounded to nearest (NaN counts as 0).
std::uint8_t ChannelToByte(float channel);
Color32 ToColor32(Color color);
// Each byte divided by 255.
Color ToColor(Color32 color);

// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (hex digits of either case, alpha 255 when absent; a single digit d
// means dd) or one of the lower-case names red, cyan, blue, darkblue, lightblue, purple, yellow, lime, fuchsia,
// white, silver, grey, black, orange, brown, maroon, green, olive, navy, teal, aqua, magenta. On anything
// else returns false and leaves `out` untouched.
bool ParseHtmlColor(std::string_view text, Color& out);
// "#RRGGBB" and "#RRGGBBAA", upper-case digits, channels converted as ChannelToByte.
std::string ToHtmlRGB(Color color);
std::string ToHtmlRGBA(Color color);

}  // namespace sk
