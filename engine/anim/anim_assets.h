// Loading of animation graphs and clips from JSON files, each file read once and shared by every animator
// that uses it. Paths are relative to the assets root (absolute paths are taken as they are); ".json" is
// added to a path without an extension. Clips named inside a graph are found the same way.
// This stands in for the engine's shared asset store until animation assets are registered there.
#pragma once

#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_graph.h"

#include <memory>
#include <string>
#include <string_view>

namespace sk {

class AnimAssets {
 public:
  // On failure: null, and the one-line reason (file, field, line) in `error`, or as an error line when no
  // error string is given.
  static std::shared_ptr<const AnimationGraph> LoadGraph(std::string_view path, std::string* error = nullptr);
  static std::shared_ptr<const AnimationClip> LoadClip(std::string_view path, std::string* error = nullptr);

  // The folder relative paths start from; the source tree's assets folder unless set.
  static const std::string& Root();
  static void SetRoot(std::string root);
  static std::string Resolve(std::string_view path);
  // Forgets the loaded files (tests, tools); animators keep the graphs they hold.
  static void ClearCache();
};

}  // namespace sk
