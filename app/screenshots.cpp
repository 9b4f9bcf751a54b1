/*
 * Draws the frames asked for offscreen and saves them as PNGs, walking the time-sorted requests
 * with one index. The context and renderer are made when the first request falls due; if that
 * fails, the remaining requests are dropped and it is not tried again.
 */
#include "app/screenshots.h"

#include "engine/core/engine.h"
#include "engine/platform/offscreen_gl_context.h"
#include "engine/render/png_writer.h"
#include "engine/render/scene_renderer.h"
#include "engine/serial/assets.h"

#include <algorithm>

namespace sk {

Screenshots::Screenshots(std::vector<ScreenshotRequest> requests, int width, int height)
    : requests_(std::move(requests)), width_(width), height_(height) {
  // Stable, so requests for the same time keep their given order.
  std::stable_sort(requests_.begin(), requests_.end(),
                   [](const ScreenshotRequest& a, const ScreenshotRequest& b) { return a.time < b.time; });
}

Screenshots::~Screenshots() {
  // The renderer's GL objects go while their context is still current.
  if (context_) context_->MakeCurrent();
  renderer_.reset();
  context_.reset();
}

bool Screenshots::Open(std::string& error) {
  context_ = OffscreenGlContext::Open(width_, height_, error);
  if (!context_) {
    error = "--screenshot: no offscreen drawing: " + error;
    return false;
  }
  renderer_ = std::make_unique<SceneRenderer>();
  if (!renderer_->Init(Assets::Root())) {
    error = "--screenshot: " + renderer_->LastError();
    return false;
  }
  return true;
}

bool Screenshots::AfterFrame(Engine& engine, double now, std::string& error) {
  // The 1e-9 absorbs clock rounding: at 0.9999999999 a request for 1.0 is due.
  if (failed_ || !Pending() || requests_[next_].time > now + 1e-9) return true;
  if (!context_ && !Open(error)) {
    failed_ = true;
    // Ends Pending() and leaves Unreached() empty.
    next_ = requests_.size();
    return false;
  }
  context_->MakeCurrent();
  renderer_->Draw(engine, width_, height_);
  const std::vector<std::uint8_t> pixels = context_->ReadPixelsRgba();
  bool ok = true;
  // One drawing serves every request due; a failed write does not stop the others, and `error`
  // keeps the last failure.
  while (Pending() && requests_[next_].time <= now + 1e-9) {
    std::string writeError;
    if (WritePng(requests_[next_].path, width_, height_, pixels, writeError)) {
      ++saved_;
    } else {
      error = "--screenshot: " + writeError;
      ok = false;
    }
    ++next_;
  }
  return ok;
}

std::vector<ScreenshotRequest> Screenshots::Unreached() const {
  return {requests_.begin() + static_cast<std::ptrdiff_t>(std::min(next_, requests_.size())), requests_.end()};
}

}  // namespace sk
