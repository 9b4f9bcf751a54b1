// The splat a litter leaves where it burst. It follows the game state from the moment it is first shown and
// removes itself at the next WaitingForInput.
#pragma once

#include "engine/core/component.h"
#include "game/flow/game_state.h"
#include "game/flow/game_state_subscription.h"

namespace sk {

class LitterParticle final : public Behaviour {
  SK_COMPONENT(LitterParticle)

 public:
  void OnGameStateChanged(GameState state);

  void OnEnable() override;

 private:
  GameStateSubscription gameState_;
};

}  // namespace sk
