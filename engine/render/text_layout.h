// Text laid out as glyph quads: lines broken at '\n' and, when asked, wrapped to a width (between words, or
// between characters for a word wider than the width), the font size as the em size in pixels,
// the text's box placed inside a rectangle by an alignment point ((0, 0) bottom-left to (1, 1) top-right;
// each line aligned on its own across). A text wider or taller than its rectangle overflows it around the
// alignment point. Pixels here are the caller's, y up. Bytes that are not UTF-8 read as U+FFFD.
#pragma once

#include "engine/render/glyph_atlas.h"
#include "engine/ui/ui_rect.h"

#include <string>
#include <string_view>
#include <vector>

namespace sk {

std::u32string DecodeUtf8(std::string_view text);

struct GlyphQuad {
  ScreenRect rect;   // pixels, y up
  Vec2 uvMin{0.0f};  // atlas coordinates of rect.min (bottom-left); t runs down from the atlas's top row
  Vec2 uvMax{0.0f};  // and of rect.max (top-right)
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  ScreenRect box;              // the lines' box: widest line across, ascent of the first to descent of the last
  float pixelsPerTexel = 0.0f;  // drawn pixels per atlas pixel (for turning atlas distances into pixels)
};

// Width of the widest line and height of the box, in pixels; `wrapPx` > 0 wraps the lines to that width.
Vec2 MeasureText(GlyphAtlas& atlas, std::string_view text, float fontPx, float wrapPx = 0.0f);

// The font size at which the text fits inside `box` (pixels): `fontPx` when it fits there, else the size that
// just fits, but not below `minPx` (nor above `fontPx`). Sizes that are not positive numbers give `fontPx`.
// `wrap`: the lines are wrapped to the box's width at each size tried.
float FitFontPx(GlyphAtlas& atlas, std::string_view text, float fontPx, float minPx, Vec2 box, bool wrap = false);

// `snap` rounds each line's pen start to whole pixels, so text drawn unscaled lands on the pixel grid;
// `wrap` wraps the lines to the rectangle's width.
TextLayout LayoutText(GlyphAtlas& atlas, std::string_view text, float fontPx, const ScreenRect& rect,
                      Vec2 alignment, bool snap = true, bool wrap = false);

}  // namespace sk
