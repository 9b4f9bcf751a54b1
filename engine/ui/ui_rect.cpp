/*
 * Resolves interface elements to pixels by handing a UiLayout down the tree. A canvas starts a
 * fresh layout, and each element below it is placed in unscaled pixels inside its parent's content
 * rectangle. The offset and scale gathered on the way touch a rectangle only when screen
 * coordinates are asked for. ResolveUiLayout climbs to the root and works out each step on the way
 * back, while a walk down a tree can carry the layouts itself and save the repeated climbs.
 */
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

namespace {

// Where a rectangle goes inside `parent` at `u` pixels per unit, and where its pivot is.
struct Placed {
  ScreenRect rect;
  Vec2 pivotAt{0.0f};
};

// On one axis, with a parent from 0 to 1000, both anchors 0.5, pivot 0, size delta 100, position
// 20 and `u` 2, the pivot lands at 500 + 40 = 540 and the rectangle runs from 540 to 740.
Placed Place(const UiRect& r, const ScreenRect& parent, float u) {
  const Vec2 span = parent.Size();
  const Vec2 anchorLo = parent.min + r.GetAnchorMin() * span;
  const Vec2 anchorHi = parent.min + r.GetAnchorMax() * span;
  const Vec2 size = (anchorHi - anchorLo) + r.GetSizeDelta() * u;
  const Vec2 pivot = r.GetPivot();
  Placed out;
  out.pivotAt = anchorLo + (anchorHi - anchorLo) * pivot + r.GetAnchoredPosition() * u;
  out.rect.min = out.pivotAt - size * pivot;
  out.rect.max = out.rect.min + size;
  return out;
}

}  // namespace

UiLayout CanvasLayout(const Canvas& canvas) {
  UiLayout root;
  root.rect = canvas.GetScreenRect();
  root.content = Canvas::SafeRect();
  root.unitsToPixels = canvas.GetScaleFactor();
  return root;
}

UiLayout ChildUiLayout(const UiLayout& parent, const SceneObject& object) {
  // A canvas below another one drops what its parents gathered, their scale included.
  if (const Canvas* canvas = object.GetComponentExact<Canvas>()) return CanvasLayout(*canvas);
  const UiRect* r = object.GetComponentExact<UiRect>();
  if (!r) return parent;

  const float u = parent.unitsToPixels;
  // Worked out for a marked element too: its children lay out in this rectangle, so setting the
  // mark must not move them.
  const Placed inSafeArea = Place(*r, parent.content, u);
  const Placed placed = r->GetIgnoreSafeArea() ? Place(*r, parent.rect, u) : inSafeArea;
  const Vec2 pivotAt = placed.pivotAt;

  UiLayout out;
  out.unitsToPixels = u;
  out.rect = placed.rect;
  out.content = inSafeArea.rect;
  const glm::vec3 s3 = object.GetTransform().LocalScale();
  // With an unscaled parent, a pivot at 200 and a scale of 0.5, the offset is 100: pixel 200 stays
  // at 200 and 300 goes to 250.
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
    parent.rect = parent.content = {Vec2(0.0f), Canvas::ScreenSize()};
  }
  return ChildUiLayout(parent, object);
}

Vec2 UiRect::GetSize() const {
  UiLayout l = ResolveUiLayout(GetObject());
  // `rect` holds no scale, so dividing by the unit factor is enough; a factor of zero or below
  // gives a zero size instead of a division by it.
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
  v.Field("ignoreSafeArea", ignoreSafeArea_);
}

SK_REGISTER_COMPONENT(UiRect)

}  // namespace sk
