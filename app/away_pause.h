// Holds the game while its window is away (minimised, or without focus after having had it; a browser tab
// that is hidden). In play (she walks, or stands on the podium) the game's own pause page is opened, as if
// the player had paused, and stays when the window comes back, so the player goes on when ready. Elsewhere
// the game is held silently through the time manager and let go when the window comes back. Only a pause it
// made itself is undone: a game that was already paused when the window left stays paused when it returns,
// and a time manager made anew meanwhile (a scene change) is left as it is.
#pragma once

#include "app_core/time/time_manager.h"

#include <functional>

namespace sk {

class AwayPause {
 public:
  // `openPausePage`: opens the game's pause page and says whether it did (the game's pause menu by default).
  explicit AwayPause(std::function<bool()> openPausePage = {});

  // Once a frame, before the engine's frame, with the window's state and the live time manager (or null).
  void Update(bool away, ITimeManager* time);
  bool Holding() const { return heldOn_ != nullptr; }

 private:
  std::function<bool()> openPausePage_;
  ITimeManager* heldOn_ = nullptr;
};

}  // namespace sk
