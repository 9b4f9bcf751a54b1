/*
 * Drives the engine from a recording, which supplies each frame's input, time step and absence.
 */
#include "app/replay_frames.h"

#include "app_core/time/time_manager.h"

namespace sk {

double ReplayFrames::NextFrameEnd() const {
  const auto& frames = replay_->Recording().frames;
  const uint64_t next = engine_.GetTime().frameCount;
  // Past the last recorded frame the step is 0.
  return Now() + (next < frames.size() ? frames[next].step : 0.0);
}

bool ReplayFrames::RunFrame() {
  double step = 0;
  if (!replay_->Next(engine_.GetInput(), step, away_)) return false;
  awayPause_.Update(away_, TimeManager::Instance());
  engine_.Frame(step);
  return true;
}

}  // namespace sk
