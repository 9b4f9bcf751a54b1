// Footprints of an animated walker: each footfall event of the walk animation places that foot's effect
// under the foot at a fixed world height and plays it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace sk {

class ParticleEffect;
class Transform;

class GirlAnimationHandler final : public Behaviour {
  SK_COMPONENT(GirlAnimationHandler)

 public:
  // Called by name from animation events.
  void SpawnLeft();
  void SpawnRight();

  void Reflect(FieldVisitor& v) override;

 private:
  void Spawn(const Ref<ParticleEffect>& effect, const Ref<Transform>& foot, const char* side);

  Ref<ParticleEffect> _leftLegPS;
  Ref<ParticleEffect> _rightLegPS;
  Ref<Transform> _leftFootDummy;
  Ref<Transform> _RightFootDummy;
  float _spawnOffset = 0.005f;
};

}  // namespace sk
