// Animation graphs and clips as shared assets: Assets::Load<AnimationGraph>("anim/crab") reads
// assets/anim/crab.json once and every animator naming it shares it. Clips a graph names by path are
// assets too, so a clip used by several graphs is read once. Errors are one line that starts with the file.
#pragma once

#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_graph.h"
#include "engine/serial/assets.h"

#include <memory>
#include <string>

namespace sk {

template <>
struct AssetTraits<AnimationGraph> {
  static constexpr const char* kExtension = ".json";
  static std::shared_ptr<AnimationGraph> Load(const std::string& fullPath, std::string& error);
};

template <>
struct AssetTraits<AnimationClip> {
  static constexpr const char* kExtension = ".json";
  static std::shared_ptr<AnimationClip> Load(const std::string& fullPath, std::string& error);
};

}  // namespace sk
