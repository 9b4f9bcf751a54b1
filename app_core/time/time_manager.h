// The framework's owner of the engine's time scale. The scale a caller asks for is kept apart from pausing:
// pausing sets the engine's scale to 0, unpausing restores the last requested scale; both are announced on
// every write, also when nothing changes.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace sk {

class ITimeManager {
 public:
  virtual ~ITimeManager() = default;
  virtual float LastTimeScale() const = 0;
  virtual float GetTimescale() const = 0;
  virtual void SetTimescale(float value) = 0;
  virtual bool IsPaused() const = 0;
  virtual void SetIsPaused(bool paused) = 0;
  Event<bool> OnPauseEvent;
  Event<float> OnTimescaleChangedEvent;
};

class TimeManager : public Behaviour, public ITimeManager {
  SK_COMPONENT(TimeManager)
 public:
  // The live manager, or null.
  static ITimeManager* Instance();

  float LastTimeScale() const override { return _lastTimeScale; }
  float GetTimescale() const override;
  void SetTimescale(float value) override;
  bool IsPaused() const override { return _isPaused; }
  void SetIsPaused(bool paused) override;

  void OnCreate() override;

 private:
  bool _isPaused = false;
  float _lastTimeScale = 1;
};

}  // namespace sk
