// Haptics back-ends. TapticClient is what the settings asset names as `tapticClient`; PackageTapticClient
// hands each kind to the engine's vibration service (a phone's haptics, or the desktop recorder), asking
// for a plain vibration where the device has no haptics.
#pragma once

#include "app_core/haptics/taptic_type.h"
#include "engine/core/component.h"
#include "engine/services/vibration.h"

#include <vector>

namespace sk {

enum class RuntimePlatform : int32_t { Android, IPhonePlayer, Desktop };

class TapticClient : public Behaviour {
 public:
  virtual std::vector<RuntimePlatform> AvailablePlatforms() const = 0;
  virtual void Call(TapticType tapticType) = 0;
};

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

SK_ENUM(sk::RuntimePlatform, Android, IPhonePlayer, Desktop)
