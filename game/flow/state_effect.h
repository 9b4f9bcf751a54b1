// An effect that belongs to one phase of the game: it plays when the game enters its state (the podium's
// confetti on a win) and is cleared at every WaitingForInput. Looks only: it takes part in no rule.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/flow/game_state.h"
#include "game/flow/game_state_subscription.h"

namespace sk {

class ParticleEffect;

class StateEffect final : public Behaviour {
  SK_COMPONENT(StateEffect)

 public:
  void OnGameStateChanged(GameState state);

  void OnStart() override;
  void Reflect(FieldVisitor& v) override;

  // For scenes built in code.
  void Configure(GameState state, ParticleEffect* effect);

 private:
  GameState _state = GameState::Win;
  Ref<ParticleEffect> _effect;  // with the effects below it
  GameStateSubscription gameState_;
};

}  // namespace sk
