// The interface's pages, one per phase that has one. The numbers differ from GameState's on purpose: the
// scene stores them, and Finish has no page of its own.
#pragma once

#include "engine/serial/reflect.h"

#include <cstdint>

namespace sk {

enum class PageType : int32_t {
  WaitingForInput = 0,
  Gameplay = 1,
  Win = 2,
  Lose = 3,
};

}  // namespace sk

SK_ENUM(sk::PageType, WaitingForInput, Gameplay, Win, Lose)
