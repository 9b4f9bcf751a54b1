// The haptics back-end that hands each kind to the engine's vibration service (a phone's haptics, or the
// desktop recorder), asking for a plain vibration where the device has no haptics.
#pragma once

#include "app_core/settings/taptic_client.h"
#include "engine/services/vibration.h"

#include <vector>

namespace sk {

class PackageTapticClient final : public TapticClient {
  SK_COMPONENT(PackageTapticClient)
 public:
  // Android first, then iOS: a new list on every call.
  std::vector<RuntimePlatform> AvailablePlatforms() const override;
  void Call(TapticType tapticType) override;

  // The vibration service's kind for a haptic kind; None for a value outside the enumeration.
  static HapticKind ToHapticKind(TapticType tapticType);
};

}  // namespace sk
