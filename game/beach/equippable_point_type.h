// The five body points an outfit piece fills, and what a point shows. The numbers are fixed: scenes and the
// hazards' priority lists name the points by them.
#pragma once

#include "engine/serial/reflect.h"

#include <cstdint>

namespace sk {

enum class EquippablePointType : int32_t {
  Head = 0,
  Face = 1,
  Top = 2,
  Bottom = 3,
  Foots = 4,
};

enum class EquippablePointState : int32_t {
  Empty = 0,
  // Only a worn good piece counts towards winning and can be struck.
  Equipped = 1,
  Destroyed = 2,
};

}  // namespace sk

SK_ENUM(sk::EquippablePointType, Head, Face, Top, Bottom, Foots)
SK_ENUM(sk::EquippablePointState, Empty, Equipped, Destroyed)

namespace sk {

// The member name, or "?" for a number outside the enumeration (for messages).
inline const char* PointTypeName(EquippablePointType type) {
  const char* name = EnumInfo<EquippablePointType>::Table().NameOf(static_cast<long long>(type));
  return name ? name : "?";
}

}  // namespace sk
