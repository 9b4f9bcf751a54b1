// Object-tree files: scenes, prefabs and levels as JSON. Loading builds detached trees and either returns
// all of them or, on any error, nothing (and one error line naming the file, the object path, the component
// and the field). Saving writes the same format back; references inside the saved set become paths.
// The file format is described in docs/formats.md.
#pragma once

#include "engine/core/scene_object.h"
#include "engine/serial/json_utility.h"

#include <memory>
#include <string>
#include <vector>

namespace sk {

class SceneRegistry;

// Builds the roots of a parsed document; `file` names it in messages. On failure `roots` is left empty.
bool BuildObjects(const Json& doc, const std::string& file, std::vector<std::unique_ptr<SceneObject>>& roots,
                  std::string& error);
// Reads a file (relative to the assets root, or absolute) and builds its roots.
bool LoadObjectFile(const std::string& path, std::vector<std::unique_ptr<SceneObject>>& roots, std::string& error);
// The same from text already in memory.
bool LoadObjectText(std::string_view text, const std::string& file, std::vector<std::unique_ptr<SceneObject>>& roots,
                    std::string& error);

// Registers a scene built from a scene file (a path as LoadObjectFile takes it).
void RegisterSceneFile(SceneRegistry& registry, const std::string& name, const std::string& path);

// The document of these trees ({"objects": [...]}), as plain objects: a placed prefab is written out whole,
// with its current values. Values at their defaults (active, no offset, ...) are left out. A reference to an object in the set becomes its path from
// the top of the set; one that leads outside is saved as null (a warning says so when the path is ambiguous).
Json SaveObjects(const std::vector<const SceneObject*>& roots);
// The object and everything below it, as indented JSON for reading (references show their full path).
std::string DumpObject(const SceneObject& object);

}  // namespace sk
