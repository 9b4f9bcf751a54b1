/*
 * Drives a litter from its start to one of three ends: its lifetime runs out, the game returns to
 * WaitingForInput, or a contact bursts it. OnPhysicsStep works out the next position and hands it
 * to the physics body. The burst_ flag marks the litter as spent, which ends its movement and
 * makes later contacts do nothing.
 */
#include "game/beach/litter.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/tween/tweens.h"
#include "game/audio/sound_cues.h"
#include "game/beach/equipment_controller.h"
#include "game/beach/litter_particle.h"
#include "game/flow/game_state_subscription.h"

namespace sk {

SK_REGISTER_COMPONENT(Litter)

namespace {
// Game seconds an unburst litter lasts.
constexpr float kLifetime = 10.f;
}  // namespace

void Litter::OnStart() {
  gameState_.Follow(this);
  // A litter already burst or on its way out gets no lifetime timer.
  if (burst_ || GetObject().IsDestroyRequested()) return;
  lifetime_ = DelayedCall(this, kLifetime, [this] { Destroy(&GetObject()); });
}

void Litter::OnGameStateChanged(GameState state) {
  if (state == GameState::WaitingForInput) Remove();
}

void Litter::Remove() {
  GetObject().SetActive(false);
  Destroy(&GetObject());
}

void Litter::OnPhysicsStep() {
  if (burst_) return;
  Transform& t = GetTransform();
  const Vec3 current = t.Position();
  const Vec3 fall = current + Vec3(0.f, -1.f, 0.f) * _fallSpeed * Time::PhysicsStep();
  Vec3 next = fall;
  if (Transform* target = _target.Get()) {
    // Only x and z of the chase are used, so the target's height never changes the falling speed.
    // With _lerpChase at 0.3 and a still target, a horizontal gap of 1 shrinks to 0.7 after one
    // step and 0.49 after two.
    const Vec3 chase = glm::mix(current, target->Position(), _lerpChase);
    next = Vec3(chase.x, fall.y, chase.z);
  }
  if (PhysicsBody* body = _rigidbody.Get()) {
    body->MoveTo(next);
    return;
  }
  // Without its body the litter still falls, moved directly.
  if (!reportedNoBody_) {
    reportedNoBody_ = true;
    Log::Error("Litter on '{}': _rigidbody is not set; the litter is moved without its body", GetObject().Path());
  }
  t.SetPosition(next);
}

void Litter::OnTriggerEnter(Collider& other) {
  // Only the first contact bursts it; later pairs of the same step find it spent.
  if (burst_) return;
  burst_ = true;
  lifetime_.Kill();
  EquipmentController* equipment = other.GetComponent<EquipmentController>();
  if (equipment) equipment->TakeImpact(_damagablePoints);
  SoundCues::Raise(SoundCue::Splat);
  if (LitterParticle* splat = _litterParticle.Get()) {
    Transform& s = splat->GetTransform();
    // Moved out before Remove, so a splat kept under the litter is not destroyed with it.
    s.SetParent(equipment ? &other.GetTransform() : nullptr, true);
    const Vec3 here = GetTransform().Position();
    // Without a target left (she was removed), the splat stays where the litter burst.
    const Vec3 at = _target ? _target->Position() : here;
    s.SetPosition(Vec3(at.x, here.y, at.z));
    // Showing the splat last runs its OnEnable, where it begins to follow the game state.
    splat->GetObject().SetActive(true);
  }
  Remove();
}

void Litter::Reflect(FieldVisitor& v) {
  v.Field("_litterParticle", _litterParticle);
  v.Field("_damagablePoints", _damagablePoints);
  v.Field("_rigidbody", _rigidbody);
  v.Field("_fallSpeed", _fallSpeed);
  v.Field("_lerpChase", _lerpChase);
}

}  // namespace sk
