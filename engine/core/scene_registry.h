// The scenes the engine can load, by name, each with the way to build its objects (a scene file registers
// through RegisterSceneFile of engine/serial/scene_file.h).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sk {

class SceneObject;

// Builds the detached root objects of a scene; on failure returns false with a message and builds nothing.
using SceneBuilder = std::function<bool(std::vector<std::unique_ptr<SceneObject>>& roots, std::string& error)>;

class SceneRegistry {
 public:
  void Register(const std::string& name, SceneBuilder builder);
  bool Has(const std::string& name) const { return builders_.count(name) != 0; }
  const SceneBuilder* Find(const std::string& name) const;
  std::string Names() const;

 private:
  std::map<std::string, SceneBuilder> builders_;
};

}  // namespace sk
