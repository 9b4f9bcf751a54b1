/*
 * Keeps the target in _value, set at once, while one tween carries the image's fill toward it.
 * GetValue can therefore run ahead of the picture, and the debug keys step from the target, not
 * from the fill on screen.
 */
#include "ui/progress_bar.h"

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/tween/tweens.h"
#include "engine/ui/ui_image.h"

namespace sk {

SK_REGISTER_COMPONENT(ProgressBar)

namespace {
constexpr float kDebugStep = 0.1f;
constexpr float kDebugDuration = 1.f;
}  // namespace

void ProgressBar::OnCreate() {
  if (UiImage* fill = _fillImage.Get()) fill->SetFillAmount(_value);
}

void ProgressBar::CompleteRunning() {
  if (_setValueTween.IsActive()) _setValueTween.Kill(true);
}

void ProgressBar::OnEnable() { CompleteRunning(); }
void ProgressBar::OnDisable() { CompleteRunning(); }

Tween ProgressBar::SetValue(float value, float duration, std::optional<Ease> easing) {
  if (_setValueTween.IsActive()) _setValueTween.Kill(false);
  // Clamped before it becomes the tween's target: from 0.95, a step of 0.1 gives 1, not 1.05.
  _value = Clamp01(value);
  UiImage* fill = _fillImage.Get();
  // Without an image the value is still kept, and the caller gets an empty tween.
  if (!fill) {
    _setValueTween = {};
    return _setValueTween;
  }
  Tween tween = TweenFloat(
      fill, [fill] { return fill->GetFillAmount(); }, [fill](float f) { fill->SetFillAmount(f); }, _value, duration);
  if (easing) tween.SetEase(*easing);
  _setValueTween = tween;
  return tween;
}

void ProgressBar::OnFrame() {
  const InputState& input = Engine::Current().GetInput();
  if (input.KeyWentDown(Key::Up)) SetValue(_value + kDebugStep, kDebugDuration);
  if (input.KeyWentDown(Key::Down)) SetValue(_value - kDebugStep, kDebugDuration);
}

void ProgressBar::Reflect(FieldVisitor& v) {
  v.Field("_fillImage", _fillImage);
  v.Field("_value", _value);
}

}  // namespace sk
