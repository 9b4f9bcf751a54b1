// What a page shows tests and its own scripts about the game, once a frame: the phase of play and its
// page, the level (1-based, as the result lines say it), her tan, the pieces she wears, where she is on the
// beach, the pause or settings page when one is open, whether the clock is held, the buttons a tap would
// press now, and the screen's size and safe-area insets.
#pragma once

#include "engine/core/object.h"

#include <nlohmann/json.hpp>

namespace sk {

struct PageClock {
  double time = 0;   // seconds of the run's clock
  bool away = false; // the page is hidden or without focus
  double workMs = 0; // the last frame's own work: the game's frame and the issuing of its draws
};

class EquipmentController;

class PageStateReader {
 public:
  // Null members where the game scene has not started yet.
  nlohmann::json Read(const PageClock& clock);

 private:
  Ref<EquipmentController> outfit_;  // found once per game scene, not every frame
};

}  // namespace sk
