// Names of the game's enumerations as they appear in the run's output: the member names of the game code.
#pragma once

#include "engine/serial/reflect.h"

#include <string>

namespace sk {

template <class E>
std::string EnumText(E value) {
  const long long n = static_cast<long long>(value);
  if (const char* name = EnumInfo<E>::Table().NameOf(n)) return name;
  return std::to_string(n);
}

}  // namespace sk
