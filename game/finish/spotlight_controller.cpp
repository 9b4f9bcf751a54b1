/*
 * Keeps two pivots turning through chained tweens: a step draws an angle and a duration and starts
 * a tween, whose completion calls the step again. Start gives each pivot a random angle and then
 * sets off both chains. They draw separately, so they drift out of step, and a missing pivot stops
 * only its own chain.
 */
#include "game/finish/spotlight_controller.h"

#include "app_core/extensions/tween_extensions.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tweens.h"

namespace sk {

SK_REGISTER_COMPONENT(SpotlightController)

namespace {
// A look only: drawn from the effects' generator, so the sweep never shifts the rules' random sequence.
float Draw(Vec2 range) { return Random::Effects().Range(range.x, range.y); }
}  // namespace

void SpotlightController::OnStart() {
  TweenExtensions::KillIfPlaying(_rotationYTween);
  TweenExtensions::KillIfPlaying(_rotationXTween);
  const float pan = Draw(_randomYRotationRange);
  const float tilt = Draw(_randomXRotationRange);
  if (!_yRotTransform || !_xRotTransform)
    Log::Error("SpotlightController on '{}': {} not set; that pivot stays still", GetObject().Path(),
               !_yRotTransform && !_xRotTransform ? "_yRotTransform and _xRotTransform"
               : !_yRotTransform                 ? "_yRotTransform"
                                                 : "_xRotTransform");
  if (Transform* y = _yRotTransform.Get()) y->SetLocalEulerAngles(Vec3(0.f, pan, 0.f));
  if (Transform* x = _xRotTransform.Get()) x->SetLocalEulerAngles(Vec3(tilt, 0.f, 0.f));
  PanStep();
  TiltStep();
}

void SpotlightController::PanStep() {
  TweenExtensions::KillIfPlaying(_rotationYTween);
  Transform* pivot = _yRotTransform.Get();
  // Returning without a tween ends the chain, because after the start only a completion calls this
  // step again.
  if (!pivot) return;
  const float angle = Draw(_randomYRotationRange);
  // Despite its name, the delay range supplies the length of the turn; there is no pause between
  // one turn and the next.
  const float duration = Draw(_rotationYDelay);
  // Going the shortest way, a pivot reading 350 with a target of 30 turns 40 degrees forward and
  // not 320 back.
  _rotationYTween = TweenLocalEulerAngles(pivot, Vec3(0.f, angle, 0.f), duration, RotateMode::Shortest);
  _rotationYTween.OnComplete([this] { PanStep(); });
}

void SpotlightController::TiltStep() {
  TweenExtensions::KillIfPlaying(_rotationXTween);
  Transform* pivot = _xRotTransform.Get();
  if (!pivot) return;
  const float angle = Draw(_randomXRotationRange);
  const float duration = Draw(_rotationXDelay);
  // The angle runs straight from the reading to the target, so from 350 to -5 the pivot sweeps 355
  // degrees.
  _rotationXTween = TweenLocalEulerAngles(pivot, Vec3(angle, 0.f, 0.f), duration, RotateMode::EulerLinear);
  _rotationXTween.OnComplete([this] { TiltStep(); });
}

void SpotlightController::Reflect(FieldVisitor& v) {
  v.Field("_yRotTransform", _yRotTransform);
  v.Field("_xRotTransform", _xRotTransform);
  v.Field("_rotationYDelay", _rotationYDelay);
  v.Field("_rotationXDelay", _rotationXDelay);
  v.Field("_randomYRotationRange", _randomYRotationRange);
  v.Field("_randomXRotationRange", _randomXRotationRange);
}

}  // namespace sk
