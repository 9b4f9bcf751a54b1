/*
 * Moves a foot's particle effect to that foot's marker and plays it each time a footfall event
 * arrives. The left and right events share one routine and differ only in the effect, the marker
 * and the side named in the log.
 */
#include "game/finish/girl_animation_handler.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/fx/particle_effect.h"

namespace sk {

SK_REGISTER_COMPONENT(GirlAnimationHandler)

void GirlAnimationHandler::SpawnLeft() { Spawn(_leftLegPS, _leftFootDummy, "left"); }
void GirlAnimationHandler::SpawnRight() { Spawn(_rightLegPS, _RightFootDummy, "right"); }

void GirlAnimationHandler::Spawn(const Ref<ParticleEffect>& effect, const Ref<Transform>& foot, const char* side) {
  ParticleEffect* ps = effect.Get();
  Transform* marker = foot.Get();
  if (!ps || !marker) {
    Log::Warning("GirlAnimationHandler on '{}': the {} foot's effect or marker is not set; no footprint",
                 GetObject().Path(), side);
    return;
  }
  // Only X and Z are taken from the marker. A foot at (1.2, 0.3, 4) with the default offset leaves
  // its print at (1.2, 0.005, 4).
  const Vec3 at = marker->Position();
  // The print lies on the sand whatever height the foot is at.
  ps->GetTransform().SetPosition(Vec3(at.x, _spawnOffset, at.z));
  ps->Play(true);
}

void GirlAnimationHandler::Reflect(FieldVisitor& v) {
  v.Field("_leftLegPS", _leftLegPS);
  v.Field("_rightLegPS", _rightLegPS);
  v.Field("_leftFootDummy", _leftFootDummy);
  v.Field("_RightFootDummy", _RightFootDummy);
  v.Field("_spawnOffset", _spawnOffset);
  // Animation events find the methods by these strings, so the strings must match the names used
  // in the animations.
  v.Method("SpawnLeft", &GirlAnimationHandler::SpawnLeft);
  v.Method("SpawnRight", &GirlAnimationHandler::SpawnRight);
}

}  // namespace sk
