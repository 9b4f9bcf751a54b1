#include "app_core/time/frame_helpers.h"

#include "engine/core/engine.h"

namespace sk {
namespace {
Ref<FrameHelpers>& InstanceRef() {
  static Ref<FrameHelpers> r;
  return r;
}
}  // namespace

SK_REGISTER_COMPONENT(FrameHelpers)

FrameHelpers* FrameHelpers::Instance() { return InstanceRef().Get(); }

void FrameHelpers::OnCreate() {
  if (InstanceRef()) {
    GetObject().SetActive(false);
    Destroy(&GetObject());
    return;
  }
  InstanceRef() = this;
  KeepAcrossLoads(&GetObject());
}

}  // namespace sk
