/*
 * Looks up a state's name in the reflected enum table, giving "?" for unlisted numbers.
 */
#include "game/flow/game_state.h"

namespace sk {

const char* GameStateName(GameState state) {
  const char* name = EnumInfo<GameState>::Table().NameOf(static_cast<long long>(state));
  return name ? name : "?";
}

}  // namespace sk
