// A font's glyphs as signed distance fields in one single-channel atlas, each made the first time it is
// asked for. One atlas serves every text size and scale: a texel holds the distance to the glyph's edge,
// so the edge (and an outline a few pixels outside it) stays sharp when the quad is drawn larger or smaller
// than the size it was made at. Sizes here are atlas pixels at the bake size; y goes up from the baseline.
// Nothing here touches the GPU: Pixels() and Revision() tell an uploader what to send and when.
#pragma once

#include "engine/core/math.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace sk {

class GlyphAtlas {
 public:
  struct Options {
    float bakeEmPx = 56.0f;  // the em size glyphs are made at
    int padding = 8;         // atlas pixels of distance around each glyph (also the reach of an outline)
    int size = 1024;         // the atlas is size x size texels
  };

  struct Glyph {
    float advance = 0.0f;
    // The quad around the glyph and its padding, relative to the pen on the baseline.
    Vec2 min{0.0f}, max{0.0f};
    // Its texels: the atlas rectangle, x right and y down from the top-left texel.
    int x = 0, y = 0, w = 0, h = 0;
    bool visible = false;  // false for spaces, and for glyphs that no longer fit in the atlas
  };

  // The texel value on a glyph's edge, and how many value steps one atlas pixel of distance is.
  static constexpr std::uint8_t kOnEdge = 128;
  float ValuePerPixel() const { return 128.0f / static_cast<float>(options_.padding); }
  // Distance in atlas pixels (positive inside the glyph) that a texel value stands for.
  float DistanceOf(std::uint8_t value) const { return (static_cast<float>(value) - kOnEdge) / ValuePerPixel(); }

  // Null with `error` naming the file when it cannot be read or is not a font.
  static std::unique_ptr<GlyphAtlas> FromFile(const std::filesystem::path& file, std::string& error);
  static std::unique_ptr<GlyphAtlas> FromFile(const std::filesystem::path& file, const Options& options,
                                              std::string& error);
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // A code point the font lacks gets the font's missing-glyph box.
  const Glyph& Get(char32_t codepoint);
  bool HasGlyph(char32_t codepoint) const;
  float Kerning(char32_t left, char32_t right) const;
  float Ascent() const { return ascent_; }
  float Descent() const { return descent_; }  // below the baseline: negative
  float LineGap() const { return lineGap_; }
  float BakeEmPx() const { return options_.bakeEmPx; }
  const Options& GetOptions() const { return options_; }

  int Size() const { return options_.size; }
  std::span<const std::uint8_t> Pixels() const { return pixels_; }
  std::uint8_t Texel(int x, int y) const;
  // Bumped whenever a glyph is added.
  std::uint64_t Revision() const { return revision_; }
  const std::string& Name() const { return name_; }

 private:
  struct Font;
  GlyphAtlas(std::unique_ptr<Font> font, const Options& options, std::string name);
  Glyph Bake(char32_t codepoint);
  bool Place(int w, int h, int& x, int& y);

  std::unique_ptr<Font> font_;
  Options options_;
  std::string name_;
  float scale_ = 1.0f;  // font units to atlas pixels
  float ascent_ = 0.0f, descent_ = 0.0f, lineGap_ = 0.0f;
  std::vector<std::uint8_t> pixels_;
  std::unordered_map<char32_t, Glyph> glyphs_;
  // Shelf packing: rows of glyphs, filled left to right, each row as tall as its tallest glyph.
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  bool warnedFull_ = false;
  std::uint64_t revision_ = 1;
};

}  // namespace sk
