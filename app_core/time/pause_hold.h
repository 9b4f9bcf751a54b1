// Real-time tweens that the game's pause holds. They run on real time, so a time scale written for slow
// motion does not slow them, yet while the time manager is paused they stand still with the rest of the game
// and go on from where they were when it is unpaused. A hold made while no time manager lives holds nothing.
#pragma once

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"

#include <vector>

namespace sk {

class TimeManager;

class PauseHold {
 public:
  PauseHold() = default;
  // A copy (a copied component) holds nothing of the original's.
  PauseHold(const PauseHold&) {}
  PauseHold& operator=(const PauseHold&) { return *this; }
  ~PauseHold();

  // Puts the tween on real time and under the hold; held at once when the game is paused now.
  Tween Keep(Tween tween);
  // Forgets the tweens (they are not killed).
  void Clear() { tweens_.clear(); }

 private:
  void Follow();
  void OnPause(bool paused);

  std::vector<Tween> tweens_;
  Ref<TimeManager> followed_;
  EventToken token_;
};

}  // namespace sk
