// Level files: one beach course as placements of named prefabs (see docs/levels.md). A file is checked
// against the level rules before anything is built; a bad file gives no level and one error line that names
// the file, the object and the field. Each good file becomes one level template: a root named after the
// level, holding the placed objects in file order, ready for the level controller to copy.
#pragma once

#include "engine/serial/assets.h"
#include "engine/serial/json_utility.h"
#include "engine/serial/prefab.h"

#include <string>
#include <vector>

namespace sk {

struct LevelLoadResult {
  std::vector<Asset<Prefab>> levels;
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

// Checks a parsed level document; empty when it is good, else the one-line reason starting with `file`.
std::string ValidateLevel(const Json& doc, const std::string& file);

// One level from text in memory or from a file (a path as given, relative to the working folder).
LevelLoadResult LoadLevelText(std::string_view text, const std::string& file);
LevelLoadResult LoadLevelFile(const std::string& path);
// A level file, or every *.json in a folder (not below it) in name order. The first bad file fails the
// whole load; an empty folder is an error too, since a game needs at least one level.
LevelLoadResult LoadLevels(const std::string& path);
// The files LoadLevels reads for `path`, in the order of its levels: the file itself, or a folder's *.json
// in name order. An error line when the folder cannot be read.
std::vector<std::string> LevelFilesOf(const std::string& path, std::string& error);
// The levels shipped in the assets folder (levels/). A bad one is logged as an error and skipped, so one
// broken file never stops the game; `error` is set only when no level at all could be loaded.
LevelLoadResult LoadBuiltInLevels();
// The built-in levels' folder as an asset path.
inline constexpr const char* kBuiltInLevelsFolder = "levels";

}  // namespace sk
