/*
 * Reads a clip or graph file into JSON and passes it to the type's FromJson under its display
 * name; a failure in either step gives null.
 */
#include "engine/anim/anim_assets.h"

#include "engine/serial/json_utility.h"

namespace sk {

std::shared_ptr<AnimationClip> AssetTraits<AnimationClip>::Load(const std::string& fullPath, std::string& error) {
  const std::string name = Assets::DisplayName(fullPath);
  Json j;
  if (!JsonUtility::ReadFile(fullPath, j, error, name)) return nullptr;
  return AnimationClip::FromJson(j, name, error);
}

std::shared_ptr<AnimationGraph> AssetTraits<AnimationGraph>::Load(const std::string& fullPath, std::string& error) {
  const std::string name = Assets::DisplayName(fullPath);
  Json j;
  if (!JsonUtility::ReadFile(fullPath, j, error, name)) return nullptr;
  // Clips named by path go back through the asset system, which is what lets several graphs share
  // one.
  auto clips = [](const std::string& path, std::string& e) -> std::shared_ptr<const AnimationClip> {
    return Assets::LoadNamedInFile<AnimationClip>(path, &e);
  };
  return AnimationGraph::FromJson(j, name, clips, error);
}

}  // namespace sk
