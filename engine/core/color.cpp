/*
 * Blends colours, converts them between float and 8-bit channels, and reads and writes their
 * HTML-style text. Both text directions go through the 8-bit form: parsing builds a Color32 and
 * widens it with ToColor, while writing narrows each channel with ChannelToByte and then appends
 * two hex digits. The functions share no mutable state, just the constant name and digit tables,
 * so there is no order in which they must be called.
 */
#include "engine/core/color.h"

#include <array>
#include <cmath>

namespace sk {
namespace {

// NaN fails both comparisons and comes back unchanged.
float ClampUnit(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

// -1 for anything but a hex digit, so arbitrary bytes (including negative chars) are safe.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct NamedColor {
  std::string_view name;
  std::uint32_t rgb;  // 0xRRGGBB, always opaque
};

// darkblue is #0000A0, as in the usual rich-text colour names, not the CSS #00008B.
constexpr std::array<NamedColor, 22> kNamedColors{{
    {"red", 0xFF0000},     {"cyan", 0x00FFFF},   {"blue", 0x0000FF},      {"darkblue", 0x0000A0},
    {"lightblue", 0xADD8E6}, {"purple", 0x800080}, {"yellow", 0xFFFF00},  {"lime", 0x00FF00},
    {"fuchsia", 0xFF00FF}, {"white", 0xFFFFFF},  {"silver", 0xC0C0C0},    {"grey", 0x808080},
    {"black", 0x000000},   {"orange", 0xFFA500}, {"brown", 0xA52A2A},     {"maroon", 0x800000},
    {"green", 0x008000},   {"olive", 0x808000},  {"navy", 0x000080},      {"teal", 0x008080},
    {"aqua", 0x00FFFF},    {"magenta", 0xFF00FF},
}};

constexpr char kHexDigits[] = "0123456789ABCDEF";

// High nibble first, so 0xAF appends 'A' and then 'F'.
void AppendByte(std::string& out, std::uint8_t byte) {
  out.push_back(kHexDigits[byte >> 4]);
  out.push_back(kHexDigits[byte & 0x0F]);
}

}  // namespace

Color Color::Lerp(Color from, Color to, float t) { return LerpUnclamped(from, to, ClampUnit(t)); }

// Values of t outside 0..1 extrapolate: going from 0.2 to 0.6 with t = 1.5 gives 0.8.
Color Color::LerpUnclamped(Color from, Color to, float t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

std::uint8_t ChannelToByte(float channel) {
  if (!(channel > 0.0f)) return 0;  // also NaN
  if (channel >= 1.0f) return 255;
  // Just values strictly between 0 and 1 get here, so the result fits a byte. Halves round up: 0.5
  // * 255 = 127.5 becomes 128.
  return static_cast<std::uint8_t>(std::lround(channel * 255.0f));
}

Color32 ToColor32(Color color) {
  return {ChannelToByte(color.r), ChannelToByte(color.g), ChannelToByte(color.b), ChannelToByte(color.a)};
}

// ChannelToByte undoes this exactly, so a byte survives the trip to float and back.
Color ToColor(Color32 color) {
  return {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f};
}

bool ParseHtmlColor(std::string_view text, Color& out) {
  if (text.empty()) return false;
  if (text[0] != '#') {
    // The whole text must equal a table name, case included; "Red" is not found.
    for (const NamedColor& named : kNamedColors) {
      if (named.name == text) {
        // The casts keep the low byte of each shift: orange, 0xFFA500, gives 0xFF, then 0xA5 out
        // of 0xFFA5, then 0x00.
        out = ToColor(Color32{static_cast<std::uint8_t>(named.rgb >> 16), static_cast<std::uint8_t>(named.rgb >> 8),
                              static_cast<std::uint8_t>(named.rgb), 255});
        return true;
      }
    }
    return false;
  }
  std::string_view digits = text.substr(1);
  const std::size_t count = digits.size();
  if (count != 3 && count != 4 && count != 6 && count != 8) return false;
  std::array<int, 8> values{};
  // All digits are checked before `out` is written, which is what keeps it untouched on failure.
  for (std::size_t i = 0; i < count; ++i) {
    values[i] = HexValue(digits[i]);
    if (values[i] < 0) return false;
  }
  // Alpha starts opaque and is overwritten only when the text has a fourth channel.
  std::array<std::uint8_t, 4> bytes{0, 0, 0, 255};
  const bool shortForm = count <= 4;
  const std::size_t channels = shortForm ? count : count / 2;
  for (std::size_t c = 0; c < channels; ++c) {
    // Multiplying by 17 doubles the digit: 8 becomes 136, the same as 8 * 16 + 8 for "88". So
    // "#F80" and "#FF8800" both give 255, 136, 0.
    int byte = shortForm ? values[c] * 17 : values[2 * c] * 16 + values[2 * c + 1];
    bytes[c] = static_cast<std::uint8_t>(byte);
  }
  out = ToColor(Color32{bytes[0], bytes[1], bytes[2], bytes[3]});
  return true;
}

std::string ToHtmlRGB(Color color) {
  Color32 c = ToColor32(color);
  std::string out = "#";
  AppendByte(out, c.r);
  AppendByte(out, c.g);
  AppendByte(out, c.b);
  return out;
}

std::string ToHtmlRGBA(Color color) {
  std::string out = ToHtmlRGB(color);
  AppendByte(out, ChannelToByte(color.a));
  return out;
}

}  // namespace sk
