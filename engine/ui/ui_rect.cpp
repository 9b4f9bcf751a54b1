#include "engine/ui/ui_rect.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"

#include <algorithm>

namespace sk {

ScreenRect UiLayout::ScreenRectOf(const ScreenRect& layout) const {
  Vec2 a = ToScreen(layout.min), b = ToScreen(layout.max);
  // A negative scale mirrors the rectangle; it still covers the same pixels.
  return {glm::min(a, b), glm::max(a, b)};
}

UiLayout CanvasLayout(const Canvas& canvas) {
  UiLayout root;
  root.rect = canvas.GetScreenRect();
  root.unitsToPixels = canvas.GetScaleFactor();
  return root;
}

UiLayout ChildUiLayout(const UiLayout& parent, const SceneObject& object) {
  if (const Canvas* canvas = object.GetComponentExact<Canvas>()) return CanvasLayout(*canvas);
  const UiRect* r = object.GetComponentExact<UiRect>();
  if (!r) return parent;

  const Vec2 span = parent.rect.Size();
  const Vec2 anchorLo = parent.rect.min + r->GetAnchorMin() * span;
  const Vec2 anchorHi = parent.rect.min + r->GetAnchorMax() * span;
  const float u = parent.unitsToPixels;
  const Vec2 size = (anchorHi - anchorLo) + r->GetSizeDelta() * u;
  const Vec2 pivot = r->GetPivot();
  const Vec2 pivotAt = anchorLo + (anchorHi - anchorLo) * pivot + r->GetAnchoredPosition() * u;

  UiLayout out;
  out.unitsToPixels = u;
  out.rect.min = pivotAt - size * pivot;
  out.rect.max = out.rect.min + size;
  const glm::vec3 s3 = object.GetTransform().LocalScale();
  const Vec2 s(s3.x, s3.y);
  // This object's scale about its pivot, then everything the parents apply.
  out.offset = parent.offset + parent.scale * (pivotAt * (Vec2(1.0f) - s));
  out.scale = parent.scale * s;
  return out;
}

UiLayout ResolveUiLayout(const SceneObject& object) {
  UiLayout parent;
  if (const SceneObject* p = object.Parent()) {
    parent = ResolveUiLayout(*p);
  } else {
    parent.rect = {Vec2(0.0f), Canvas::ScreenSize()};
  }
  return ChildUiLayout(parent, object);
}

Vec2 UiRect::GetSize() const {
  UiLayout l = ResolveUiLayout(GetObject());
  return l.unitsToPixels > 0.0f ? l.rect.Size() / l.unitsToPixels : Vec2(0.0f);
}

ScreenRect UiRect::GetScreenRect() const {
  UiLayout l = ResolveUiLayout(GetObject());
  return l.ScreenRectOf(l.rect);
}

Canvas* UiRect::GetCanvas() const { return GetObject().GetComponentInParent<Canvas>(/*includeInactive=*/true); }

void UiRect::Reflect(FieldVisitor& v) {
  v.Field("anchorMin", anchorMin_);
  v.Field("anchorMax", anchorMax_);
  v.Field("pivot", pivot_);
  v.Field("anchoredPosition", anchoredPosition_);
  v.Field("sizeDelta", sizeDelta_);
}

SK_REGISTER_COMPONENT(UiRect)

}  // namespace sk
