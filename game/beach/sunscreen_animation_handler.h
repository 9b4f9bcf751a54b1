// On the sunscreen's animated model: the pouring animation's event ends the pouring effect.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/fx/particle_effect.h"

namespace sk {


class SunscreenAnimationHandler final : public Behaviour {
  SK_COMPONENT(SunscreenAnimationHandler)

 public:
  // Called by name from an animation event.
  void OnEndPouring();

  void Reflect(FieldVisitor& v) override;

  // For scenes built in code.
  void SetEffect(ParticleEffect* ps) { _ps = ps; }

 private:
  Ref<ParticleEffect> _ps;
};

}  // namespace sk
