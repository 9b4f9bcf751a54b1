/*
 * Turns a player's contact into one pickup: the trigger goes off, the cooler closes and the player
 * gets the configured tan change. Switching the trigger off is what limits contacts to one per
 * attempt, and WaitingForInput switches it on again.
 */
#include "game/beach/ice_tank.h"

#include "engine/anim/animator.h"
#include "engine/fx/particle_effect.h"
#include "engine/physics/collider.h"
#include "game/audio/sound_cues.h"
#include "game/flow/game_state_subscription.h"
#include "game/player/player_controller.h"

namespace sk {

SK_REGISTER_COMPONENT(IceTank)

void IceTank::OnStart() {
  gameState_.Follow(this);
}

void IceTank::OnTriggerEnter(Collider& other) {
  if (PlayerController* player = other.GetComponent<PlayerController>()) Pickup(player);
}

// Keeps no record of being used, so a direct call repeats the whole pickup even with the trigger
// off. A null player skips only the tan change; the cooler still closes and the sound cue is
// raised.
void IceTank::Pickup(PlayerController* player) {
  if (Collider* trigger = _trigger.Get()) trigger->SetEnabled(false);
  if (Animator* animator = _animator.Get()) animator->SetTrigger("close");
  if (ParticleEffect* ps = _particleSystem.Get()) ps->Stop(true);
  if (player) player->DecreaseTan(_tanDecreaseAmount, _tanDecreaseDuration);
  SoundCues::Raise(SoundCue::Drink);
}

void IceTank::OnGameStateChanged(GameState state) {
  if (state != GameState::WaitingForInput) return;
  if (Collider* trigger = _trigger.Get()) trigger->SetEnabled(true);
  if (Animator* animator = _animator.Get()) animator->Play("Minifridge_Idle", 0.f);
  if (ParticleEffect* ps = _particleSystem.Get()) ps->Play(true);
}

void IceTank::Reflect(FieldVisitor& v) {
  v.Field("_trigger", _trigger);
  v.Field("_type", _type);
  v.Field("_animator", _animator);
  v.Field("_tanDecreaseAmount", _tanDecreaseAmount);
  v.Field("_tanDecreaseDuration", _tanDecreaseDuration);
  v.Field("_particleSystem", _particleSystem);
}

}  // namespace sk
