/*
 * Walks every loaded scene's trees from the roots down, comparing what each object and component
 * says of itself with where the walk found it. Mismatches gather as text, then the routines and
 * systems append theirs.
 */
#include "engine/core/engine.h"

#include <unordered_set>

namespace sk {

std::string Engine::Validate() {
  std::string out;
  std::unordered_set<const Object*> seen;
  auto fault = [&](const SceneObject& o, const std::string& what) { out += "'" + o.Path() + "': " + what + "\n"; };
  auto visit = [&](auto& self, const SceneObject& o, const SceneObject* parent, const Scene* scene) -> void {
    // A fault doesn't stop the walk, so one object can give several lines.
    if (!seen.insert(&o).second) fault(o, "reached twice");
    if (!o.IsAlive()) fault(o, "in a scene but removed");
    if (o.Parent() != parent) fault(o, "names another parent than the one holding it");
    if (o.GetScene() != scene) fault(o, "names another scene than the one holding it");
    for (const auto& c : o.Components()) {
      if (!c) {
        fault(o, "lists an empty component");
        // The checks below dereference c.
        continue;
      }
      if (&c->GetObject() != &o) fault(o, "lists a " + std::string(c->Type().name) + " owned by another object");
      if (!c->IsAlive()) fault(o, "lists a removed " + std::string(c->Type().name));
      if (!seen.insert(c.get()).second) fault(o, "lists a " + std::string(c->Type().name) + " twice");
    }
    for (const auto& child : o.Children()) {
      if (child) self(self, *child, &o, scene);
      else fault(o, "holds an empty child");
    }
  };
  // Roots must name no parent, hence the null; an empty root is passed over without a fault.
  for (Scene* scene : LoadedScenes())
    for (const auto& root : scene->Roots())
      if (root) visit(visit, *root, nullptr, scene);
  out += Routines().Validate();
  out += ValidateSystems();
  return out;
}

}  // namespace sk
