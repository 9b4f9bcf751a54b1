/*
 * Writes colours as hexadecimal text and reads them back. The writer for float colours converts to
 * the 8-bit form and hands over to the other; the reader strips prefixes from its own copy of the
 * text, checks the length, then decodes pair by pair.
 */
#include "app_core/extensions/color_extensions.h"

#include <fmt/format.h>

#include <stdexcept>

namespace sk::ColorExtensions {
namespace {

void RemoveAll(std::string& s, std::string_view what) {
  // Searching again from the erase position catches a match that directly follows: "##FF" becomes
  // "FF".
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads s[at] and s[at + 1] unchecked, so the caller must make sure both exist. "7F" gives 7 * 16
// + 15 = 127.
std::uint8_t HexByte(const std::string& s, size_t at, std::string_view original) {
  int hi = HexDigit(s[at]), lo = HexDigit(s[at + 1]);
  if (hi < 0 || lo < 0)
    throw std::invalid_argument(fmt::format("colour text '{}': '{}' is not a hexadecimal byte", original,
                                            s.substr(at, 2)));
  return static_cast<std::uint8_t>(hi * 16 + lo);
}

}  // namespace

void SetAlpha(Color& color, float alpha) { color.a = alpha; }

Color GetWithAlpha(Color color, float alpha) {
  color.a = alpha;
  return color;
}

std::string ToHex(Color color) { return ToHex(ToColor32(color)); }

std::string ToHex(Color32 c) { return fmt::format("{:02X}{:02X}{:02X}", c.r, c.g, c.b); }

Color32 ToColor(std::string_view text) {
  std::string s(text);
  RemoveAll(s, "0x");
  RemoveAll(s, "#");
  if (s.size() < 6)
    throw std::out_of_range(fmt::format("colour text '{}': fewer than six hexadecimal digits", text));
  Color32 c{HexByte(s, 0, text), HexByte(s, 2, text), HexByte(s, 4, text), 255};
  // "#FF800040" arrives here as "FF800040" and gives 255, 128, 0 with alpha 64.
  if (s.size() == 8) c.a = HexByte(s, 6, text);
  return c;
}

}  // namespace sk::ColorExtensions
