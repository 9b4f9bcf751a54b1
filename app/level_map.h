// `sunkiss --levels FILE --map OUT.png`: each level's course drawn from above into one PNG, offscreen, for
// docs and reviews. A level is a strip of sand 24 m wide (her left at the top, the start line at the left),
// 8 pixels a metre, with the distance from the start line marked every 10 m and written every 20 m; every
// object is a shape and a colour by its kind: outfit pieces green discs with their point's letter, shade its
// zone in light blue, sunscreen orange and drinks cyan squares, crabs red diamonds on their patrol, gulls
// purple diamonds with dots along their lap, the finish a black bar across the beach, scenery small grey
// discs. Several levels (a folder, or the built-in ones) are stacked in play order.
//
// The layout (PlanLevelMap) needs no GL, so tests know where each object was put; the drawing goes through
// the engine's interface renderer on an offscreen context.
#pragma once

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/serial/assets.h"
#include "engine/serial/prefab.h"

#include <ostream>
#include <string>
#include <vector>

namespace sk {

struct Options;

struct MapShape {
  enum class Form { Rect, Disc, Diamond };
  Form form = Form::Rect;
  Vec2 centre{0.0f};  // pixels from the top-left corner of the picture
  Vec2 size{0.0f};
  Color color;
  std::string kind;  // the object's kind for objects ("OutfitItem", "Crab", ...), empty for the beach's parts
};

struct MapText {
  Vec2 centre{0.0f};  // or, from the left, the middle of its left edge
  std::string text;
  float size = 14.0f;
  bool fromLeft = false;
};

struct LevelStrip {
  std::string name;
  float z0 = 0;      // the z at the strip's left edge
  float top = 0;     // pixel row of the beach's x = -12 edge
  float left = 0;    // pixel column of z0
};

struct LevelMap {
  static constexpr float kPixelsPerMetre = 8.0f;
  static constexpr float kHalfWidth = 12.0f;  // the low walls at x ±12
  int width = 0, height = 0;
  std::vector<LevelStrip> strips;
  std::vector<MapShape> shapes;  // in drawing order
  std::vector<MapText> texts;
  // Where a point (x, z) of the level drawn as strip `level` lies, in pixels from the top-left corner.
  Vec2 PixelOf(size_t level, float x, float z) const;
};

// The colour a kind of object is drawn in.
Color MapColorOf(const std::string& kind);

LevelMap PlanLevelMap(const std::vector<Asset<Prefab>>& levels);
// Draws the map offscreen and writes it; false with the reason (no offscreen GL, a file not written).
bool DrawLevelMap(const LevelMap& map, const std::string& path, std::string& error);

// The whole of `--map`: the levels given (or the built-in ones) drawn to o.map; the exit status.
int RunLevelMap(const Options& o, std::vector<Asset<Prefab>> levels, std::ostream& out, std::ostream& err);

}  // namespace sk
