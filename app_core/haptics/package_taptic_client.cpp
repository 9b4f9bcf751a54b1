/*
 * Passes the app's haptic kinds to the engine's vibration service: a call translates its kind
 * through a fixed mapping and plays the result, keeping no state between calls.
 */
#include "app_core/haptics/package_taptic_client.h"

namespace sk {

SK_REGISTER_COMPONENT(PackageTapticClient)

std::vector<RuntimePlatform> PackageTapticClient::AvailablePlatforms() const {
  // Informative only: Call does not consult this list.
  return {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer};
}

HapticKind PackageTapticClient::ToHapticKind(TapticType tapticType) {
  // Without a default label, a compiler that warns about unhandled enumerators can point out a
  // kind added later but not mapped here.
  switch (tapticType) {
    case TapticType::ImpactLight: return HapticKind::LightImpact;
    case TapticType::ImpactMedium: return HapticKind::MediumImpact;
    case TapticType::ImpactHeavy: return HapticKind::HeavyImpact;
    case TapticType::NotificationSuccess: return HapticKind::Success;
    case TapticType::NotificationWarning: return HapticKind::Warning;
    case TapticType::NotificationError: return HapticKind::Failure;
    case TapticType::Selection: return HapticKind::Selection;
    case TapticType::Soft: return HapticKind::SoftImpact;
  }
  return HapticKind::None;
}

void PackageTapticClient::Call(TapticType tapticType) {
  // The service has no game-controller rumble to switch off; a device without haptics vibrates plainly.
  Vibration::Instance().Play(ToHapticKind(tapticType), /*fallbackToVibrate=*/true);
}

}  // namespace sk
