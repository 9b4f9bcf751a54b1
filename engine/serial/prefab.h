// Prefabs: object templates loaded from prefab files (assets/prefabs/<name>.json, an object-tree file holding
// exactly one object; see scene_file.h). A template is a detached tree: never active, never in a scene, so
// none of its behaviours is ever called. Copies are made with Instantiate; references inside the template
// point into each copy's own objects.
#pragma once

#include "engine/core/scene_object.h"
#include "engine/serial/assets.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>

namespace sk {

class Prefab {
 public:
  Prefab(std::unique_ptr<SceneObject> root, std::string path) : root_(std::move(root)), path_(std::move(path)) {}
  Prefab(const Prefab&) = delete;
  Prefab& operator=(const Prefab&) = delete;

  const SceneObject& Root() const { return *root_; }
  const std::string& Name() const { return root_->Name(); }
  // The file it came from, as messages name it (relative to the assets root when below it).
  const std::string& Path() const { return path_; }

 private:
  std::unique_ptr<SceneObject> root_;
  std::string path_;
};

template <>
struct AssetTraits<Prefab> {
  static constexpr const char* kExtension = ".json";
  static std::shared_ptr<Prefab> Load(const std::string& fullPath, std::string& error);
};

// The asset path of a prefab by name ("Crab", "beach/Palm"): prefabs/<name>.json.
std::string PrefabPath(const std::string& name);

// A live copy in the active scene (or under the parent), through the current engine.
SceneObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
SceneObject* Instantiate(const Prefab& prefab, glm::vec3 position, glm::quat rotation, Transform* parent = nullptr);

}  // namespace sk
