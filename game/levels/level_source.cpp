/*
 * Chooses between the run's level override and the built-in levels, and hands the result to the
 * controller on the same object once, on creation. The override is one static shared by all
 * scenes, so it must be set before a scene is built to count there.
 */
#include "game/levels/level_source.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "game/flow/level_controller.h"
#include "game/levels/level_file.h"

#include <optional>

namespace sk {

SK_REGISTER_COMPONENT(LevelSource)

namespace {
// An empty optional means no override; an override holding an empty list still counts as one and
// keeps the built-in levels out.
std::optional<std::vector<Asset<Prefab>>>& Override() {
  static std::optional<std::vector<Asset<Prefab>>> levels;
  return levels;
}
}  // namespace

void LevelSource::SetLevelOverride(std::vector<Asset<Prefab>> levels) { Override() = std::move(levels); }
void LevelSource::ClearLevelOverride() { Override().reset(); }
bool LevelSource::HasLevelOverride() { return Override().has_value(); }
void LevelSource::ReplaceOverride(size_t index, Asset<Prefab> level) {
  if (Override() && index < Override()->size()) (*Override())[index] = std::move(level);
}

void LevelSource::OnCreate() {
  LevelController* controller = GetObject().GetComponent<LevelController>();
  if (!controller) {
    Log::Error("LevelSource on '{}': there is no LevelController on this object; no levels are handed out",
               GetObject().Path());
    return;
  }
  if (Override()) {
    // Passed without a move, so the override stays filled for later scenes.
    controller->SetLevels(*Override());
    return;
  }
  LevelLoadResult builtIn = LoadBuiltInLevels();
  if (!builtIn.ok()) Log::Error("{}", builtIn.error);
  controller->SetLevels(std::move(builtIn.levels));
}

}  // namespace sk
