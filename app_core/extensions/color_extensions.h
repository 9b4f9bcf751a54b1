// Colour conveniences: alpha replaced in place or on a copy, and the six-digit hexadecimal text form
// (RRGGBB, upper case, no prefix, alpha not written) with its reader, which takes "#" or "0x" prefixes and
// an optional alpha pair.
#pragma once

#include "engine/core/color.h"

#include <string>
#include <string_view>

namespace sk::ColorExtensions {

void SetAlpha(Color& color, float alpha);
Color GetWithAlpha(Color color, float alpha);
// Channels clamped to 0..1 first, then as the 8-bit form.
std::string ToHex(Color color);
std::string ToHex(Color32 color);
// Every "0x" and then every "#" is removed; the first six characters are RRGGBB (either letter case) and,
// when exactly eight remain, the last two are the alpha, else alpha is 255. Throws std::out_of_range when
// fewer than six characters remain and std::invalid_argument when a pair is not hexadecimal.
Color32 ToColor(std::string_view text);

}  // namespace sk::ColorExtensions
