// Holds the game while its window is away (minimised, or without focus after having had it) through the time
// manager, and lets it go when the window comes back. Only a pause it made itself is undone: a game that was
// already paused when the window left stays paused when it returns, and a time manager made anew meanwhile
// (a scene change) is left as it is.
#pragma once

#include "app_core/time/time_manager.h"

namespace sk {

class AwayPause {
 public:
  // Once a frame, before the engine's frame, with the window's state and the live time manager (or null).
  void Update(bool away, ITimeManager* time);
  bool Holding() const { return heldOn_ != nullptr; }

 private:
  ITimeManager* heldOn_ = nullptr;
};

}  // namespace sk
