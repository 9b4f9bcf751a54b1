/*
 * Turns the canvases' object trees into vertices, indices and texture batches on the CPU.
 * BuildUiDrawList empties the output, sets the screen size and outline width, then lets one
 * Builder walk each canvas depth first, handing layout and alpha down. Images and glyphs both end
 * in Quad, which counts its indices into the last batch, so an image has to choose its texture
 * first. Drawing and measuring share DrawnFontPx, which keeps a text's reported box in step with
 * its drawn lines.
 */
#include "engine/render/ui_draw_list.h"

#include "engine/core/engine.h"
#include "engine/fx/texture.h"
#include "engine/input/input.h"
#include "engine/render/text_layout.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_group.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_raycast.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"

#include <algorithm>
#include <cmath>

namespace sk {

void UiDrawList::Clear() {
  vertices.clear();
  indices.clear();
  batches.clear();
}

float UiTextStyle::OutlinePx(Vec2 screen) const {
  // The tighter side decides: with the defaults, 1080 x 1920 gives k = 2 and a 4 px outline, while
  // 1080 x 960 gives k = 1 and 2 px.
  const float k = std::min(screen.x / referenceScreen.x, screen.y / referenceScreen.y);
  // A zero reference size can leave k infinite or NaN, which counts as 1.
  return std::max(1.0f, outlinePxAtReference * (std::isfinite(k) ? k : 1.0f));
}

namespace {

// Below this, a colour's alpha would not change a single 8-bit channel.
constexpr float kInvisibleAlpha = 1.0f / 512.0f;

class Builder {
 public:
  Builder(GlyphAtlas* atlas, UiDrawList& out, float outlinePx) : atlas_(atlas), out_(out), outlinePx_(outlinePx) {}

  void Walk(SceneObject& o, const UiLayout& layout, float alpha) {
    if (!o.ActiveSelf()) return;
    bool hasRect = false;
    // Alpha is settled before anything is drawn, so a group listed after an image on the same
    // object still fades it.
    for (auto& c : o.Components()) {
      if (!c->IsAlive()) continue;
      const TypeInfo* t = &c->Type();
      if (t == &TypeOf<UiRect>()) hasRect = true;
      else if (t == &TypeOf<UiGroup>() && static_cast<UiGroup*>(c.get())->IsEnabled())
        alpha *= static_cast<UiGroup*>(c.get())->GetAlpha();
    }
    // Written as a negation so that a NaN alpha stops here too.
    if (!(alpha > kInvisibleAlpha)) return;
    if (hasRect) {
      for (auto& c : o.Components()) {
        if (!c->IsAlive()) continue;
        const TypeInfo* t = &c->Type();
        if (t == &TypeOf<UiImage>()) {
          if (auto* image = static_cast<UiImage*>(c.get()); image->IsEnabled()) Image(*image, layout, alpha);
        } else if (t == &TypeOf<UiText>()) {
          if (auto* text = static_cast<UiText*>(c.get()); text->IsEnabled()) Text(*text, layout, alpha);
        }
      }
    }
    for (auto& child : o.Children()) Walk(*child, ChildUiLayout(layout, *child), alpha);
  }

 private:
  void Image(const UiImage& image, const UiLayout& layout, float alpha) {
    Color c = image.GetColor();
    c.a *= alpha;
    if (!(c.a > kInvisibleAlpha)) return;
    const ScreenRect part = image.FilledPartOf(layout.rect);
    if (!(part.Size().x > 0.0f) || !(part.Size().y > 0.0f)) return;
    // A zero scale flattens the quad to nothing; a negative one passes, so mirrored images are
    // drawn.
    if (!(layout.scale.x != 0.0f && layout.scale.y != 0.0f)) return;
    const ScreenRect uv = image.GetFilledUv();
    const std::shared_ptr<Texture>& texture = image.GetTexture().Shared();
    UseTexture(texture);
    // Texture rows are stored top row first, so t runs down while the fill's v runs up.
    Quad(layout, part, {uv.min.x, 1.0f - uv.min.y}, {uv.max.x, 1.0f - uv.max.y}, c,
         texture ? UiQuadKind::Image : UiQuadKind::Solid, 0.0f);
  }

  void Text(const UiText& text, const UiLayout& layout, float alpha) {
    if (!atlas_ || text.GetText().empty()) return;
    Color c = text.GetColor();
    c.a *= alpha;
    if (!(c.a > kInvisibleAlpha)) return;
    const float scale = std::min(std::abs(layout.scale.x), std::abs(layout.scale.y));
    if (!(scale > 0.0f)) return;
    // Snapping is asked for only at scale 1, because another scale would move the rounded pen
    // starts off the pixel grid again.
    const bool unscaled = layout.scale == Vec2(1.0f);
    const TextLayout laid = LayoutText(*atlas_, text.GetText(), DrawnFontPx(*atlas_, text, layout), layout.rect,
                                       text.GetAlignmentPoint(), unscaled, text.GetWrap());
    // The layout is in pixels before scaling, so 0.5 at scale 2 becomes 1 drawn pixel per texel.
    const float pixelsPerTexel = laid.pixelsPerTexel * scale;
    for (const GlyphQuad& q : laid.quads) Quad(layout, q.rect, q.uvMin, q.uvMax, c, UiQuadKind::Text, pixelsPerTexel);
  }

  // Image quads need their texture bound; solid and text quads go with any batch.
  void UseTexture(const std::shared_ptr<Texture>& texture) {
    if (out_.batches.empty()) out_.batches.push_back({texture, static_cast<std::uint32_t>(out_.indices.size()), 0});
    UiBatch& b = out_.batches.back();
    if (!texture || b.texture == texture) return;
    // A batch holding only solid and text quads adopts the first image texture that comes: solid,
    // text, image A, text, image B makes two batches, split before B.
    if (!b.texture) {
      b.texture = texture;
      return;
    }
    // Only the last batch is considered, since adding to an earlier one would break the draw
    // order; A, B, A takes three batches.
    out_.batches.push_back({texture, static_cast<std::uint32_t>(out_.indices.size()), 0});
  }

  void Quad(const UiLayout& layout, const ScreenRect& r, Vec2 uvMin, Vec2 uvMax, Color c, UiQuadKind kind,
            float pixelsPerTexel) {
    if (out_.batches.empty()) UseTexture(nullptr);
    const auto base = static_cast<std::uint32_t>(out_.vertices.size());
    // Corners and uvs start at bottom-left and go round in the same order, and both triangles
    // share the diagonal from 0 to 2.
    const Vec2 corners[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
    const Vec2 uvs[4] = {uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y}};
    for (int i = 0; i < 4; ++i) {
      UiVertex v;
      v.position = layout.ToScreen(corners[i]);
      v.uv = uvs[i];
      v.color = c;
      v.kind = static_cast<float>(kind);
      v.pixelsPerTexel = pixelsPerTexel;
      v.outlinePx = kind == UiQuadKind::Text ? outlinePx_ : 0.0f;
      out_.vertices.push_back(v);
    }
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) out_.indices.push_back(base + i);
    out_.batches.back().indexCount += 6;
  }

  GlyphAtlas* atlas_;
  UiDrawList& out_;
  float outlinePx_;
};

}  // namespace

float DrawnFontPx(GlyphAtlas& atlas, const UiText& text, const UiLayout& layout) {
  const float px = text.GetFontSize() * layout.unitsToPixels;
  if (!text.GetBestFit()) return px;
  return FitFontPx(atlas, text.GetText(), px, text.GetMinFontSize() * layout.unitsToPixels, layout.rect.Size(),
                   text.GetWrap());
}

ScreenRect DrawnTextBox(GlyphAtlas& atlas, const UiText& text) {
  const UiLayout layout = ResolveUiLayout(text.GetObject());
  // These arguments have to match those in Builder::Text, or the box would differ from what is
  // drawn.
  const TextLayout laid = LayoutText(atlas, text.GetText(), DrawnFontPx(atlas, text, layout), layout.rect,
                                     text.GetAlignmentPoint(), layout.scale == Vec2(1.0f), text.GetWrap());
  return layout.ScreenRectOf(laid.box);
}

void BuildUiDrawList(Engine& engine, GlyphAtlas* atlas, UiDrawList& out, const UiTextStyle& style) {
  out.Clear();
  out.screen = engine.GetInput().ScreenSize();
  out.outlineColor = style.outlineColor;
  Builder builder(atlas, out, style.OutlinePx(out.screen));
  for (Canvas* canvas : UiCanvasesInDrawOrder()) {
    SceneObject& root = canvas->GetObject();
    // The walk starts at the canvas, so the opacity of groups above it has to be brought in here.
    const float above = root.Parent() ? UiGroup::EffectiveAlpha(*root.Parent()) : 1.0f;
    builder.Walk(root, CanvasLayout(*canvas), above);
  }
}

}  // namespace sk
