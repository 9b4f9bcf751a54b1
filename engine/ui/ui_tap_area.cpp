/*
 * Polls the pointer every frame and raises the tap area's event when a press belongs to it.
 */
#include "engine/ui/ui_tap_area.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/ui_group.h"
#include "engine/ui/ui_raycast.h"

namespace sk {

bool UiTapArea::IsEffectivelyInteractable() const {
  return interactable_ && IsActiveAndEnabled() && UiGroup::EffectiveInteractable(GetObject());
}

void UiTapArea::OnFrame() {
  const InputState& in = Engine::Current().GetInput();
  if (!in.PointerWentDown() || !IsEffectivelyInteractable()) return;
  // The hit may be a child's graphic, so its press handler is compared, not the hit; a nearer
  // enabled button inside the area takes the press.
  if (UiPressHandlerOf(UiRaycastThisFrame(in.PointerPosition())) == &GetObject()) OnPointerDown.Invoke();
}

void UiTapArea::Reflect(FieldVisitor& v) {
  v.Field("interactable", interactable_);
  v.Field("onPointerDown", OnPointerDown);
}

SK_REGISTER_COMPONENT(UiTapArea)

}  // namespace sk
