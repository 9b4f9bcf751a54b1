// The placement of an interface element inside its parent rectangle: anchors (fractions of the parent),
// a pivot (a fraction of itself), a position of the pivot relative to the anchors and a size beyond the
// anchors' span, all in canvas units. The rectangle it resolves to is in screen pixels, origin bottom-left,
// found through the parents up to the nearest Canvas (whose rectangle is the whole screen). The Transform's
// local scale (x, y) scales an element and its children about its pivot; the Transform's position is not
// used by interface elements. Nothing is cached: every read follows the current tree and screen size.
//
// Below a canvas, elements lay out in the screen's safe area (engine/ui/canvas.h). One marked
// `ignoreSafeArea` (a backdrop, a tap area over the whole screen) takes its place against its parent's whole
// rectangle instead, under the notch and home bar too, while its children lay out where they would if it
// were not marked: in the safe area still. Without insets the mark changes nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace sk {

class Canvas;

struct ScreenRect {
  Vec2 min{0.0f};
  Vec2 max{0.0f};

  Vec2 Size() const { return max - min; }
  Vec2 Center() const { return (min + max) * 0.5f; }
  // Half-open, so neighbouring rectangles never both hold a point and an empty one holds none.
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
  bool operator==(const ScreenRect&) const = default;
};

class UiRect final : public Component {
  SK_COMPONENT(UiRect)
 public:
  Vec2 GetAnchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vec2 v) { anchorMin_ = v; }
  Vec2 GetAnchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vec2 v) { anchorMax_ = v; }
  Vec2 GetPivot() const { return pivot_; }
  void SetPivot(Vec2 v) { pivot_ = v; }
  Vec2 GetAnchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(Vec2 v) { anchoredPosition_ = v; }
  Vec2 GetSizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vec2 v) { sizeDelta_ = v; }
  bool GetIgnoreSafeArea() const { return ignoreSafeArea_; }
  void SetIgnoreSafeArea(bool v) { ignoreSafeArea_ = v; }

  // Width and height in canvas units: the anchors' span of the parent plus the size delta (scale not
  // included).
  Vec2 GetSize() const;
  // The rectangle on screen in pixels, with every scale on the way applied.
  ScreenRect GetScreenRect() const;
  bool Contains(Vec2 screenPixels) const { return GetScreenRect().Contains(screenPixels); }
  // The nearest canvas at or above this object; null when there is none (then the rectangle resolves
  // against the whole screen at one pixel per unit).
  Canvas* GetCanvas() const;

  void Reflect(FieldVisitor& v) override;

 private:
  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchoredPosition_{0.0f, 0.0f};
  Vec2 sizeDelta_{100.0f, 100.0f};
  bool ignoreSafeArea_ = false;
};

// The resolved layout of any object of an interface tree (with or without its own UiRect).
struct UiLayout {
  ScreenRect rect;            // pixels before any scale of this object or its parents
  ScreenRect content;         // where its children lay out, in the same pixels: `rect` but for a canvas
                              // (its safe area) and an element that ignores the safe area (see above)
  Vec2 offset{0.0f};          // screen = offset + scale * layout pixels
  Vec2 scale{1.0f};
  float unitsToPixels = 1.0f;  // the canvas scale factor

  Vec2 ToScreen(Vec2 layout) const { return offset + scale * layout; }
  ScreenRect ScreenRectOf(const ScreenRect& layout) const;
};

// An object below a canvas without a UiRect of its own takes its parent's layout unchanged.
UiLayout ResolveUiLayout(const SceneObject& object);
// The same one step at a time, for walks down a tree: the canvas's layout, then each child's from its parent's.
UiLayout CanvasLayout(const Canvas& canvas);
UiLayout ChildUiLayout(const UiLayout& parent, const SceneObject& object);

}  // namespace sk
