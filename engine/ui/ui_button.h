// A button: OnClick is raised when the primary pointer goes down on it and comes up on it, both while the
// button is interactable (its own flag and every group above it). "On it" means the button's object is where
// a press at that point goes: the topmost element under the pointer is the button or lies below it, with no
// nearer button or tap area in between. An inactive or disabled button forgets a press in progress. The
// input is read once per frame in OnFrame, so a press and release within one frame still clicks.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_event.h"

namespace sk {

class UiButton final : public Behaviour {
  SK_COMPONENT(UiButton)
 public:
  // The scene's calls (bound to methods by name) run first, then the listeners added in code.
  SceneEvent OnClick;

  bool IsInteractable() const { return interactable_; }
  void SetInteractable(bool v) { interactable_ = v; }
  // Its own flag, the groups above it, and being active and enabled.
  bool IsEffectivelyInteractable() const;
  // Held down after a press that began on it, for a pressed look.
  bool IsPressed() const { return pressed_; }

  // Raises OnClick as a tap would (when effectively interactable).
  void Click();

  void OnFrame() override;
  void OnDisable() override;
  void Reflect(FieldVisitor& v) override;

 private:
  bool interactable_ = true;
  bool pressed_ = false;
};

}  // namespace sk
