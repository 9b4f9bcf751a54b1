/*
 * Owns a GL 2D texture and keeps it in step with pixels held in main memory. The factories all end
 * in FromPixels, which creates the id and has Allocate define storage, filters and wrapping;
 * Update then replaces a rectangle within that storage. Sync compares revision numbers to choose
 * between doing nothing, updating in place and allocating again under the same id.
 */
#include "engine/render/gl_texture.h"

#include "engine/fx/texture.h"

namespace sk {

std::unique_ptr<GlTexture> GlTexture::FromPixels(int width, int height, const std::uint8_t* pixels,
                                                 GlPixelFormat format, GlTextureOptions options) {
  std::unique_ptr<GlTexture> t(new GlTexture());
  t->format_ = format;
  t->options_ = options;
  glGenTextures(1, &t->id_);
  t->Allocate(std::max(width, 1), std::max(height, 1), pixels);
  return t;
}

std::unique_ptr<GlTexture> GlTexture::FromTexture(const Texture& texture, GlTextureOptions options) {
  auto t = FromPixels(texture.Width(), texture.Height(), texture.Pixels().data(), GlPixelFormat::Rgba8, options);
  // Recording the revision lets the first Sync skip an upload if the image has not changed since.
  t->revision_ = texture.Revision();
  return t;
}

std::unique_ptr<GlTexture> GlTexture::FromPng(const std::filesystem::path& path, std::string& error,
                                              GlTextureOptions options) {
  auto image = Texture::LoadPng(path.string(), error);
  if (!image) return nullptr;
  return FromTexture(*image, options);
}

GlTexture::~GlTexture() {
  if (id_) glDeleteTextures(1, &id_);
}

void GlTexture::Allocate(int width, int height, const std::uint8_t* pixels) {
  width_ = width;
  height_ = height;
  glBindTexture(GL_TEXTURE_2D, id_);
  // Rows are tightly packed. Under GL's default alignment of 4, a single-channel row 3 pixels wide
  // would be read as 4 bytes, skewing each following row.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (format_ == GlPixelFormat::Rgba8) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  }
  const GLint mag = options_.linear ? GL_LINEAR : GL_NEAREST;
  GLint min = mag;
  if (options_.mipmaps) min = options_.linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  const GLint wrap = options_.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // With null pixels there is nothing to reduce yet; Update builds the smaller levels once data
  // arrives.
  if (options_.mipmaps && pixels) glGenerateMipmap(GL_TEXTURE_2D);
}

void GlTexture::Update(int x, int y, int width, int height, const std::uint8_t* pixels) {
  glBindTexture(GL_TEXTURE_2D, id_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const GLenum format = format_ == GlPixelFormat::Rgba8 ? GL_RGBA : GL_RED;
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, format, GL_UNSIGNED_BYTE, pixels);
  if (options_.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
}

void GlTexture::Sync(const Texture& texture) {
  if (texture.Revision() == revision_) return;
  revision_ = texture.Revision();
  if (texture.Width() != width_ || texture.Height() != height_ || format_ != GlPixelFormat::Rgba8) {
    // Set before Allocate, which picks the GL format from this field.
    format_ = GlPixelFormat::Rgba8;
    Allocate(texture.Width(), texture.Height(), texture.Pixels().data());
  } else {
    Update(0, 0, width_, height_, texture.Pixels().data());
  }
}

void GlTexture::Bind(int unit) const {
  // The unit stays active afterwards, so a later Allocate or Update binds its own texture there,
  // replacing this one.
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, id_);
}

}  // namespace sk
