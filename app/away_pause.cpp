#include "app/away_pause.h"

#include "ui/pause_menu.h"

namespace sk {

AwayPause::AwayPause(std::function<bool()> openPausePage)
    : openPausePage_(openPausePage ? std::move(openPausePage) : std::function<bool()>(RequestGamePause)) {}

void AwayPause::Update(bool away, ITimeManager* time) {
  if (away) {
    if (!heldOn_ && time && !time->IsPaused()) {
      // The pause page holds the game until the player resumes it.
      if (openPausePage_() && time->IsPaused()) return;
      time->SetIsPaused(true);
      heldOn_ = time;
    }
    return;
  }
  if (!heldOn_) return;
  if (heldOn_ == time && time->IsPaused()) time->SetIsPaused(false);
  heldOn_ = nullptr;
}

}  // namespace sk
