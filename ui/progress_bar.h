// A general filled bar that animates its fill toward a set value, always kept within 0..1. Enabling or
// disabling the bar completes a running animation (the fill jumps to its target).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

#include <optional>

namespace sk {

class UiImage;

class ProgressBar final : public Behaviour {
  SK_COMPONENT(ProgressBar)

 public:
  float GetValue() const { return _value; }
  void SetValue(float value) { SetValue(value, 0.f); }
  // Kills the running animation where it is and animates from the current fill to the clamped value.
  Tween SetValue(float value, float duration, std::optional<Ease> easing = std::nullopt);

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  // Debug keys: up and down move the value by 0.1 over a second.
  void OnFrame() override;
  void Reflect(FieldVisitor& v) override;

 private:
  void CompleteRunning();

  Ref<UiImage> _fillImage;
  float _value = 0;
  Tween _setValueTween;
};

}  // namespace sk
