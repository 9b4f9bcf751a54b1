/*
 * Keeps the scale callers ask for apart from the one the engine runs at, so a request made during
 * a pause takes effect at the unpause.
 */
#include "app_core/time/time_manager.h"

#include "engine/core/engine.h"
#include "engine/core/persistent_singleton.h"
#include "engine/core/time.h"

namespace sk {
SK_REGISTER_COMPONENT(TimeManager)

ITimeManager* TimeManager::Instance() { return PersistentSingleton<TimeManager>::Get(); }

void TimeManager::OnCreate() {
  if (!PersistentSingleton<TimeManager>::Claim(*this)) return;
  _lastTimeScale = Time::TimeScale();
  _isPaused = _lastTimeScale == 0.f;
}

float TimeManager::GetTimescale() const { return Time::TimeScale(); }

void TimeManager::SetTimescale(float value) {
  // While paused, SetTimescale(0.5) leaves the engine at 0 and only stores 0.5, which
  // SetIsPaused(false) then writes.
  if (!_isPaused) Time::SetTimeScale(value);
  _lastTimeScale = value;
  OnTimescaleChangedEvent.Invoke(value);
}

void TimeManager::SetIsPaused(bool paused) {
  _isPaused = paused;
  Time::SetTimeScale(paused ? 0.f : _lastTimeScale);
  OnPauseEvent.Invoke(paused);
}

}  // namespace sk
