#include "game/beach/litter_particle.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "game/flow/game_state_subscription.h"

namespace sk {

SK_REGISTER_COMPONENT(LitterParticle)

void LitterParticle::OnEnable() {
  if (subscribed_) return;
  subscribed_ = true;
  SubscribeGameState(this);
  subscribed_ = GameController::Instance() != nullptr;
}

void LitterParticle::OnDestroy() {
  if (subscribed_) UnsubscribeGameState(this);
}

void LitterParticle::OnGameStateChanged(GameState state) {
  if (state != GameState::WaitingForInput) return;
  GetObject().SetActive(false);
  Destroy(&GetObject());
}

}  // namespace sk
