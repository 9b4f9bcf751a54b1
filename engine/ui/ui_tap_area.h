// A tap area: OnPointerDown is raised in the frame the primary pointer goes down on it (topmost, as for a
// button) while it is interactable. Meant for full-screen controls such as "tap to start".
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_event.h"

namespace sk {

class UiTapArea final : public Behaviour {
  SK_COMPONENT(UiTapArea)
 public:
  // The scene's calls first, then the listeners added in code.
  SceneEvent OnPointerDown;

  bool IsInteractable() const { return interactable_; }
  void SetInteractable(bool v) { interactable_ = v; }
  bool IsEffectivelyInteractable() const;

  void OnFrame() override;
  void Reflect(FieldVisitor& v) override;

 private:
  bool interactable_ = true;
};

}  // namespace sk
