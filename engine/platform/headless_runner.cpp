#include "engine/platform/headless_runner.h"

namespace sk {

void HeadlessRunner::RunFrame() {
  // Counting frames instead of adding 1/60 keeps the clock exact over long runs.
  double frameEnd = static_cast<double>(frames_ + 1) * kFrameTime;
  if (script_) script_->Feed(frameEnd + 1e-9, engine_.GetInput());
  engine_.Frame(kFrameTime);
  ++frames_;
}

void HeadlessRunner::RunFrames(uint64_t count) {
  for (uint64_t i = 0; i < count; ++i) RunFrame();
}

void HeadlessRunner::RunUntilTime(double seconds) {
  while (Now() + 1e-9 < seconds) RunFrame();
}

bool HeadlessRunner::RunUntil(const std::function<bool()>& condition, uint64_t maxFrames) {
  for (uint64_t i = 0; i < maxFrames; ++i) {
    RunFrame();
    if (condition()) return true;
  }
  return false;
}

}  // namespace sk
