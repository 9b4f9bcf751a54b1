/*
 * Builds one sheet image on the CPU: the grid is sized from the first image and filled with the
 * band colour, then each image is box-averaged into its cell and its caption rasterised into the
 * strip below. Pixels reach the sheet through one clipped, opaque write, so drawing that runs over
 * the sheet's edge is dropped. Cells are placed in input order, left to right and then down.
 */
#include "tests/e2e/contact_sheet.h"

#include "engine/render/text_layout.h"

#include <algorithm>
#include <cmath>

namespace sk::test {
namespace {

constexpr std::uint8_t kBand[3] = {32, 40, 48};

void Put(Sheet& s, int x, int y, const std::uint8_t* rgb) {
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
  std::uint8_t* p = &s.rgba[(static_cast<std::size_t>(y) * s.width + x) * 4];
  p[0] = rgb[0];
  p[1] = rgb[1];
  p[2] = rgb[2];
  p[3] = 255;
}

// The caption centred in the band whose top row is `top`; quads are in pixels with y up from the band's
// bottom, so rows flip on the way into the image.
void Caption(Sheet& s, GlyphAtlas& font, const std::string& text, int left, int top, int width, int height) {
  // As large as the band allows, smaller where a long caption would run past the cell.
  float fontPx = static_cast<float>(height) * 0.6f;
  const float wide = MeasureText(font, text, fontPx).x;
  // Scales by the measured overshoot to leave 6 pixels spare: in a 106 px cell, a caption
  // measuring 200 px at 12 px type drops to 6 px.
  if (wide > width - 6) fontPx *= (width - 6) / wide;
  const ScreenRect band{{0.0f, 0.0f}, {static_cast<float>(width), static_cast<float>(height)}};
  const TextLayout layout = LayoutText(font, text, fontPx, band, {0.5f, 0.5f});
  const int size = font.Size();
  const std::uint8_t ink[3] = {255, 255, 255}, rim[3] = {10, 12, 16};
  for (const GlyphQuad& q : layout.quads) {
    for (int y = static_cast<int>(std::floor(q.rect.min.y)); y < static_cast<int>(std::ceil(q.rect.max.y)); ++y)
      for (int x = static_cast<int>(std::floor(q.rect.min.x)); x < static_cast<int>(std::ceil(q.rect.max.x)); ++x) {
        // Sampled at the pixel's centre. Rounding the quad outwards can put an edge centre just
        // outside it, making u or v slightly negative or above 1, hence the clamps to the atlas
        // below.
        const float u = (x + 0.5f - q.rect.min.x) / q.rect.Size().x, v = (y + 0.5f - q.rect.min.y) / q.rect.Size().y;
        const float tu = q.uvMin.x + (q.uvMax.x - q.uvMin.x) * u, tv = q.uvMin.y + (q.uvMax.y - q.uvMin.y) * v;
        const int tx = std::clamp(static_cast<int>(tu * size), 0, size - 1);
        const int ty = std::clamp(static_cast<int>(tv * size), 0, size - 1);
        // Distance to the glyph's edge in drawn pixels: inside is ink, a thin ring outside is the rim.
        const float d = font.DistanceOf(font.Texel(tx, ty)) * layout.pixelsPerTexel;
        // Band row 0 is the bottom one: with height 20, y = 0 lands on row top + 19.
        if (d >= 0.0f) Put(s, left + x, top + (height - 1 - y), ink);
        else if (d > -1.6f) Put(s, left + x, top + (height - 1 - y), rim);
      }
  }
}

}  // namespace

Sheet ContactSheet(const std::vector<SheetImage>& images, int columns, int shrink, int captionPx, GlyphAtlas& font) {
  Sheet s;
  if (images.empty() || columns < 1 || shrink < 1) return s;
  // Integer division drops leftover edge pixels: 1085 wide at shrink 4 gives 271, leaving the last
  // column unread.
  const int cellW = images.front().width / shrink, cellH = images.front().height / shrink;
  // Rounds up so a partial last row gets its space: 7 images in 3 columns need 3 rows.
  const int rows = (static_cast<int>(images.size()) + columns - 1) / columns;
  s.width = cellW * columns;
  s.height = (cellH + captionPx) * rows;
  s.rgba.assign(static_cast<std::size_t>(s.width) * s.height * 4, 255);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) Put(s, x, y, kBand);
  for (std::size_t i = 0; i < images.size(); ++i) {
    const SheetImage& image = images[i];
    const int left = static_cast<int>(i % columns) * cellW, top = static_cast<int>(i / columns) * (cellH + captionPx);
    for (int y = 0; y < cellH; ++y)
      for (int x = 0; x < cellW; ++x) {
        int sum[3] = {0, 0, 0}, n = 0;
        for (int dy = 0; dy < shrink; ++dy)
          for (int dx = 0; dx < shrink; ++dx) {
            const int sx = x * shrink + dx, sy = y * shrink + dy;
            // An image smaller than the first averages just the samples it has; a larger one is
            // cropped at the right and bottom.
            if (sx >= image.width || sy >= image.height) continue;
            const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(sy) * image.width + sx) * 4];
            for (int c = 0; c < 3; ++c) sum[c] += p[c];
            ++n;
          }
        // No source pixel here, so the band colour stays and the division by zero is avoided.
        if (n == 0) continue;
        const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(sum[0] / n), static_cast<std::uint8_t>(sum[1] / n),
                                     static_cast<std::uint8_t>(sum[2] / n)};
        Put(s, left + x, top + y, rgb);
      }
    Caption(s, font, image.caption, left, top + cellH, cellW, captionPx);
  }
  return s;
}

}  // namespace sk::test
