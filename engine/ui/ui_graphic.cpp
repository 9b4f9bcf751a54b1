/*
 * Supplies the colour, rectangle lookup and field reflection that drawn elements share; group
 * opacity scales a copy, so the stored colour stays unchanged.
 */
#include "engine/ui/ui_graphic.h"

#include "engine/core/scene_object.h"
#include "engine/ui/ui_group.h"

namespace sk {

Color UiGraphic::GetEffectiveColor() const {
  Color c = color_;
  c.a *= UiGroup::EffectiveAlpha(GetObject());
  return c;
}

UiRect* UiGraphic::GetRect() const { return GetComponent<UiRect>(); }

void UiGraphic::ReflectGraphic(FieldVisitor& v) {
  v.Field("color", color_);
  v.Field("raycastTarget", raycastTarget_);
}

}  // namespace sk
