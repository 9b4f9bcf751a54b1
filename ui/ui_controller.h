// Shows exactly the pages whose type belongs to the current game state and hides the others. Finish has no
// page: the play page stays up during the ceremony.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/flow/game_state.h"
#include "game/flow/game_state_subscription.h"
#include "ui/page_type.h"

#include <vector>

namespace sk {

class Page;

class UIController final : public Behaviour {
  SK_COMPONENT(UIController)

 public:
  // Every page of that type is shown and every other hidden, one after the other in list order.
  void ShowPage(PageType pageType);
  void SetPages(std::vector<Ref<Page>> pages) { _pages = std::move(pages); }

  void OnGameStateChanged(GameState state);

  void OnStart() override;
  void Reflect(FieldVisitor& v) override;

 private:
  std::vector<Ref<Page>> _pages;
  GameStateSubscription gameState_;
};

}  // namespace sk
