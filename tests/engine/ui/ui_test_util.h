// Small builders for interface trees in tests: a canvas, rectangles with their placement, a frame that
// applies a screen size.
#pragma once

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"

#include <string>

namespace sk::test {

// These builders make the objects that interface tests lay out and read. The engine creates each
// object, so a returned pointer is only good while that engine lives. RectLayout's fields are
// filled by position in brace lists all over the tests, so their order must not change.
struct RectLayout {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 position{0.0f, 0.0f};
  Vec2 size{100.0f, 100.0f};
  Vec2 scale{1.0f, 1.0f};
};

// The size is set ahead of the frame, so that frame already runs with it.
inline void ApplyScreen(Engine& engine, int w, int h) {
  engine.GetInput().SetScreenSize(w, h);
  engine.Frame(1.0 / 60.0);
}

inline SceneObject* MakeCanvas(Engine& engine, float match = 0.5f, const std::string& name = "Canvas") {
  SceneObject* o = engine.CreateObject(name);
  o->AddComponent<Canvas>()->SetMatchWidthOrHeight(match);
  return o;
}

inline SceneObject* MakeRect(Engine& engine, SceneObject* parent, const RectLayout& s, const std::string& name = "Rect") {
  // A null parent makes a root object, for tests without a canvas.
  SceneObject* o = engine.CreateObject(name, parent ? &parent->GetTransform() : nullptr);
  auto* r = o->AddComponent<UiRect>();
  r->SetAnchorMin(s.anchorMin);
  r->SetAnchorMax(s.anchorMax);
  r->SetPivot(s.pivot);
  r->SetAnchoredPosition(s.position);
  r->SetSizeDelta(s.size);
  o->GetTransform().SetLocalScale({s.scale.x, s.scale.y, 1.0f});
  return o;
}

}  // namespace sk::test
