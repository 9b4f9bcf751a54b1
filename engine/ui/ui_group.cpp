/*
 * Combines group settings by walking from an object up to its root on each query, caching nothing,
 * so changed flags or parents count at once.
 */
#include "engine/ui/ui_group.h"

#include "engine/core/math.h"
#include "engine/core/scene_object.h"

#include <cmath>

namespace sk {
namespace {

float Clean(float a) { return std::isnan(a) ? 0.0f : Clamp01(a); }

// Every enabled group on the object and its ancestors, nearest first.
template <class Fn>
void ForGroupsAbove(const SceneObject& object, Fn fn) {
  // The object's own groups count too; with none found, the callers keep their starting 1 or true.
  for (const SceneObject* o = &object; o; o = o->Parent())
    for (auto& c : o->Components())
      if (auto* g = dynamic_cast<const UiGroup*>(c.get()); g && g->IsAlive() && g->IsEnabled()) fn(*g);
}

}  // namespace

// Cleaned on reading as well, since Reflect exposes alpha_ directly and can bypass SetAlpha.
float UiGroup::GetAlpha() const { return Clean(alpha_); }
void UiGroup::SetAlpha(float alpha) { alpha_ = Clean(alpha); }

float UiGroup::EffectiveAlpha(const SceneObject& object) {
  float a = 1.0f;
  // Groups of 0.5 and 0.4 give 0.2.
  ForGroupsAbove(object, [&](const UiGroup& g) { a *= g.GetAlpha(); });
  return a;
}

bool UiGroup::EffectiveInteractable(const SceneObject& object) {
  bool on = true;
  ForGroupsAbove(object, [&](const UiGroup& g) { on = on && g.interactable_; });
  return on;
}

bool UiGroup::EffectiveBlocksRaycasts(const SceneObject& object) {
  bool on = true;
  ForGroupsAbove(object, [&](const UiGroup& g) { on = on && g.blocksRaycasts_; });
  return on;
}

void UiGroup::Reflect(FieldVisitor& v) {
  v.Field("alpha", alpha_);
  v.Field("interactable", interactable_);
  v.Field("blocksRaycasts", blocksRaycasts_);
}

SK_REGISTER_COMPONENT(UiGroup)

}  // namespace sk
