#include "game/beach/litter_particle.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "game/flow/game_state_subscription.h"

namespace sk {

SK_REGISTER_COMPONENT(LitterParticle)

void LitterParticle::OnEnable() {
  // Once: a particle enabled again keeps the subscription it has.
  if (gameState_.IsFollowing()) return;
  gameState_.Follow(this);
}

void LitterParticle::OnGameStateChanged(GameState state) {
  if (state != GameState::WaitingForInput) return;
  GetObject().SetActive(false);
  Destroy(&GetObject());
}

}  // namespace sk
