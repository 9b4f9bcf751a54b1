// Haptic feedback by kind. The game reaches the back-end through Vibration::Instance(): the one made the
// instance, else the desktop back-end, which plays nothing but records every request (for tests) and writes
// an information line. Phone back-ends implement the same interface.
#pragma once

#include <vector>

namespace sk {

// The kinds a vibration back-end knows; None asks for no haptic at all.
enum class HapticKind {
  None,
  Selection,
  Success,
  Warning,
  Failure,
  LightImpact,
  MediumImpact,
  HeavyImpact,
  SoftImpact,
};
// "selection", "light impact", ...; "unknown" outside the enumeration.
const char* HapticKindName(HapticKind kind);

struct VibrationRequest {
  HapticKind kind;
  bool fallbackToVibrate;
  bool operator==(const VibrationRequest&) const = default;
};

class Vibration {
 public:
  virtual ~Vibration();
  // With fallbackToVibrate, a device without haptics gives a plain vibration instead.
  virtual void Play(HapticKind kind, bool fallbackToVibrate = true) = 0;

  static Vibration& Instance();
  // Null returns to the desktop back-end; a back-end destroyed while it is the instance stops being it.
  static void SetInstance(Vibration* backend);
};

class DesktopVibration : public Vibration {
 public:
  void Play(HapticKind kind, bool fallbackToVibrate = true) override;
  const std::vector<VibrationRequest>& Requests() const { return requests_; }
  void Clear() { requests_.clear(); }

 private:
  std::vector<VibrationRequest> requests_;
};

}  // namespace sk
