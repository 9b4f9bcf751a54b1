/*
 * Plays or clears one particle effect as the followed game state changes.
 */
#include "game/flow/state_effect.h"

#include "engine/fx/particle_effect.h"

namespace sk {

SK_REGISTER_COMPONENT(StateEffect)

void StateEffect::Configure(GameState state, ParticleEffect* effect) {
  // Only stores the values; the effect reacts from the next state call on.
  _state = state;
  _effect = effect;
}

void StateEffect::OnStart() { gameState_.Follow(this); }

void StateEffect::OnGameStateChanged(GameState state) {
  ParticleEffect* effect = _effect.Get();
  if (!effect) return;
  // Tested first, so an effect configured for WaitingForInput plays there instead of being
  // cleared.
  if (state == _state) effect->Play(true);
  else if (state == GameState::WaitingForInput) effect->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
}

void StateEffect::Reflect(FieldVisitor& v) {
  v.Field("_state", _state);
  v.Field("_effect", _effect);
}

}  // namespace sk
