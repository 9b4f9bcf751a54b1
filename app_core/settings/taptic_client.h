// The haptics back-end as the settings asset names it (`tapticClient`): which platforms it serves and how it
// plays a kind of feedback. The back-ends themselves live with the haptics manager.
#pragma once

#include "app_core/settings/taptic_type.h"
#include "engine/core/component.h"

#include <vector>

namespace sk {

enum class RuntimePlatform : int32_t { Android, IPhonePlayer, Desktop };

class TapticClient : public Behaviour {
 public:
  virtual std::vector<RuntimePlatform> AvailablePlatforms() const = 0;
  virtual void Call(TapticType tapticType) = 0;
};

}  // namespace sk

SK_ENUM(sk::RuntimePlatform, Android, IPhonePlayer, Desktop)
