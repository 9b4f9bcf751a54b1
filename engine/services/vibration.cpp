/*
 * Routes haptic requests to an installed back-end, or to a desktop one that records and logs them.
 * The installed pointer is shared by Instance, SetInstance and the destructor.
 */
#include "engine/services/vibration.h"

#include "engine/core/log.h"

namespace sk {
namespace {

// Not owned: whoever installs a back-end keeps it alive.
Vibration*& Installed() {
  static Vibration* backend = nullptr;
  return backend;
}

}  // namespace

const char* HapticKindName(HapticKind kind) {
  switch (kind) {
    case HapticKind::None: return "none";
    case HapticKind::Selection: return "selection";
    case HapticKind::Success: return "success";
    case HapticKind::Warning: return "warning";
    case HapticKind::Failure: return "failure";
    case HapticKind::LightImpact: return "light impact";
    case HapticKind::MediumImpact: return "medium impact";
    case HapticKind::HeavyImpact: return "heavy impact";
    case HapticKind::SoftImpact: return "soft impact";
  }
  return "unknown";
}

Vibration::~Vibration() {
  // Destroying a back-end that is not the installed one must leave the current one in place.
  if (Installed() == this) Installed() = nullptr;
}

Vibration& Vibration::Instance() {
  if (Vibration* v = Installed()) return *v;
  // Made at the first call that finds nothing installed, then kept with its recorded requests.
  static DesktopVibration desktop;
  return desktop;
}

void Vibration::SetInstance(Vibration* backend) { Installed() = backend; }

void DesktopVibration::Play(HapticKind kind, bool fallbackToVibrate) {
  // None is recorded too, and the list grows until Clear.
  requests_.push_back({kind, fallbackToVibrate});
  if (kind == HapticKind::None) Log::Info("vibration: none requested, nothing played");
  else Log::Info("vibration: {}{}", HapticKindName(kind), fallbackToVibrate ? "" : " (no plain fallback)");
}

}  // namespace sk
