// The two scenes a start-up test needs: "InitScene" holding an Initializer, and an empty "Game".
#pragma once

#include "app_core/bootstrap/initializer.h"
#include "engine/core/engine.h"

namespace sk::test {

inline void RegisterBootScenes(Engine& engine) {
  engine.SceneList().Register("InitScene", [](auto& roots, std::string&) {
    auto o = SceneObject::CreateDetached("Initializer");
    o->AddComponent<Initializer>();
    roots.push_back(std::move(o));
    return true;
  });
  engine.SceneList().Register("Game", [](auto& roots, std::string&) {
    roots.push_back(SceneObject::CreateDetached("GameContent"));
    return true;
  });
}

}  // namespace sk::test
