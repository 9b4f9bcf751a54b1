/*
 * Turns UTF-8 text into placed glyph quads. Text is decoded to code points, split into lines and
 * measured in the atlas's own baked pixels, and only then scaled by the wanted size over the baked
 * size. Measuring, fitting and layout share that splitting and the same box height, so a size that
 * FitFontPx picks breaks into the same lines when LayoutText wraps at the same width.
 */
#include "engine/render/text_layout.h"

#include <algorithm>
#include <cmath>

namespace sk {

std::u32string DecodeUtf8(std::string_view text) {
  constexpr char32_t kReplacement = 0xFFFD;
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    } else if ((b0 & 0xE0) == 0xC0) {
      extra = 1;
      cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2;
      cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3;
      cp = b0 & 0x07;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < extra; ++k, ++j) {
      // The sequence is cut short by the end of the text or by a byte that is no continuation; j
      // stays at that place.
      if (j >= n || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes 3 * 64 + 41 = 233.
      cp = (cp << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are not characters.
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(kReplacement);
      // A whole but invalid sequence is skipped as one. After a broken one, reading resumes at the
      // byte that broke it: E2 41 gives the replacement and then 'A'.
      i = ok ? j : std::max(j, i + 1);
      continue;
    }
    out.push_back(cp);
    i = j;
  }
  return out;
}

namespace {

struct Line {
  std::u32string_view chars;
  float width = 0.0f;  // in atlas pixels
};

float WidthOf(GlyphAtlas& atlas, std::u32string_view chars) {
  float width = 0.0f;
  for (size_t k = 0; k < chars.size(); ++k) {
    width += atlas.Get(chars[k]).advance;
    if (k + 1 < chars.size()) width += atlas.Kerning(chars[k], chars[k + 1]);
  }
  return width;
}

// Lines at each '\n'; with a width (atlas pixels, > 0) a line wider than it also breaks at its last space
// that keeps it inside, or between characters when a word alone is wider. The spaces a line breaks at are
// not drawn, so they may hang past the width.
std::vector<Line> SplitLines(GlyphAtlas& atlas, const std::u32string& chars, float wrap = 0.0f) {
  const std::u32string_view all(chars);
  std::vector<Line> lines;
  auto add = [&](size_t from, size_t to) {
    const std::u32string_view line = all.substr(from, to - from);
    lines.push_back({line, WidthOf(atlas, line)});
  };
  size_t start = 0;
  // Going one past the end closes the last line. Empty text therefore gives one empty line, and a
  // '\n' at the end gives an empty line after it.
  for (size_t i = 0; i <= chars.size(); ++i) {
    if (i < chars.size() && chars[i] != U'\n') continue;
    size_t from = start;
    if (wrap > 0.0f) {
      float width = 0.0f;
      bool ink = false;                     // the line has more than spaces so far
      size_t space = std::u32string::npos;  // the last space after some of the line's ink
      for (size_t k = from; k < i; ++k) {
        const char32_t c = chars[k];
        const float grown = width + atlas.Get(c).advance + (k > from ? atlas.Kerning(chars[k - 1], c) : 0.0f);
        if (c == U' ') {
          if (ink) space = k;
          width = grown;
          continue;
        }
        // A line's first visible character is taken even if it is too wide, so each line makes
        // progress and the loop ends.
        if (grown <= wrap || !ink) {
          width = grown;
          ink = true;
          continue;
        }
        // With each advance 1, no kerning and a width of 4, "ab cd" overflows at d: the line ends
        // at the space as "ab", and the next starts again from c.
        size_t end = space != std::u32string::npos ? space : k;
        while (end > from && chars[end - 1] == U' ') --end;
        add(from, end);
        from = space != std::u32string::npos ? space : k;
        while (from < i && chars[from] == U' ') ++from;
        space = std::u32string::npos;
        width = 0.0f;
        ink = false;
        k = from - 1;  // the loop's step comes back to `from`
      }
    }
    add(from, i);
    start = i + 1;
  }
  return lines;
}

float BoxHeight(const GlyphAtlas& atlas, size_t lineCount) {
  const float lineHeight = atlas.Ascent() - atlas.Descent() + atlas.LineGap();
  return (atlas.Ascent() - atlas.Descent()) + static_cast<float>(lineCount - 1) * lineHeight;
}

}  // namespace

Vec2 MeasureText(GlyphAtlas& atlas, std::string_view text, float fontPx, float wrapPx) {
  const std::u32string chars = DecodeUtf8(text);
  const float s = fontPx / atlas.BakeEmPx();
  const auto lines = SplitLines(atlas, chars, wrapPx > 0.0f && s > 0.0f ? wrapPx / s : 0.0f);
  float widest = 0.0f;
  for (const Line& l : lines) widest = std::max(widest, l.width);
  return Vec2(widest, BoxHeight(atlas, lines.size())) * s;
}

float FitFontPx(GlyphAtlas& atlas, std::string_view text, float fontPx, float minPx, Vec2 box, bool wrap) {
  if (!(fontPx > 0.0f) || !std::isfinite(fontPx)) return fontPx;
  const float floor = std::isfinite(minPx) ? std::min(minPx, fontPx) : fontPx;
  if (wrap && box.x > 0.0f) {
    // The breaks move with the size, so the size is searched for: the largest that fits, to a hundredth of
    // a pixel.
    auto fits = [&](float px) {
      const Vec2 size = MeasureText(atlas, text, px, box.x);
      return size.x <= box.x && size.y <= box.y;
    };
    if (fits(fontPx)) return fontPx;
    float lo = std::max(floor, 0.0f), hi = fontPx;
    // When even the smallest size does not fit, it is returned anyway and the text overflows the
    // box.
    if (lo > 0.0f && !fits(lo)) return floor;
    // lo fits, or is 0, and hi does not; each step halves the gap and keeps that so.
    while (hi - lo > 0.01f) {
      const float mid = 0.5f * (lo + hi);
      (fits(mid) ? lo : hi) = mid;
    }
    return std::max(lo, floor);
  }
  const Vec2 size = MeasureText(atlas, text, fontPx);
  float k = 1.0f;
  // The layout grows in proportion to the size, so one measure gives the size that fits.
  if (size.x > box.x) k = std::min(k, box.x / size.x);
  if (size.y > box.y) k = std::min(k, box.y / size.y);
  if (!(k < 1.0f)) return fontPx;
  // A 20 px text 200 wide in a box of 150 shrinks by 0.75 to 15 px; with a minimum of 16 it stops
  // at 16.
  return std::max(fontPx * std::max(k, 0.0f), floor);
}

TextLayout LayoutText(GlyphAtlas& atlas, std::string_view text, float fontPx, const ScreenRect& rect,
                      Vec2 alignment, bool snap, bool wrap) {
  TextLayout out;
  if (!(fontPx > 0.0f) || !std::isfinite(fontPx)) return out;
  const std::u32string chars = DecodeUtf8(text);
  const float s = fontPx / atlas.BakeEmPx();
  const float wrapPx = wrap ? rect.Size().x : 0.0f;
  const auto lines = SplitLines(atlas, chars, wrapPx > 0.0f ? wrapPx / s : 0.0f);
  out.pixelsPerTexel = s;
  const float lineHeight = (atlas.Ascent() - atlas.Descent() + atlas.LineGap()) * s;
  const float boxHeight = BoxHeight(atlas, lines.size()) * s;
  float widest = 0.0f;
  for (const Line& l : lines) widest = std::max(widest, l.width * s);

  const Vec2 rectSize = rect.Size();
  // Heights grow upwards here: alignment 0 puts the text at the bottom, 1 at the top. A 20 px box
  // in a 100 px rect at 0.5 starts 40 above the bottom.
  const float boxBottom = rect.min.y + alignment.y * (rectSize.y - boxHeight);
  const float boxLeft = rect.min.x + alignment.x * (rectSize.x - widest);
  out.box = {{boxLeft, boxBottom}, {boxLeft + widest, boxBottom + boxHeight}};

  const float inv = 1.0f / static_cast<float>(atlas.Size());
  float baseline = boxBottom + boxHeight - atlas.Ascent() * s;
  for (const Line& line : lines) {
    // Each line is aligned by its own width, while out.box takes the widest.
    Vec2 pen(rect.min.x + alignment.x * (rectSize.x - line.width * s), baseline);
    // Snapping rounds the start of the line only; the advances after it keep their fractions.
    if (snap) pen = glm::round(pen);
    for (size_t k = 0; k < line.chars.size(); ++k) {
      const GlyphAtlas::Glyph& g = atlas.Get(line.chars[k]);
      if (g.visible) {
        GlyphQuad q;
        q.rect = {pen + g.min * s, pen + g.max * s};
        // The atlas counts y downwards and the layout upwards, so the quad's lower corner takes
        // the glyph's bottom edge, y + h.
        q.uvMin = Vec2(static_cast<float>(g.x), static_cast<float>(g.y + g.h)) * inv;
        q.uvMax = Vec2(static_cast<float>(g.x + g.w), static_cast<float>(g.y)) * inv;
        out.quads.push_back(q);
      }
      pen.x += g.advance * s;
      if (k + 1 < line.chars.size()) pen.x += atlas.Kerning(line.chars[k], line.chars[k + 1]) * s;
    }
    baseline -= lineHeight;
  }
  return out;
}

}  // namespace sk
