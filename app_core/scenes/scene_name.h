// The scenes of the game by name; the member name is the engine's scene name.
#pragma once

#include "engine/serial/reflect.h"

#include <optional>
#include <string_view>

namespace sk {

enum class SceneName : int32_t { InitScene = 0, Game = 1 };

// Exact, case-sensitive.
std::optional<SceneName> ParseSceneName(std::string_view text);
const char* SceneNameText(SceneName name);

}  // namespace sk

SK_ENUM(sk::SceneName, InitScene, Game)
