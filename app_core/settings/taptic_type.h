// The kinds of haptic feedback a control or the game can ask for; a back-end decides how each one feels.
#pragma once

#include "engine/serial/reflect.h"

#include <cstdint>

namespace sk {

enum class TapticType : int32_t {
  ImpactLight = 0,
  ImpactMedium = 1,
  ImpactHeavy = 2,
  NotificationSuccess = 3,
  NotificationWarning = 4,
  NotificationError = 5,
  Selection = 6,
  Soft = 7,
};

}  // namespace sk

SK_ENUM(sk::TapticType, ImpactLight, ImpactMedium, ImpactHeavy, NotificationSuccess, NotificationWarning,
        NotificationError, Selection, Soft)
