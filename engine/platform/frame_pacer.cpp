#include "engine/platform/frame_pacer.h"

#include <algorithm>

namespace sk {

double FramePacer::BeginFrame(double now) {
  if (!started_) {
    started_ = true;
    last_ = probeStart_ = deadline_ = now;
    return kFrameTime;
  }
  const double delta = std::max(now - last_, 0.0);
  last_ = std::max(last_, now);
  if (vsync_ && !limiting_ && probeFrames_ < kSyncProbeFrames && ++probeFrames_ == kSyncProbeFrames) {
    // A sync that paces at any rate up to 240 Hz leaves frames at least this far apart on average.
    if ((now - probeStart_) / kSyncProbeFrames < 0.25 * kFrameTime) {
      limiting_ = true;
      deadline_ = now;
    }
  }
  return delta;
}

double FramePacer::WaitAfter(double now) {
  if (!limiting_) return 0;
  deadline_ += kFrameTime;
  // A frame that ran late starts the next period at once, rather than hurrying several frames to catch up.
  if (deadline_ < now) deadline_ = now;
  return deadline_ - now;
}

}  // namespace sk
