/*
 * Answers static clock calls from the state of whichever engine is current at the moment of the
 * call. The state holds times as doubles, and the accessors narrow them to float except for the
 * Exact ones, which keep the fine steps a float loses as the total grows.
 */
#include "engine/core/time.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace sk {

TimeState& Time::State() {
  // With no engine in use, setters change this one static copy and later reads see it, instead of
  // failing.
  static TimeState fallback;
  Engine* e = Engine::CurrentOrNull();
  return e ? e->GetTime() : fallback;
}
float Time::DeltaTime() { return static_cast<float>(State().deltaTime); }
float Time::UnscaledDeltaTime() { return static_cast<float>(State().unscaledDeltaTime); }
float Time::GameTime() { return static_cast<float>(State().gameTime); }
double Time::GameTimeExact() { return State().gameTime; }
float Time::UnscaledTime() { return static_cast<float>(State().unscaledTime); }
float Time::RealTime() { return static_cast<float>(State().realTime); }
double Time::RealTimeExact() { return State().realTime; }
uint64_t Time::FrameCount() { return State().frameCount; }
float Time::TimeScale() { return static_cast<float>(State().timeScale); }
// A NaN fails the comparison as well and so becomes 0.
void Time::SetTimeScale(float s) { State().timeScale = s > 0 ? s : 0; }
float Time::PhysicsStep() { return static_cast<float>(State().physicsStep); }
void Time::SetPhysicsStep(float s) {
  if (s > 0) State().physicsStep = s;
  else Log::Error("physics step must be positive, got {}", s);
}
int Time::TargetFrameRate() { return State().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }
bool Time::InPhysicsStep() { return State().inPhysicsStep; }

}  // namespace sk
