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

// What one object means to the pointer, from one pass over its components. The engine's own interface types
// are final, so they are told apart by their type record; only other components need a cast.
struct NodeScan {
  bool hasRect = false;
  bool target = false;       // an enabled raycast graphic, button or tap area
  bool passThrough = false;  // an enabled group that does not block raycasts
  bool handler = false;      // an enabled button or tap area
};

NodeScan Scan(const SceneObject& o) {
  NodeScan s;
  for (auto& c : o.Components()) {
    if (!c->IsAlive()) continue;
    const TypeInfo* t = &c->Type();
    if (t == &TypeOf<Transform>()) continue;
    if (t == &TypeOf<UiRect>()) {
      s.hasRect = true;
    } else if (t == &TypeOf<UiGroup>()) {
      auto* g = static_cast<const UiGroup*>(c.get());
      if (g->IsEnabled() && !g->GetBlocksRaycasts()) s.passThrough = true;
    } else if (t == &TypeOf<UiButton>() || t == &TypeOf<UiTapArea>()) {
      if (static_cast<const Behaviour*>(c.get())->IsEnabled()) s.target = s.handler = true;
    } else if (auto* g = dynamic_cast<const UiGraphic*>(c.get()); g && g->IsEnabled() && g->IsRaycastTarget()) {
      s.target = true;
    }
  }
  return s;
}

// The pointer's hits, worked out once per frame and position: every control asking in the same frame sees
// the same answer, as they all see the same input.
struct UiFrameHits final : EngineSystem {
  explicit UiFrameHits(Engine&) {}
  bool valid = false;
  uint64_t frame = 0;
  Vec2 at{0.0f};
  std::vector<Ref<SceneObject>> hits;
};

void CollectCanvases(SceneObject& o, std::vector<Canvas*>& out) {
  if (!o.ActiveInHierarchy()) return;
  if (Canvas* c = o.GetComponentExact<Canvas>()) {
    if (c->IsEnabled()) out.push_back(c);
    return;  // a canvas inside a canvas belongs to the outer tree
  }
  for (auto& ch : o.Children()) CollectCanvases(*ch, out);
}

// Draw order, bottom first.
void CollectHits(SceneObject& o, const UiLayout& layout, Vec2 p, std::vector<SceneObject*>& out) {
  if (!o.ActiveInHierarchy()) return;
  const NodeScan scan = Scan(o);
  if (scan.passThrough) return;
  if (scan.hasRect && scan.target && layout.ScreenRectOf(layout.rect).Contains(p)) out.push_back(&o);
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

SceneObject* UiRaycastThisFrame(Vec2 screenPixels) {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return nullptr;
  UiFrameHits& cache = e->System<UiFrameHits>();
  const uint64_t frame = e->GetTime().frameCount;
  bool fresh = cache.valid && cache.frame == frame && cache.at == screenPixels;
  // A hit removed since (by a handler earlier in the frame) means the answer is out of date.
  for (const auto& h : cache.hits) fresh = fresh && static_cast<bool>(h);
  if (!fresh) {
    cache.hits.clear();
    for (SceneObject* o : UiRaycastAll(screenPixels)) cache.hits.emplace_back(o);
    cache.valid = true;
    cache.frame = frame;
    cache.at = screenPixels;
  }
  return cache.hits.empty() ? nullptr : cache.hits.front().Get();
}

SceneObject* UiPressHandlerOf(SceneObject* hit) {
  for (SceneObject* o = hit; o; o = o->Parent())
    if (Scan(*o).handler) return o;
  return nullptr;
}

}  // namespace sk
