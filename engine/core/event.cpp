#include "engine/core/event.h"

namespace sk::detail {

uint64_t NextEventToken() {
  static uint64_t next = 0;
  return ++next;
}

}  // namespace sk::detail
