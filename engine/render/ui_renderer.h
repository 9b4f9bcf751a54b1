// The interface pass: every active canvas of the engine's scenes drawn over the frame, scaled for the
// screen as each canvas asks (see ui_draw_list.h for what is drawn and in which order). The layout is made
// for the engine's input screen, so what a tap hits is what is seen; the picture is stretched onto the
// drawable when the two differ. Draws with blending on and depth off, and puts those switches back.
#pragma once

#include "engine/render/glyph_atlas.h"
#include "engine/render/ui_draw_list.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sk {

class Engine;
class GlProgram;
class GlTexture;
class Texture;

class UiRenderer {
 public:
  UiRenderer();
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Needs a current GL context: loads assets/shaders/ui.* and the interface font. False, with one error line
  // (also kept in Error()), when either is missing; Draw then does nothing.
  bool Init(const std::filesystem::path& assetsRoot);
  const std::string& Error() const { return error_; }

  void Draw(Engine& engine, int widthPx, int heightPx);

  // The last frame's quads and the draw calls they took.
  const UiDrawList& LastDrawList() const { return list_; }
  int DrawCalls() const { return drawCalls_; }
  GlyphAtlas* Atlas() const { return atlas_.get(); }

 private:
  GlTexture& TextureFor(const std::shared_ptr<Texture>& texture);

  std::string error_;
  std::unique_ptr<GlyphAtlas> atlas_;
  std::unique_ptr<GlProgram> program_;
  std::unique_ptr<GlTexture> glyphs_;
  std::uint64_t glyphsRevision_ = 0;
  std::unique_ptr<GlTexture> white_;
  struct CachedTexture {
    std::weak_ptr<Texture> source;
    std::unique_ptr<GlTexture> gpu;
  };
  std::vector<CachedTexture> textures_;
  unsigned vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
  UiDrawList list_;
  int drawCalls_ = 0;
};

}  // namespace sk
