// The game-state subscription every phase-driven object holds as a member. Follow(owner), from the owner's
// OnStart, subscribes the owner's OnGameStateChanged(GameState) to the live controller and calls it once with
// the current state, so an object made in mid-phase starts in the right condition. The subscription ends by
// itself when the owner goes: the controller's event skips a removed owner, and the member unsubscribes from
// the controller it joined when it is destroyed with its owner. Without a live controller nothing is
// subscribed and one error line names the object.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/flow/game_controller.h"

namespace sk {

namespace detail {
void ReportMissingGameController(const Component& who, const char* what);
}

class GameStateSubscription {
 public:
  GameStateSubscription() = default;
  // A copied owner subscribes for itself when it starts.
  GameStateSubscription(const GameStateSubscription&) {}
  GameStateSubscription& operator=(const GameStateSubscription&) { return *this; }
  ~GameStateSubscription() { End(); }

  template <class O>
  void Follow(O* owner) {
    End();
    GameController* controller = GameController::Instance();
    if (!controller) {
      detail::ReportMissingGameController(*owner, "cannot follow the game state");
      return;
    }
    controller_ = controller;
    token_ = controller->OnGameStateChanged.Subscribe(owner, &O::OnGameStateChanged);
    owner->OnGameStateChanged(controller->GetGameState());
  }

  // Leaves the controller now (nothing when not following).
  void End() {
    if (GameController* controller = controller_.Get(); controller && token_)
      controller->OnGameStateChanged.Unsubscribe(token_);
    controller_ = nullptr;
    token_ = {};
  }

  // True from a Follow that found a controller until End.
  bool IsFollowing() const { return static_cast<bool>(token_); }

 private:
  Ref<GameController> controller_;
  EventToken token_;
};

}  // namespace sk
