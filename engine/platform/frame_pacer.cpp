#include "engine/platform/frame_pacer.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace sk {

double FramePacer::BeginFrame(double now) {
  if (!started_) {
    started_ = true;
    last_ = deadline_ = now;
    return kFrameTime;
  }
  const double delta = std::max(now - last_, 0.0);
  last_ = std::max(last_, now);
  // Watched in windows of frames, each judged by how many of its frames came too soon for a sync of up to
  // 240 Hz: a few slow frames (the start-up loads scenes) must not hide a sync that does not block.
  if (vsync_ && !limiting_) {
    if (delta < 0.25 * kFrameTime) ++probeShort_;
    if (++probeFrames_ == kSyncProbeFrames) {
      if (2 * probeShort_ > kSyncProbeFrames) {
        limiting_ = true;
        deadline_ = now;
      }
      probeFrames_ = probeShort_ = 0;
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

void FramePacer::Sleep(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace sk
