// The game's two scenes by name, built from their files in the assets folder (scenes/<name>.json), so the
// scene manager can load "InitScene" and "Game" like any registered scene.
#pragma once

#include "engine/core/scene.h"

namespace sk {

void RegisterGameScenes(SceneRegistry& registry);

}  // namespace sk
