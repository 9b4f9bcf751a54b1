/*
 * Uploads the interface's quads and draws them with one GL program. Init loads the font atlas and
 * shader and makes the textures and buffers; Draw rebuilds the quad list, brings the glyph and
 * image textures up to date, then issues a draw call per batch that has indices. program_ doubles
 * as the ready flag: it is null before Init and after a failed one, and Draw returns early without
 * it.
 */
#include "engine/render/ui_renderer.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/fx/texture.h"
#include "engine/render/gl.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_texture.h"
#include "engine/render/ui_font_file.h"

#include <algorithm>
#include <cstddef>

namespace sk {

UiRenderer::UiRenderer() = default;

// The context has to be current here too once Init has made the buffers.
UiRenderer::~UiRenderer() {
  // Only a renderer that made GL objects touches GL on the way out.
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
  if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
}

bool UiRenderer::Init(const std::filesystem::path& assetsRoot) {
  error_.clear();
  auto fail = [this](std::string why) {
    error_ = "interface renderer: " + std::move(why);
    Log::Error("{}", error_);
    program_.reset();
    return false;
  };
  std::string error;
  const auto font = FindUiFont(error);
  if (!font) return fail(error);
  atlas_ = GlyphAtlas::FromFile(*font, error);
  if (!atlas_) return fail(error);
  program_ = GlProgram::Load(assetsRoot / "shaders", "ui", error);
  if (!program_) return fail(error);

  const int size = atlas_->Size();
  glyphs_ = GlTexture::FromPixels(size, size, atlas_->Pixels().data(), GlPixelFormat::R8);
  glyphsRevision_ = atlas_->Revision();
  // Batches without an image texture bind this one pixel, so unit 0 has a texture for every draw.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  white_ = GlTexture::FromPixels(1, 1, white);

  // Made once, so a repeated Init keeps the same buffers.
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // The vertex array remembers its index buffer, so Draw rebinds only the array buffer, which it
    // does not remember.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(3);
    // Reads kind, pixelsPerTexel, outlinePx and unused as one vec4, so these four floats have to
    // stay adjacent and in this order.
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, kind)));
    glBindVertexArray(0);
  }
  return true;
}

GlTexture& UiRenderer::TextureFor(const std::shared_ptr<Texture>& texture) {
  for (auto& c : textures_)
    if (c.source.lock() == texture) {
      c.gpu->Sync(*texture);
      return *c.gpu;
    }
  // Each GlTexture has its own allocation, so references handed out earlier in the frame survive
  // this vector growing.
  textures_.push_back({texture, GlTexture::FromTexture(*texture)});
  return *textures_.back().gpu;
}

void UiRenderer::Draw(Engine& engine, int widthPx, int heightPx) {
  drawCalls_ = 0;
  if (!program_ || widthPx < 1 || heightPx < 1) return;
  BuildUiDrawList(engine, atlas_.get(), list_);
  // Textures whose images are gone are let go.
  std::erase_if(textures_, [](const CachedTexture& c) { return c.source.expired(); });
  if (list_.indices.empty()) return;

  // Compared after the list is built, so atlas changes made while laying out text reach the GPU
  // before its quads are drawn.
  if (atlas_->Revision() != glyphsRevision_) {
    glyphs_->Update(0, 0, atlas_->Size(), atlas_->Size(), atlas_->Pixels().data());
    glyphsRevision_ = atlas_->Revision();
  }

  const GLboolean depth = glIsEnabled(GL_DEPTH_TEST), cull = glIsEnabled(GL_CULL_FACE), blend = glIsEnabled(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  // Mirrored scales reverse a quad's winding, and culling could drop it.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Takes the shader's output as already multiplied by its alpha.
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, widthPx, heightPx);

  // Image textures are made or refreshed first: uploading binds a texture on the active unit, which must not
  // be the glyphs' unit once that is set up.
  std::vector<const GlTexture*> batchTextures;
  batchTextures.reserve(list_.batches.size());
  for (const UiBatch& b : list_.batches) batchTextures.push_back(b.texture ? &TextureFor(b.texture) : white_.get());

  program_->Use();
  // The layout's screen, not the drawable: a 540 x 960 layout in a 1080 x 1920 viewport is drawn
  // at twice the size.
  program_->Set("uScreen", list_.screen);
  program_->Set("uImage", 0);
  program_->Set("uGlyphs", 1);
  program_->Set("uValuePerTexel", atlas_->ValuePerPixel());
  const Color o = list_.outlineColor;
  program_->Set("uOutlineColor", glm::vec4(o.r, o.g, o.b, o.a));
  glyphs_->Bind(1);

  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list_.vertices.size() * sizeof(UiVertex)),
               list_.vertices.data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list_.indices.size() * sizeof(std::uint32_t)),
               list_.indices.data(), GL_STREAM_DRAW);
  for (std::size_t i = 0; i < list_.batches.size(); ++i) {
    const UiBatch& b = list_.batches[i];
    if (b.indexCount == 0) continue;
    batchTextures[i]->Bind(0);
    // The offset is in bytes: firstIndex 12 starts at byte 48.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::size_t>(b.firstIndex) * sizeof(std::uint32_t)));
    ++drawCalls_;
  }
  glBindVertexArray(0);

  if (depth) glEnable(GL_DEPTH_TEST);
  if (cull) glEnable(GL_CULL_FACE);
  if (!blend) glDisable(GL_BLEND);
}

}  // namespace sk
