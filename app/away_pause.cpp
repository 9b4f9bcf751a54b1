#include "app/away_pause.h"

namespace sk {

void AwayPause::Update(bool away, ITimeManager* time) {
  if (away) {
    if (!heldOn_ && time && !time->IsPaused()) {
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
