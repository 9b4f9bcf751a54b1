// A texture on the GPU: RGBA8 (or one-channel, for glyph coverage) pixels uploaded from memory, from an
// engine Texture or from a PNG file. Row 0 of the image is at t = 0, so a quad whose top has v = 0 shows the
// image upright. A texture made from an engine Texture re-uploads only when that texture's revision moved.
#pragma once

#include "engine/render/gl.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace sk {

class Texture;

struct GlTextureOptions {
  bool linear = true;      // bilinear filtering; false for crisp pixels
  bool repeat = false;     // wrap around; false clamps to the edge
  bool mipmaps = false;    // build mipmaps (and use them when minifying)
};

enum class GlPixelFormat { Rgba8, R8 };

class GlTexture {
 public:
  // `pixels` holds width * height * (4 or 1) bytes, top row first; null leaves the storage undefined.
  static std::unique_ptr<GlTexture> FromPixels(int width, int height, const std::uint8_t* pixels,
                                               GlPixelFormat format = GlPixelFormat::Rgba8,
                                               GlTextureOptions options = {});
  static std::unique_ptr<GlTexture> FromTexture(const Texture& texture, GlTextureOptions options = {});
  // Null with `error` naming the file when it cannot be read or decoded.
  static std::unique_ptr<GlTexture> FromPng(const std::filesystem::path& path, std::string& error,
                                            GlTextureOptions options = {});
  ~GlTexture();
  GlTexture(const GlTexture&) = delete;
  GlTexture& operator=(const GlTexture&) = delete;

  // Replaces a rectangle of the pixels (same format as made with), top row first.
  void Update(int x, int y, int width, int height, const std::uint8_t* pixels);
  // Uploads `texture` again if it changed since the last upload from it; a new size reallocates.
  void Sync(const Texture& texture);

  void Bind(int unit) const;
  GLuint Id() const { return id_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  GlPixelFormat Format() const { return format_; }

 private:
  GlTexture() = default;
  void Allocate(int width, int height, const std::uint8_t* pixels);

  GLuint id_ = 0;
  int width_ = 0;
  int height_ = 0;
  GlPixelFormat format_ = GlPixelFormat::Rgba8;
  GlTextureOptions options_;
  std::uint64_t revision_ = 0;
};

}  // namespace sk
