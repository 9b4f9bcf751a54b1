// Glyphs become distance fields in the atlas: inside reads above the edge value, outside below it, each glyph
// in texels of its own; spaces take room on the line but none in the atlas; a full atlas warns once and
// keeps what it holds; files that are not fonts are refused with their name.
#include "engine/core/log.h"
#include "engine/render/glyph_atlas.h"
#include "tests/engine/render/ui_font_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace sk {
namespace {

namespace fs = std::filesystem;

TEST(GlyphAtlasTest, AGlyphIsADistanceFieldInsideItsOwnTexels) {
  GlyphAtlas& atlas = test::SharedUiAtlas();
  const GlyphAtlas::Glyph& bar = atlas.Get(U'I');  // a plain upright bar: its middle is ink
  ASSERT_TRUE(bar.visible);
  const int pad = atlas.GetOptions().padding;
  EXPECT_GT(atlas.Texel(bar.x + bar.w / 2, bar.y + bar.h / 2), GlyphAtlas::kOnEdge);
  // The padding around the ink is outside it, the far corner at least the padding's distance away.
  EXPECT_LT(atlas.Texel(bar.x, bar.y), GlyphAtlas::kOnEdge);
  EXPECT_LT(atlas.Texel(bar.x + bar.w - 1, bar.y + bar.h - 1), GlyphAtlas::kOnEdge);
  EXPECT_NEAR(atlas.DistanceOf(0), -static_cast<float>(pad), 1e-4f);
  EXPECT_NEAR(atlas.DistanceOf(GlyphAtlas::kOnEdge), 0.0f, 1e-6f);
  // The quad stands on the baseline: an upright capital from at most the padding below it to about cap height.
  EXPECT_NEAR(bar.min.y, -pad, 1.5f);
  EXPECT_GT(bar.max.y, 0.6f * atlas.BakeEmPx());
  EXPECT_LT(bar.max.y, atlas.Ascent() + pad + 1.0f);
  EXPECT_EQ(bar.max.x - bar.min.x, static_cast<float>(bar.w));
  EXPECT_EQ(bar.max.y - bar.min.y, static_cast<float>(bar.h));
  EXPECT_GT(bar.advance, 0.0f);
}

TEST(GlyphAtlasTest, GlyphsAreMadeOnceAndNeverOverlap) {
  GlyphAtlas& atlas = test::SharedUiAtlas();
  const std::u32string chars = U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!?.,:%éüß€";
  for (char32_t c : chars) atlas.Get(c);
  const std::uint64_t revision = atlas.Revision();
  std::vector<GlyphAtlas::Glyph> glyphs;
  for (char32_t c : chars) glyphs.push_back(atlas.Get(c));
  EXPECT_EQ(atlas.Revision(), revision) << "asking again made nothing new";
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const auto& a = glyphs[i];
    ASSERT_TRUE(a.visible) << static_cast<uint32_t>(chars[i]);
    EXPECT_GE(a.x, 0);
    EXPECT_GE(a.y, 0);
    EXPECT_LE(a.x + a.w, atlas.Size());
    EXPECT_LE(a.y + a.h, atlas.Size());
    for (size_t j = i + 1; j < glyphs.size(); ++j) {
      const auto& b = glyphs[j];
      const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
      EXPECT_TRUE(apart) << static_cast<uint32_t>(chars[i]) << " and " << static_cast<uint32_t>(chars[j]);
    }
  }
}

TEST(GlyphAtlasTest, SpacesAndMissingCharacters) {
  GlyphAtlas& atlas = test::SharedUiAtlas();
  const auto space = atlas.Get(U' ');
  EXPECT_FALSE(space.visible);
  EXPECT_GT(space.advance, 0.0f);
  EXPECT_LT(space.advance, atlas.Get(U'M').advance);
  // A private-use code point is in no font: it draws the font's missing-glyph box rather than nothing.
  EXPECT_FALSE(atlas.HasGlyph(0xE123));
  EXPECT_TRUE(atlas.HasGlyph(U'A'));
  const auto missing = atlas.Get(0xE123);
  EXPECT_TRUE(missing.visible);
  EXPECT_GT(missing.advance, 0.0f);
}

TEST(GlyphAtlasTest, AFullAtlasWarnsOnceAndKeepsWhatItHolds) {
  GlyphAtlas::Options small;
  small.size = 64;  // room for a handful of glyphs
  std::string error;
  auto atlas = GlyphAtlas::FromFile(test::UiFontPath(), small, error);
  ASSERT_NE(atlas, nullptr) << error;
  LogCapture log;
  const auto first = atlas->Get(U'A');
  ASSERT_TRUE(first.visible);
  int shown = 0;
  for (char32_t c = U'B'; c <= U'Z'; ++c) shown += atlas->Get(c).visible ? 1 : 0;
  EXPECT_LT(shown, 25);
  EXPECT_FALSE(atlas->Get(U'W').visible);
  EXPECT_GT(atlas->Get(U'W').advance, 0.0f) << "a glyph left out still moves the pen";
  const auto again = atlas->Get(U'A');
  EXPECT_TRUE(again.visible);
  EXPECT_EQ(again.x, first.x);
  int warnings = 0;
  for (const auto& l : log.Lines()) warnings += l.level == LogLevel::Warning ? 1 : 0;
  EXPECT_EQ(warnings, 1);
}

TEST(GlyphAtlasTest, FilesThatAreNotFontsAreRefusedByName) {
  const fs::path dir = fs::temp_directory_path() / ("sunkiss_glyph_atlas_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file
    const char* why;
  };
  const std::vector<Case> cases = {
      {"missing.ttf", "", "cannot be read"},
      {"one_byte.ttf", " ", "not a TrueType font"},
      {"text.ttf", "this is not a font at all, only words", "not a TrueType font"},
      {"short.ttf", std::string("\0\1\0\0", 4), "not a TrueType font"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / c.name;
    fs::remove(file);
    if (!c.bytes.empty()) std::ofstream(file, std::ios::binary) << c.bytes;
    std::string error;
    EXPECT_EQ(GlyphAtlas::FromFile(file, error), nullptr);
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sk
