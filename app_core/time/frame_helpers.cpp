/*
 * Registers the per-frame hub and claims the persistent singleton for it in OnCreate; Instance
 * reads that singleton.
 */
#include "app_core/time/frame_helpers.h"

#include "engine/core/engine.h"
#include "engine/core/persistent_singleton.h"

namespace sk {
SK_REGISTER_COMPONENT(FrameHelpers)

FrameHelpers* FrameHelpers::Instance() { return PersistentSingleton<FrameHelpers>::Get(); }

void FrameHelpers::OnCreate() {
  if (!PersistentSingleton<FrameHelpers>::Claim(*this)) return;
}

}  // namespace sk
