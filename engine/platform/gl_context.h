// The OpenGL ES 3.0 context a frame is drawn into: a window or an offscreen framebuffer. The renderer draws
// into whichever is current and never asks which kind it is.
#pragma once

namespace sk {

class GlContext {
 public:
  virtual ~GlContext() = default;
  // The drawable's size in pixels (a high-DPI window's pixels, not its points).
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Makes the context current on the calling thread and binds its default drawable; false if that fails.
  virtual bool MakeCurrent() = 0;
  // Shows the frame drawn: swaps a window's buffers; does nothing offscreen.
  virtual void Present() = 0;
};

}  // namespace sk
