// Object-tree files: scenes, prefabs and levels as JSON. Loading builds detached trees and either returns
// all of them or, on any error, nothing (and one error line naming the file, the object path, the component
// and the field). Saving writes the same format back; references inside the saved set become paths.
//
// Document:   {"name": "Calm Morning" (optional, ignored), "objects": [OBJECT, ...]}
//             A prefab file is the same document with exactly one object.
// OBJECT:     {"name": "Crab", "active": true, "position": [x, y, z], "rotation": [x, y, z], "scale": [x, y, z],
//              "components": [COMPONENT, ...], "children": [OBJECT, ...]}
//             Only "name" is required. Position, rotation and scale are local: rotation in Euler degrees
//             (four numbers are a quaternion x, y, z, w), scale three numbers or one for all axes.
// COMPONENT:  {"type": "Crab", "enabled": true, "fields": {"_moveRange": 2, ...}}
//             "type" is the registered name; "enabled" is for behaviours only. Type "Transform" sets the
//             fields of the object's own Transform instead of adding one.
// PLACEMENT:  {"prefab": "Crab", "name": "Crab (2)", "active", "position", "rotation", "scale",
//              "fields": {"Crab": {...}, "Claw/Pincer:Collider": {...}}, "children": [OBJECT, ...]}
//             A copy of assets/prefabs/<prefab>.json (names may have folders: "beach/Palm"). The placement's
//             values replace the prefab root's; "fields" overrides fields of the copy: "Type" is the first
//             component of that type on the root or below (depth first, root first), "Child/Path:Type" the
//             first of that type on the object at that path below the root. "children" are added after the
//             prefab's own. A prefab may hold placements of other prefabs, but never (through any chain) itself.
// Field values use the reflection codecs (reflect.h, field_codecs.h). A reference is
//             {"ref": "Top/Child/Grandchild", "component": "Type"}: a path of names from the top of the file
//             (in a prefab's own file, from the prefab root), resolved once the whole file is built; without
//             "component" it takes the object, or its first component of the wanted type.
// Unknown keys, component types and fields are errors, as are missing prefabs and bad references.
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
