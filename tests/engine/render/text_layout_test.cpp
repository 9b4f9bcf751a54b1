// Text metrics and placement: UTF-8 decoding, widths from advances and kerning, sizes in proportion to the
// font size, the box placed by each of the nine alignments, lines aligned on their own, overflow around
// the alignment point, best fit to a box, wrapping to a width, and glyph quads that stay on their line and inside their atlas
// texels.
#include "engine/render/text_layout.h"
#include "tests/engine/render/ui_font_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace sk {
namespace {

TEST(Utf8Test, DecodesCharactersAndReplacesWhatIsNotUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string expected;
  };
  const std::vector<Case> cases = {
      {"ascii", "LEVEL 3", U"LEVEL 3"},
      {"two bytes", "caf\xC3\xA9", U"caf\u00E9"},
      {"three bytes", "\xE2\x82\xAC" "5", U"\u20AC5"},
      {"four bytes", "\xF0\x9F\x8C\x9E!", U"\U0001F31E!"},
      {"a sequence cut short keeps the next character", "a\xC3" "b", U"a\uFFFDb"},
      {"cut short at the end", "a\xE2\x82", U"a\uFFFD"},
      {"a lone continuation byte", "\x80x", U"\uFFFDx"},
      {"an overlong form", "\xC0\xAF", U"\uFFFD"},
      {"a surrogate", "\xED\xA0\x80", U"\uFFFD"},
      {"past the last code point", "\xF4\x90\x80\x80", U"\uFFFD"},
      {"an invalid lead byte", "\xFF" "a", U"\uFFFDa"},
      {"empty", "", U""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeUtf8(c.bytes), c.expected);
  }
}

TEST(TextLayoutTest, MeasuresFromAdvancesAndKerningInProportionToTheSize) {
  GlyphAtlas& atlas = test::SharedUiAtlas();
  const float em = atlas.BakeEmPx();
  const float pair = atlas.Get(U'A').advance + atlas.Kerning(U'A', U'V') + atlas.Get(U'V').advance;
  EXPECT_LT(atlas.Kerning(U'A', U'V'), 0.0f) << "the bold face tucks V under A";
  const float lineHeight = atlas.Ascent() - atlas.Descent() + atlas.LineGap();
  struct Case {
    const char* text;
    float fontPx;
    Vec2 expected;  // in atlas pixels at the bake size, scaled below
  };
  const std::vector<Case> cases = {
      {"AV", em, {pair, atlas.Ascent() - atlas.Descent()}},
      {"AV", 24.0f, {pair, atlas.Ascent() - atlas.Descent()}},
      {"AV", 96.0f, {pair, atlas.Ascent() - atlas.Descent()}},
      {"AV\nA", 48.0f, {pair, atlas.Ascent() - atlas.Descent() + lineHeight}},
      {"A\nAV\n", 48.0f, {pair, atlas.Ascent() - atlas.Descent() + 2 * lineHeight}},  // the empty last line counts
      {"", 48.0f, {0.0f, atlas.Ascent() - atlas.Descent()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " at " << c.fontPx);
    const Vec2 got = MeasureText(atlas, c.text, c.fontPx);
    EXPECT_NEAR(got.x, c.expected.x * c.fontPx / em, 1e-3f);
    EXPECT_NEAR(got.y, c.expected.y * c.fontPx / em, 1e-3f);
  }
  // Bold capitals at the em size: about 0.7 em wide, the line a little over an em tall.
  EXPECT_NEAR(MeasureText(atlas, "H", 100.0f).x, 84.0f, 10.0f);
  EXPECT_NEAR(MeasureText(atlas, "H", 100.0f).y, 116.0f, 6.0f);
}

TEST(TextLayoutTest, BestFitShrinksATextToItsBoxButNotBelowTheSmallestSize) {
  GlyphAtlas& atlas = test::SharedUiAtlas();
  const Vec2 at40 = MeasureText(atlas, "Not this time", 40.0f);
  struct Case {
    const char* name;
    const char* text;
    float fontPx, minPx;
    Vec2 box;
    float expected;  // 0: the size that just fits the box
  };
  const std::vector<Case> cases = {
      {"fits: kept", "Not this time", 40, 10, at40 + Vec2(1), 40},
      {"fits exactly: kept", "Not this time", 40, 10, at40, 40},
      {"too wide", "Not this time", 40, 10, {at40.x * 0.75f, 500}, 30},
      {"too tall", "Not this time", 40, 10, {1000, at40.y * 0.5f}, 20},
      {"two lines too tall", "Not\nthis time", 40, 10, {1000, at40.y}, 0},
      {"stops at the smallest size", "Not this time", 40, 35, {at40.x * 0.5f, 500}, 35},
      {"a smallest size above the size does not grow it", "Not this time", 40, 60, {10, 10}, 40},
      {"a bad size is left alone", "Not this time", -3, 10, {10, 10}, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float px = FitFontPx(atlas, c.text, c.fontPx, c.minPx, c.box);
    if (c.expected != 0) {
      EXPECT_NEAR(px, c.expected, 1e-3f);
    } else {
      const Vec2 m = MeasureText(atlas, c.text, px);
      EXPECT_LE(m.x, c.box.x + 1e-3f);
      EXPECT_NEAR(m.y, c.box.y, 1e-2f) << "the height that binds is filled";
    }
  }
}

// The lines of a wrapped text, counted from its box's height.
int LinesOf(GlyphAtlas& atlas, Vec2 size, float fontPx) {
  const float s = fontPx / atlas.BakeEmPx();
  const float lineHeight = atlas.Ascent() - atlas.Descent() + atlas.LineGap();
  return 1 + static_cast<int>(std::lround((size.y / s - (atlas.Ascent() - atlas.Descent())) / lineHeight));
}

TEST(TextLayoutTest, WrappingBreaksBetweenWordsToTheWidthAndCutsOnlyAWordWiderThanIt) {
  GlyphAtlas& atlas = test::SharedUiAtlas();
  const float px = 24.0f;
  auto width = [&](const char* text) { return MeasureText(atlas, text, px).x; };
  struct Case {
    const char* name;
    const char* text;
    float wrapPx;
    int lines;
    float widest;  // 0: at most the width
  };
  const std::vector<Case> cases = {
      {"fits: one line", "bad.json: no finish", width("bad.json: no finish"), 1, width("bad.json: no finish")},
      {"breaks at the last space that fits", "bad.json: no finish", width("bad.json: no") + 0.5f, 2,
       width("bad.json: no")},
      {"the spaces at a break are not drawn", "sea   sand", width("sand") + 1.0f, 2, width("sand")},
      {"a word wider than the width is cut", "levels/a_long_folder/bad.json", width("levels/a_l"), 0, 0},
      {"line breaks stay", "one\ntwo", 1000, 2, std::max(width("one"), width("two"))},
      {"no width: no wrapping", "bad.json: no finish", 0, 1, width("bad.json: no finish")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec2 size = MeasureText(atlas, c.text, px, c.wrapPx);
    const int lines = LinesOf(atlas, size, px);
    if (c.lines > 0) {
      EXPECT_EQ(lines, c.lines);
    } else {
      EXPECT_GE(lines, 3);
    }
    if (c.widest > 0) {
      EXPECT_NEAR(size.x, c.widest, 1e-3f);
    } else {
      EXPECT_LE(size.x, c.wrapPx + 1e-3f);
    }
    // Laid out in a rectangle that wide, the same lines: every glyph drawn, none past the rectangle.
    const ScreenRect rect{{0, 0}, {c.wrapPx > 0 ? c.wrapPx : 1000.0f, 500}};
    const TextLayout wrapped = LayoutText(atlas, c.text, px, rect, {0, 1}, false, c.wrapPx > 0);
    EXPECT_EQ(wrapped.quads.size(), LayoutText(atlas, c.text, px, rect, {0, 1}, false).quads.size());
    EXPECT_NEAR(wrapped.box.Size().y, size.y, 1e-3f);
    for (const GlyphQuad& q : wrapped.quads) EXPECT_LE(q.rect.min.x, rect.max.x);
  }
}

TEST(TextLayoutTest, BestFitOfAWrappedTextShrinksItUntilItsLinesFitTheHeight) {
  GlyphAtlas& atlas = test::SharedUiAtlas();
  const std::string text =
      "/home/me/levels/beach/01_my_beach.json: object 12 (Crab), field 'position': expected [x, y, z], got a list "
      "of 2 values";
  const Vec2 box{480, 90};
  const float px = FitFontPx(atlas, text, 24, 10, box, /*wrap=*/true);
  EXPECT_LT(px, 24.0f) << "at 24 px its lines are taller than the box";
  EXPECT_GT(px, 10.0f);
  const Vec2 fitted = MeasureText(atlas, text, px, box.x);
  EXPECT_LE(fitted.x, box.x);
  EXPECT_LE(fitted.y, box.y);
  EXPECT_GE(LinesOf(atlas, fitted, px), 3) << "wrapped, not shrunk onto one line";
  EXPECT_GT(MeasureText(atlas, text, px + 0.02f, box.x).y, box.y) << "the largest size that fits";
  // A short text keeps its size; a smallest size that still does not fit wins.
  EXPECT_EQ(FitFontPx(atlas, "bad.json: no finish", 24, 10, box, true), 24.0f);
  EXPECT_EQ(FitFontPx(atlas, text, 24, 22, {480, 40}, true), 22.0f);
}

TEST(TextLayoutTest, TheNineAlignmentsPlaceTheBoxInsideTheRectangle) {
  GlyphAtlas& atlas = test::SharedUiAtlas();
  const ScreenRect rect{{100, 200}, {500, 400}};
  const Vec2 size = MeasureText(atlas, "TAP", 40.0f);
  struct Case {
    Vec2 alignment;
    float left, bottom;
  };
  const float midX = 300 - size.x / 2, midY = 300 - size.y / 2;
  const std::vector<Case> cases = {
      {{0, 1}, 100, 400 - size.y},          {{0.5f, 1}, midX, 400 - size.y}, {{1, 1}, 500 - size.x, 400 - size.y},
      {{0, 0.5f}, 100, midY},               {{0.5f, 0.5f}, midX, midY},      {{1, 0.5f}, 500 - size.x, midY},
      {{0, 0}, 100, 200},                   {{0.5f, 0}, midX, 200},          {{1, 0}, 500 - size.x, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.alignment.x << "," << c.alignment.y);
    const TextLayout t = LayoutText(atlas, "TAP", 40.0f, rect, c.alignment, /*snap=*/false);
    EXPECT_NEAR(t.box.min.x, c.left, 1e-3f);
    EXPECT_NEAR(t.box.min.y, c.bottom, 1e-3f);
    EXPECT_NEAR(t.box.Size().x, size.x, 1e-3f);
    EXPECT_NEAR(t.box.Size().y, size.y, 1e-3f);
    ASSERT_EQ(t.quads.size(), 3u);
    // Each glyph's quad (ink plus padding) reaches past its ink by at most the padding, scaled.
    const float pad = atlas.GetOptions().padding * t.pixelsPerTexel;
    for (const GlyphQuad& q : t.quads) {
      EXPECT_GE(q.rect.min.x, t.box.min.x - pad - 1.0f);
      EXPECT_LE(q.rect.max.x, t.box.max.x + pad + 1.0f);
      EXPECT_GE(q.rect.min.y, t.box.min.y - pad);
      EXPECT_LE(q.rect.max.y, t.box.max.y + pad);
    }
    EXPECT_LT(t.quads[0].rect.max.x, t.quads[2].rect.max.x) << "left to right";
  }
}

TEST(TextLayoutTest, LinesAlignOnTheirOwnAndOverflowAroundTheAlignmentPoint) {
  GlyphAtlas& atlas = test::SharedUiAtlas();
  const float px = 32.0f;
  const float wide = MeasureText(atlas, "WWWW", px).x, narrow = MeasureText(atlas, "W", px).x;
  const ScreenRect rect{{0, 0}, {400, 300}};
  struct Case {
    const char* name;
    ScreenRect rect;
    Vec2 alignment;
    float firstLeft, secondLeft;  // pen start of each line
  };
  const std::vector<Case> cases = {
      {"left", rect, {0, 0.5f}, 0, 0},
      {"right", rect, {1, 0.5f}, 400 - narrow, 400 - wide},
      {"centre", rect, {0.5f, 0.5f}, 200 - narrow / 2, 200 - wide / 2},
      {"centred in a rectangle narrower than the text", {{190, 0}, {210, 300}}, {0.5f, 0.5f}, 200 - narrow / 2,
       200 - wide / 2},
      {"right of a rectangle narrower than the text", {{190, 0}, {210, 300}}, {1, 0.5f}, 210 - narrow, 210 - wide},
  };
  const float w = atlas.Get(U'W').min.x * px / atlas.BakeEmPx();  // the quad starts this far right of the pen
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextLayout t = LayoutText(atlas, "W\nWWWW", px, c.rect, c.alignment, false);
    ASSERT_EQ(t.quads.size(), 5u);
    EXPECT_NEAR(t.quads[0].rect.min.x - w, c.firstLeft, 1e-3f);
    EXPECT_NEAR(t.quads[1].rect.min.x - w, c.secondLeft, 1e-3f);
    // The second line sits one line height under the first.
    const float lineHeight = (atlas.Ascent() - atlas.Descent() + atlas.LineGap()) * px / atlas.BakeEmPx();
    EXPECT_NEAR(t.quads[0].rect.min.y - t.quads[1].rect.min.y, lineHeight, 1e-3f);
  }
}

TEST(TextLayoutTest, QuadsSampleTheirGlyphsTexelsAndSnapToWholePixels) {
  GlyphAtlas& atlas = test::SharedUiAtlas();
  const TextLayout t = LayoutText(atlas, "Hi", 30.0f, {{10.3f, 10.3f}, {200.7f, 80.1f}}, {0.5f, 0.5f}, true);
  ASSERT_EQ(t.quads.size(), 2u);
  const GlyphAtlas::Glyph& h = atlas.Get(U'H');
  const float n = static_cast<float>(atlas.Size());
  EXPECT_FLOAT_EQ(t.quads[0].uvMin.x, h.x / n);
  EXPECT_FLOAT_EQ(t.quads[0].uvMax.x, (h.x + h.w) / n);
  EXPECT_FLOAT_EQ(t.quads[0].uvMin.y, (h.y + h.h) / n) << "the quad's bottom samples the glyph's bottom row";
  EXPECT_FLOAT_EQ(t.quads[0].uvMax.y, h.y / n);
  // The pen starts on a whole pixel: the quad's corner is the glyph's offset from it.
  const float s = 30.0f / atlas.BakeEmPx();
  const Vec2 pen = t.quads[0].rect.min - h.min * s;
  EXPECT_NEAR(pen.x, std::round(pen.x), 1e-3f);
  EXPECT_NEAR(pen.y, std::round(pen.y), 1e-3f);
  EXPECT_FLOAT_EQ(t.pixelsPerTexel, s);
  // A size that is not a number or not positive lays out nothing.
  EXPECT_TRUE(LayoutText(atlas, "Hi", 0.0f, {{0, 0}, {10, 10}}, {0, 0}).quads.empty());
  EXPECT_TRUE(LayoutText(atlas, "Hi", std::nanf(""), {{0, 0}, {10, 10}}, {0, 0}).quads.empty());
}

}  // namespace
}  // namespace sk
