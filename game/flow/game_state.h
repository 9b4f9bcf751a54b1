// The phase of one level attempt. The numbers are fixed: scenes and saved data name the states, and other
// enumerations (the interface's page types) deliberately number theirs differently.
#pragma once

#include "engine/serial/reflect.h"

#include <cstdint>

namespace sk {

enum class GameState : int32_t {
  WaitingForInput = 0,
  Gameplay = 1,
  Finish = 2,
  Lose = 3,
  Win = 4,
};

const char* GameStateName(GameState state);

}  // namespace sk

SK_ENUM(sk::GameState, WaitingForInput, Gameplay, Finish, Lose, Win)
