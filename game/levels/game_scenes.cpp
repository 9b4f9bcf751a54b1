/*
 * Registers each scene under its name text and derives the file path from the same text, such as
 * scenes/Game.json.
 */
#include "game/levels/game_scenes.h"

#include "app_core/scenes/scene_name.h"
#include "engine/serial/scene_file.h"

#include <string>

namespace sk {

void RegisterGameScenes(SceneRegistry& registry) {
  for (SceneName name : {SceneName::InitScene, SceneName::Game}) {
    const std::string text = SceneNameText(name);
    RegisterSceneFile(registry, text, "scenes/" + text + ".json");
  }
}

}  // namespace sk
