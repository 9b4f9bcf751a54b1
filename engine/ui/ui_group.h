// A group sets the opacity and interactivity of everything below it. Effective values combine every enabled
// group from an object up to its root: opacities multiply, and one non-interactable group (or one that does
// not block raycasts) is enough to switch that off for the whole subtree.
#pragma once

#include "engine/core/component.h"

namespace sk {

class UiGroup final : public Behaviour {
  SK_COMPONENT(UiGroup)
 public:
  // Opacity, kept within 0..1 (a value outside is clamped; not a number reads as 0).
  float GetAlpha() const;
  void SetAlpha(float alpha);
  bool IsInteractable() const { return interactable_; }
  void SetInteractable(bool v) { interactable_ = v; }
  bool GetBlocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool v) { blocksRaycasts_ = v; }

  static float EffectiveAlpha(const SceneObject& object);
  static bool EffectiveInteractable(const SceneObject& object);
  static bool EffectiveBlocksRaycasts(const SceneObject& object);

  void Reflect(FieldVisitor& v) override;

 private:
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
};

}  // namespace sk
