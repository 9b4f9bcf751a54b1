// The splat a litter leaves where it burst. It follows the game state from the moment it is first shown and
// removes itself at the next WaitingForInput.
#pragma once

#include "engine/core/component.h"
#include "game/flow/game_state.h"

namespace sk {

class LitterParticle final : public Behaviour {
  SK_COMPONENT(LitterParticle)

 public:
  void OnGameStateChanged(GameState state);

  void OnEnable() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};

}  // namespace sk
