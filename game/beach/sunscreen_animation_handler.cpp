/*
 * Stops the assigned particle effect when the pouring animation reports its end; with no effect
 * assigned the event does nothing.
 */
#include "game/beach/sunscreen_animation_handler.h"

#include "engine/fx/particle_effect.h"

namespace sk {

SK_REGISTER_COMPONENT(SunscreenAnimationHandler)

void SunscreenAnimationHandler::OnEndPouring() {
  if (ParticleEffect* ps = _ps.Get()) ps->Stop(true);
}

void SunscreenAnimationHandler::Reflect(FieldVisitor& v) {
  v.Field("_ps", _ps);
  v.Method("OnEndPouring", &SunscreenAnimationHandler::OnEndPouring);
}

}  // namespace sk
