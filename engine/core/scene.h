// Scenes: named sets of root objects. Scenes are registered by name with a way to build their objects;
// loading one replaces every loaded scene but the persistent one, which holds the objects kept across loads.
#pragma once

#include "engine/core/event.h"
#include "engine/core/scene_object.h"
#include "engine/core/scene_registry.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sk {

class Scene {
 public:
  explicit Scene(std::string name, bool persistent = false) : name_(std::move(name)), persistent_(persistent) {}
  const std::string& Name() const { return name_; }
  bool IsPersistent() const { return persistent_; }
  const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots_; }
  // The first root, or the first object by path "Root/Child", with this name.
  SceneObject* Find(std::string_view path) const;

 private:
  friend class Engine;
  friend class Transform;
  std::string name_;
  bool persistent_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
};

// Progress of an asynchronous load, 0 to 1; done once the scene is in place (or the load failed).
struct SceneLoadOperation {
  std::string sceneName;
  float progress = 0;
  bool isDone = false;
  bool failed = false;
  std::string error;
  Event<> OnCompleted;
};

}  // namespace sk
