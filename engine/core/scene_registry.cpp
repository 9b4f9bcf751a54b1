/*
 * Keeps scene builders in a map sorted by name; registering a name again replaces its builder in
 * place, so a pointer got earlier from Find reaches the new one.
 */
#include "engine/core/scene_registry.h"

namespace sk {

void SceneRegistry::Register(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }

const SceneBuilder* SceneRegistry::Find(const std::string& name) const {
  auto it = builders_.find(name);
  return it == builders_.end() ? nullptr : &it->second;
}

std::string SceneRegistry::Names() const {
  std::string s;
  for (auto& [n, b] : builders_) s += (s.empty() ? "" : ", ") + n;
  return s.empty() ? "none" : s;
}

}  // namespace sk
