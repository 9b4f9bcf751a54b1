#include "game/levels/game_scenes.h"

#include "app_core/scenes/scene_name.h"

#include <string>

namespace sk {

void RegisterGameScenes(SceneRegistry& registry) {
  for (SceneName name : {SceneName::InitScene, SceneName::Game}) {
    const std::string text = SceneNameText(name);
    registry.RegisterFile(text, "scenes/" + text + ".json");
  }
}

}  // namespace sk
