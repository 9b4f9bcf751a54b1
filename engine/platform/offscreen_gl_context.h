// A GL ES 3.0 context with no display at all: EGL on Mesa's surfaceless platform, drawing into a framebuffer
// object of a fixed size. Headless screenshots and the render tests use it. Opening fails with one line saying
// why (no EGL, no surfaceless platform, no ES 3 context), so a caller can report it or a test can skip.
#pragma once

#include "engine/platform/gl_context.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sk {

class OffscreenGlContext final : public GlContext {
 public:
  // Null with `error` set when the context cannot be had; sizes below 1 are refused.
  static std::unique_ptr<OffscreenGlContext> Open(int width, int height, std::string& error);
  ~OffscreenGlContext() override;
  OffscreenGlContext(const OffscreenGlContext&) = delete;
  OffscreenGlContext& operator=(const OffscreenGlContext&) = delete;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool MakeCurrent() override;
  void Present() override {}

  // The framebuffer's pixels, RGBA8, top row first (as PNG stores them; GL reads bottom-up).
  std::vector<std::uint8_t> ReadPixelsRgba();
  // The GL renderer string ("llvmpipe ..."), for reports.
  std::string RendererName() const;
  // Times this process tried to open a context (EGL touched), whether or not it worked: a run that draws
  // nothing must not touch GL at all.
  static int OpenedCount();

 private:
  OffscreenGlContext() = default;
  bool CreateFramebuffer(std::string& error);

  int width_ = 0;
  int height_ = 0;
  void* display_ = nullptr;
  void* context_ = nullptr;
  unsigned framebuffer_ = 0;
  unsigned colour_ = 0;
  unsigned depth_ = 0;
};

}  // namespace sk
