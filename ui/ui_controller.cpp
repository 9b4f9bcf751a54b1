/*
 * Follows the game state and turns each state that has a page into one pass over the page list.
 * Pages are matched by type, so several of one type appear together, and empty entries are
 * skipped.
 */
#include "ui/ui_controller.h"

#include "engine/serial/field_codecs.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_state_subscription.h"
#include "ui/page.h"

namespace sk {

SK_REGISTER_COMPONENT(UIController)

void UIController::OnStart() {
  gameState_.Follow(this);
}

void UIController::ShowPage(PageType pageType) {
  // Pages switch one at a time, so during the pass the old and the new page can both be active, or
  // neither.
  for (const Ref<Page>& ref : _pages)
    if (Page* page = ref.Get()) page->Show(page->GetPageType() == pageType);
}

void UIController::OnGameStateChanged(GameState state) {
  switch (state) {
    case GameState::WaitingForInput:
      ShowPage(PageType::WaitingForInput);
      break;
    case GameState::Gameplay:
      ShowPage(PageType::Gameplay);
      break;
    case GameState::Lose:
      ShowPage(PageType::Lose);
      break;
    case GameState::Win:
      ShowPage(PageType::Win);
      break;
    default:  // Finish, and anything unknown, leave the pages as they are
      break;
  }
}

void UIController::Reflect(FieldVisitor& v) { v.Field("_pages", _pages); }

}  // namespace sk
