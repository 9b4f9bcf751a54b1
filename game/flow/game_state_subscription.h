// The game-state subscription every phase-driven object uses: before its first frame it subscribes its
// handler OnGameStateChanged(GameState) to the live controller and calls it once with the current state, so
// an object made in mid-phase starts in the right condition; when destroyed it unsubscribes. Without a live
// controller both steps are skipped with one error line naming the object.
#pragma once

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "game/flow/game_controller.h"

namespace sk {

namespace detail {
void ReportMissingGameController(const Component& who, const char* what);
}

template <class O>
void SubscribeGameState(O* owner) {
  GameController* controller = GameController::Instance();
  if (!controller) {
    detail::ReportMissingGameController(*owner, "cannot follow the game state");
    return;
  }
  controller->OnGameStateChanged.Subscribe(owner, &O::OnGameStateChanged);
  owner->OnGameStateChanged(controller->GetGameState());
}

template <class O>
void UnsubscribeGameState(O* owner) {
  if (GameController* controller = GameController::Instance())
    controller->OnGameStateChanged.Unsubscribe(owner, &O::OnGameStateChanged);
}

}  // namespace sk
