// Scenes: named sets of root objects. Scenes are registered by name with a way to build their objects;
// loading one replaces every loaded scene but the persistent one, which holds the objects kept across loads.
#pragma once

#include "engine/core/event.h"
#include "engine/core/scene_object.h"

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

// Builds the detached root objects of a scene; on failure returns false with a message and builds nothing.
using SceneBuilder = std::function<bool(std::vector<std::unique_ptr<SceneObject>>& roots, std::string& error)>;

// Progress of an asynchronous load, 0 to 1; done once the scene is in place (or the load failed).
struct SceneLoadOperation {
  std::string sceneName;
  float progress = 0;
  bool isDone = false;
  bool failed = false;
  std::string error;
  Event<> OnCompleted;
};

class SceneRegistry {
 public:
  void Register(const std::string& name, SceneBuilder builder);
  // A scene made from a scene file (JSON object tree).
  void RegisterFile(const std::string& name, const std::string& path);
  bool Has(const std::string& name) const { return builders_.count(name) != 0; }
  const SceneBuilder* Find(const std::string& name) const;
  std::string Names() const;

 private:
  std::map<std::string, SceneBuilder> builders_;
};

}  // namespace sk
