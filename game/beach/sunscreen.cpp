/*
 * Remembers where the bottle started, spends it on the first trigger contact, and rebuilds the
 * starting state when the game returns to WaitingForInput. Contact and reset share the trigger
 * collider and the move tween: contact disables the one and may start the other, and the reset
 * stops the tween before moving the bottle, then enables the collider again.
 */
#include "game/beach/sunscreen.h"

#include "app_core/extensions/tween_extensions.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/noise.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/tween/tweens.h"
#include "game/audio/sound_cues.h"
#include "game/flow/game_state_subscription.h"
#include "game/player/player_controller.h"

namespace sk {

SK_REGISTER_COMPONENT(Sunscreen)

namespace {
constexpr float kSnapDuration = 0.1f;
}

void Sunscreen::OnStart() {
  Transform& t = GetTransform();
  _startParent = t.Parent();
  // The pose is recorded in local space, so the reset has to reattach the recorded parent before
  // it writes these values back.
  _startPosition = t.LocalPosition();
  _startScale = t.LocalScale();
  _startRotation = t.LocalRotation();
  gameState_.Follow(this);
}

void Sunscreen::OnTriggerEnter(Collider& other) {
  // Whatever touched it first, the bottle is spent for this attempt.
  if (Collider* trigger = _trigger.Get()) trigger->SetEnabled(false);
  PlayerController* player = other.GetComponent<PlayerController>();
  if (!player) return;
  GetTransform().SetParent(&other.GetTransform(), true);
  // The target is the origin of the touched body's transform. It works because the bottle was made
  // a child first, so the snap also follows the body while it moves.
  _moveTween = TweenLocalPosition(&GetTransform(), Vec3(0.f), kSnapDuration);
  if (Animator* animator = _animator.Get()) animator->SetTrigger("pickup");
  player->DecreaseTan(_tanReduceAmount, _tanReduceDuration);
  SoundCues::Raise(SoundCue::Sunscreen);
}

void Sunscreen::OnGameStateChanged(GameState state) {
  if (state != GameState::WaitingForInput) return;
  // A snap still running would keep pulling the local position towards zero after the reset.
  TweenExtensions::KillIfPlaying(_moveTween);
  GetObject().SetActive(false);
  Transform& t = GetTransform();
  t.SetParent(_startParent.Get(), true);
  if (!t.Parent()) {
    Destroy(&GetObject());
    return;
  }
  t.SetLocalPosition(_startPosition);
  t.SetLocalScale(_startScale);
  t.SetLocalRotation(_startRotation);
  GetObject().SetActive(true);
  if (Collider* trigger = _trigger.Get()) trigger->SetEnabled(true);
  // Bottles further along the beach start their idle loop at another phase.
  if (Animator* animator = _animator.Get())
    animator->Play("Sunscreen_Idle", Noise::Perlin(0.f, t.Position().z));
}

void Sunscreen::Reflect(FieldVisitor& v) {
  v.Field("_animator", _animator);
  v.Field("_trigger", _trigger);
  v.Field("_tanReduceAmount", _tanReduceAmount);
  v.Field("_tanReduceDuration", _tanReduceDuration);
}

}  // namespace sk
