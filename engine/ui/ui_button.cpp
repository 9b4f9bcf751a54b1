/*
 * Turns the frame's pointer state into clicks, keeping between frames only whether a press that
 * began on this button is still held.
 */
#include "engine/ui/ui_button.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/ui_group.h"
#include "engine/ui/ui_raycast.h"

namespace sk {
namespace {

// With nothing under the pointer the handler is null, which matches no button.
bool PressGoesTo(const SceneObject& self, Vec2 at) { return UiPressHandlerOf(UiRaycastThisFrame(at)) == &self; }

}  // namespace

bool UiButton::IsEffectivelyInteractable() const {
  return interactable_ && IsActiveAndEnabled() && UiGroup::EffectiveInteractable(GetObject());
}

void UiButton::Click() {
  if (IsEffectivelyInteractable()) OnClick.Invoke();
}

void UiButton::OnFrame() {
  const InputState& in = Engine::Current().GetInput();
  const Vec2 at = in.PointerPosition();
  // Down is read before up: a tap that went down and up within this frame is one whole press.
  if (in.PointerWentDown()) pressed_ = IsEffectivelyInteractable() && PressGoesTo(GetObject(), at);
  if (in.PointerWentUp()) {
    const bool wasPressed = pressed_;
    // Cleared before OnClick runs, so listeners already read IsPressed as false, and cleared even
    // when the release lands elsewhere.
    pressed_ = false;
    if (wasPressed && IsEffectivelyInteractable() && PressGoesTo(GetObject(), at)) OnClick.Invoke();
  }
}

void UiButton::OnDisable() { pressed_ = false; }

void UiButton::Reflect(FieldVisitor& v) {
  v.Field("interactable", interactable_);
  v.Field("onClick", OnClick);
}

SK_REGISTER_COMPONENT(UiButton)

}  // namespace sk
