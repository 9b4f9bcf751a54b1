// The interface of the engine's scenes as one stream of quads for the GPU, built without touching it: every
// active canvas in draw order (as the pointer sees them), each tree in hierarchy order (an object's images
// and texts in component order, then its children), so what is drawn last is what a tap hits first.
// Only elements with a rectangle draw; buttons and tap areas are invisible unless an image on them shows.
// Images show the part their fill amount keeps; group opacities multiply down the tree (an invisible
// subtree costs nothing); texts are glyph quads from the atlas with a dark outline, shrunk to fit their
// rectangle when they ask for best fit. Quads that need the same image texture share a batch, so a canvas
// costs one draw call per change of image texture.
#pragma once

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/render/glyph_atlas.h"
#include "engine/ui/ui_rect.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sk {

class Engine;
class Texture;

enum class UiQuadKind : std::uint8_t { Solid = 0, Image = 1, Text = 2 };

struct UiVertex {
  Vec2 position{0.0f};  // screen pixels, origin bottom-left
  Vec2 uv{0.0f};        // images: texture coordinates with t down from the top row; text: atlas coordinates
  Color color;          // straight (not premultiplied) alpha, group opacity applied
  float kind = 0.0f;    // a UiQuadKind
  float pixelsPerTexel = 0.0f;  // text: drawn pixels per atlas pixel
  float outlinePx = 0.0f;       // text: the outline's width in drawn pixels
  float unused = 0.0f;
};

struct UiBatch {
  std::shared_ptr<Texture> texture;  // the image texture its Image quads sample; null when it has none
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

struct UiDrawList {
  Vec2 screen{0.0f};  // the screen the layout was made for, in pixels
  std::vector<UiVertex> vertices;
  std::vector<std::uint32_t> indices;  // six per quad
  std::vector<UiBatch> batches;
  Color outlineColor;

  void Clear();
  std::size_t QuadCount() const { return vertices.size() / 4; }
};

// The look of text drawn over the game: white by default (the text's own colour), a dark outline of 2 px on
// the 540 x 960 portrait screen, scaled with the screen.
struct UiTextStyle {
  Color outlineColor{0.06f, 0.08f, 0.13f, 0.9f};
  float outlinePxAtReference = 2.0f;
  Vec2 referenceScreen{540.0f, 960.0f};

  float OutlinePx(Vec2 screen) const;
};

class UiText;
struct UiLayout;

// The size in pixels a text is drawn at in a layout: its font size in pixels, or with best fit the size that
// fits its rectangle (before scale, so a pulsing scale does not fight the fit).
float DrawnFontPx(GlyphAtlas& atlas, const UiText& text, const UiLayout& layout);
// Where a text's lines land on the screen as drawn (pixels, y up): best fit and every scale applied.
ScreenRect DrawnTextBox(GlyphAtlas& atlas, const UiText& text);

// `atlas` may be null: texts are then left out.
void BuildUiDrawList(Engine& engine, GlyphAtlas* atlas, UiDrawList& out, const UiTextStyle& style = {});

}  // namespace sk
