/*
 * Draws a font's characters as distance-field bitmaps and packs them into one square byte array as
 * they are asked for. FromFile reads and checks the font, and the constructor derives the scale
 * that turns font units into atlas pixels for the later metrics. Get is the path that fills the
 * atlas: an unknown character goes to Bake, which has stb make the bitmap, asks Place for a free
 * rectangle and copies the rows in. Results are cached for the atlas's lifetime, drawable or not,
 * so a packed glyph keeps its rectangle.
 */
#include "engine/render/glyph_atlas.h"

#include "engine/core/log.h"

#include <algorithm>
#include <fstream>
#include <iterator>

// The implementation is private to this file; the warnings are about stb's code, not ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace sk {

// `info` keeps a pointer into `bytes`, so the bytes must stay unchanged and live as long as it
// does.
struct GlyphAtlas::Font {
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};
};

std::unique_ptr<GlyphAtlas> GlyphAtlas::FromFile(const std::filesystem::path& file, std::string& error) {
  return FromFile(file, Options{}, error);
}

std::unique_ptr<GlyphAtlas> GlyphAtlas::FromFile(const std::filesystem::path& file, const Options& options,
                                                 std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot be read";
    return nullptr;
  }
  auto font = std::make_unique<Font>();
  font->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // stb_truetype trusts the offsets it reads; a file too short for its own table directory is refused first.
  const int offset = font->bytes.size() >= 12 ? stbtt_GetFontOffsetForIndex(font->bytes.data(), 0) : -1;
  if (offset < 0 || !stbtt_InitFont(&font->info, font->bytes.data(), offset)) {
    error = file.string() + ": not a TrueType font";
    return nullptr;
  }
  // The negated comparison also refuses NaN. Padding of at least 1 keeps ValuePerPixel from
  // dividing by zero.
  if (!(options.bakeEmPx >= 4.0f) || options.padding < 1 || options.padding > 64 || options.size < 16) {
    error = file.string() + ": glyph atlas options out of range";
    return nullptr;
  }
  return std::unique_ptr<GlyphAtlas>(new GlyphAtlas(std::move(font), options, file.filename().string()));
}

GlyphAtlas::GlyphAtlas(std::unique_ptr<Font> font, const Options& options, std::string name)
    : font_(std::move(font)), options_(options), name_(std::move(name)) {
  // With 2048 units per em and a 56 pixel bake size the scale is 56 / 2048, so an advance of 1024
  // units becomes 28 pixels.
  scale_ = stbtt_ScaleForMappingEmToPixels(&font_->info, options_.bakeEmPx);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font_->info, &ascent, &descent, &gap);
  ascent_ = static_cast<float>(ascent) * scale_;
  descent_ = static_cast<float>(descent) * scale_;
  lineGap_ = static_cast<float>(gap) * scale_;
  pixels_.assign(static_cast<size_t>(options_.size) * static_cast<size_t>(options_.size), 0);
  // A one-texel gap keeps neighbours from bleeding into each other under linear filtering.
  shelfX_ = shelfY_ = 1;
}

GlyphAtlas::~GlyphAtlas() = default;

bool GlyphAtlas::HasGlyph(char32_t codepoint) const {
  return stbtt_FindGlyphIndex(&font_->info, static_cast<int>(codepoint)) != 0;
}

float GlyphAtlas::Kerning(char32_t left, char32_t right) const {
  return static_cast<float>(stbtt_GetCodepointKernAdvance(&font_->info, static_cast<int>(left),
                                                          static_cast<int>(right))) *
         scale_;
}

std::uint8_t GlyphAtlas::Texel(int x, int y) const {
  if (x < 0 || y < 0 || x >= options_.size || y >= options_.size) return 0;
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(options_.size) + static_cast<size_t>(x)];
}

// The reference survives later calls, since unordered_map does not move its elements when it
// grows.
const GlyphAtlas::Glyph& GlyphAtlas::Get(char32_t codepoint) {
  auto it = glyphs_.find(codepoint);
  if (it == glyphs_.end()) it = glyphs_.emplace(codepoint, Bake(codepoint)).first;
  return it->second;
}

// Writes x and y only on success. In a 1024 atlas, 40 x 50 bitmaps land at x = 1, 42, 83 and so
// on; once shelfX_ passes 983 the next one starts a shelf at y = 52.
bool GlyphAtlas::Place(int w, int h, int& x, int& y) {
  const int size = options_.size;
  if (w + 2 > size || h + 2 > size) return false;
  if (shelfX_ + w + 1 > size) {  // next shelf
    shelfY_ += shelfHeight_ + 1;
    shelfX_ = 1;
    shelfHeight_ = 0;
  }
  // A failure leaves the shelf where it is, so a shorter bitmap may still fit later.
  if (shelfY_ + h + 1 > size) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  shelfHeight_ = std::max(shelfHeight_, h);
  return true;
}

GlyphAtlas::Glyph GlyphAtlas::Bake(char32_t codepoint) {
  Glyph g;
  const int index = stbtt_FindGlyphIndex(&font_->info, static_cast<int>(codepoint));  // 0: the missing glyph
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&font_->info, index, &advance, &bearing);
  g.advance = static_cast<float>(advance) * scale_;

  int w = 0, h = 0, xoff = 0, yoff = 0;
  // The bitmap includes the padding. With padding 8 a pixel of distance is 16 steps: 4 pixels
  // inside gives 192, and 8 pixels outside reaches 0, the value of empty atlas texels.
  unsigned char* sdf = stbtt_GetGlyphSDF(&font_->info, scale_, index, options_.padding, kOnEdge, ValuePerPixel(),
                                         &w, &h, &xoff, &yoff);
  if (!sdf) return g;  // nothing to draw: a space
  int x = 0, y = 0;
  if (Place(w, h, x, y)) {
    for (int row = 0; row < h; ++row)
      std::copy_n(sdf + static_cast<size_t>(row) * static_cast<size_t>(w), w,
                  pixels_.begin() + static_cast<std::ptrdiff_t>((y + row) * options_.size + x));
    g.x = x;
    g.y = y;
    g.w = w;
    g.h = h;
    // stb's offsets run down from the baseline to the bitmap's top row.
    g.min = {static_cast<float>(xoff), static_cast<float>(-yoff - h)};
    // With yoff = -40 and h = 50 the quad runs from y = -10 to y = 40 around the baseline.
    g.max = {static_cast<float>(xoff + w), static_cast<float>(-yoff)};
    g.visible = true;
    // Raised after the copy, and not for spaces or glyphs without room, which change no texels.
    ++revision_;
  } else if (!warnedFull_) {
    warnedFull_ = true;
    Log::Warning("{}: the glyph atlas of {} x {} texels is full; further new characters are not drawn", name_,
                 options_.size, options_.size);
  }
  stbtt_FreeSDF(sdf, nullptr);
  return g;
}

}  // namespace sk
