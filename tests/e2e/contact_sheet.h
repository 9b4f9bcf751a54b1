// One picture of many: shots scaled down and tiled in rows, each with its caption in a dark band below it,
// written by the shots run so a person sees every shot at a glance. Captions are drawn from the interface
// font's distance-field atlas on the CPU (white ink with a dark rim), so no GL context is needed.
#pragma once

#include "engine/render/glyph_atlas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sk::test {

struct SheetImage {
  std::string caption;
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // top row first
};

struct Sheet {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// Every image is shrunk by `shrink` (a box filter) into a cell of the first image's size; the band under each
// cell is `captionPx` high.
Sheet ContactSheet(const std::vector<SheetImage>& images, int columns, int shrink, int captionPx, GlyphAtlas& font);

}  // namespace sk::test
