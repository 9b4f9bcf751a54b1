// The common part of drawn interface elements: a colour and whether the element catches the pointer.
// The colour a renderer uses is the element's colour with its alpha times the opacity of the groups above.
#pragma once

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/ui/ui_rect.h"

namespace sk {

class UiGraphic : public Behaviour {
 public:
  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  bool IsRaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool v) { raycastTarget_ = v; }

  Color GetEffectiveColor() const;
  // The element's rectangle (a UiRect on the same object), or null.
  UiRect* GetRect() const;

 protected:
  void ReflectGraphic(FieldVisitor& v);

 private:
  Color color_ = Color::White;
  bool raycastTarget_ = true;
};

}  // namespace sk
