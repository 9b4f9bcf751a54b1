// A stage spotlight of two pivots that pan (local Y) and tilt (local X) at random for as long as it exists:
// each pivot moves to a new angle drawn from its range over a duration drawn from its range, then the next.
// The pan turns the shortest way; the tilt runs its Euler angle straight from the reported 0..360 value, so
// a negative target can swing it nearly a full turn.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"

namespace sk {

class Transform;

class SpotlightController final : public Behaviour {
  SK_COMPONENT(SpotlightController)

 public:
  bool IsPanning() const { return _rotationYTween.IsPlaying(); }
  bool IsTilting() const { return _rotationXTween.IsPlaying(); }

  void OnStart() override;
  void Reflect(FieldVisitor& v) override;

 private:
  void PanStep();
  void TiltStep();

  Ref<Transform> _yRotTransform;
  Ref<Transform> _xRotTransform;
  Vec2 _rotationYDelay{0.f};
  Vec2 _rotationXDelay{0.f};
  Vec2 _randomYRotationRange{0.f};
  Vec2 _randomXRotationRange{0.f};
  Tween _rotationYTween;
  Tween _rotationXTween;
};

}  // namespace sk
