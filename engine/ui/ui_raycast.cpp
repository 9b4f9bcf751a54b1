#include "engine/ui/ui_raycast.h"

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_group.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_tap_area.h"

#include <algorithm>

namespace sk {
namespace {

template <class T>
bool HasEnabled(const SceneObject& o) {
  for (auto& c : o.Components())
    if (auto* b = dynamic_cast<const T*>(c.get()); b && b->IsAlive() && b->IsEnabled()) return true;
  return false;
}

bool IsTarget(const SceneObject& o) {
  for (auto& c : o.Components())
    if (auto* g = dynamic_cast<const UiGraphic*>(c.get()); g && g->IsAlive() && g->IsEnabled() && g->IsRaycastTarget())
      return true;
  return HasEnabled<UiButton>(o) || HasEnabled<UiTapArea>(o);
}

bool BlocksNothing(const SceneObject& o) {
  for (auto& c : o.Components())
    if (auto* g = dynamic_cast<const UiGroup*>(c.get()); g && g->IsAlive() && g->IsEnabled() && !g->GetBlocksRaycasts())
      return true;
  return false;
}

void CollectCanvases(SceneObject& o, std::vector<Canvas*>& out) {
  if (!o.ActiveInHierarchy()) return;
  if (Canvas* c = o.GetComponent<Canvas>()) {
    if (c->IsEnabled()) out.push_back(c);
    return;  // a canvas inside a canvas belongs to the outer tree
  }
  for (auto& ch : o.Children()) CollectCanvases(*ch, out);
}

// Draw order, bottom first.
void CollectHits(SceneObject& o, const UiLayout& layout, Vec2 p, std::vector<SceneObject*>& out) {
  if (!o.ActiveInHierarchy() || BlocksNothing(o)) return;
  if (o.GetComponent<UiRect>() && IsTarget(o) && layout.ScreenRectOf(layout.rect).Contains(p)) out.push_back(&o);
  for (auto& ch : o.Children()) CollectHits(*ch, ChildUiLayout(layout, *ch), p, out);
}

}  // namespace

std::vector<Canvas*> UiCanvasesInDrawOrder() {
  std::vector<Canvas*> out;
  Engine* e = Engine::CurrentOrNull();
  if (!e) return out;
  for (Scene* s : e->LoadedScenes())
    for (auto& root : s->Roots()) CollectCanvases(*root, out);
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->GetSortOrder() < b->GetSortOrder(); });
  return out;
}

std::vector<SceneObject*> UiRaycastAll(Vec2 screenPixels) {
  std::vector<SceneObject*> hits;
  for (Canvas* c : UiCanvasesInDrawOrder()) CollectHits(c->GetObject(), CanvasLayout(*c), screenPixels, hits);
  std::reverse(hits.begin(), hits.end());
  return hits;
}

SceneObject* UiRaycast(Vec2 screenPixels) {
  auto hits = UiRaycastAll(screenPixels);
  return hits.empty() ? nullptr : hits.front();
}

SceneObject* UiPressHandlerOf(SceneObject* hit) {
  for (SceneObject* o = hit; o; o = o->Parent())
    if (HasEnabled<UiButton>(*o) || HasEnabled<UiTapArea>(*o)) return o;
  return nullptr;
}

}  // namespace sk
