/*
 * Turns a file holding one object tree into a shared, detached template and has the current engine
 * make live copies of it; a file that cannot be read, built or accepted gives null with the
 * message in error.
 */
#include "engine/serial/prefab.h"

#include "engine/core/engine.h"
#include "engine/serial/scene_file.h"

namespace sk {

std::shared_ptr<Prefab> AssetTraits<Prefab>::Load(const std::string& fullPath, std::string& error) {
  std::string name = Assets::DisplayName(fullPath);
  Json doc;
  if (!JsonUtility::ReadFile(fullPath, doc, error, name)) return nullptr;
  std::vector<std::unique_ptr<SceneObject>> roots;
  if (!BuildObjects(doc, name, roots, error)) return nullptr;
  // An empty list and a list of two both end here, so front() below is valid.
  if (roots.size() != 1) {
    error = name + ": a prefab file holds exactly one object, this one has " + std::to_string(roots.size());
    return nullptr;
  }
  return std::make_shared<Prefab>(std::move(roots.front()), name);
}

std::string PrefabPath(const std::string& name) { return "prefabs/" + name + ".json"; }

SceneObject* Instantiate(const Prefab& prefab, Transform* parent) {
  return Engine::Current().Instantiate(prefab.Root(), parent);
}

SceneObject* Instantiate(const Prefab& prefab, glm::vec3 position, glm::quat rotation, Transform* parent) {
  return Engine::Current().Instantiate(prefab.Root(), position, rotation, parent);
}

}  // namespace sk
