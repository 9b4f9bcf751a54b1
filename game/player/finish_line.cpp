/*
 * Asks the live FinishTrigger for its position, leaving out untouched when there is none.
 */
#include "game/player/finish_line.h"

#include "game/finish/finish_trigger.h"

namespace sk {

bool FinishLinePosition(Vec3& out) {
  FinishTrigger* finish = FinishTrigger::Instance();
  if (!finish) return false;
  out = finish->Position();
  return true;
}

}  // namespace sk
