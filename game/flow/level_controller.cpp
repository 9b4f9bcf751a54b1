#include "game/flow/level_controller.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_state_subscription.h"
#include "game/flow/saved_level.h"

namespace sk {

SK_REGISTER_COMPONENT(LevelController)

// The level source of the game scene hands the templates over before this runs; a list written in the
// scene is there too. The counter's readers in the scene (the level label, the progress bar) start before
// this controller, so the match cannot wait for the start when the list is already known.
void LevelController::OnCreate() {
  if (!_levels.empty()) FollowSaved();
}

void LevelController::FollowSaved() {
  if (followedSave_ || _levels.empty()) return;
  followedSave_ = true;
  std::vector<std::string> names;
  names.reserve(_levels.size());
  for (int i = 0; i < static_cast<int>(_levels.size()); ++i) names.push_back(LevelName(i));
  FollowSavedLevel(names);
}

std::string LevelController::LevelName(int index) const {
  if (index < 0 || index >= static_cast<int>(_levels.size()) || !_levels[static_cast<size_t>(index)]) return {};
  return _levels[static_cast<size_t>(index)]->Name();
}

void LevelController::OnStart() {
  FollowSaved();
  gameState_.Follow(this);
  GameController* controller = GameController::Instance();
  if (!controller) return;  // reported by the subscription
  controller->OnLevelChanged.Subscribe(this, &LevelController::OnLevelChanged);
  OnLevelChanged(controller->GetLevel());
}

void LevelController::OnGameStateChanged(GameState state) {
  if (state == GameState::WaitingForInput && stale_) RebuildCurrent();
  if (state != GameState::Win) return;
  GameController* controller = GameController::Instance();
  if (!controller) return;
  const int level = controller->GetLevel();
  if (level >= GameController::kLastLevel) {
    // Written all the same, so a store that held a value beyond the range holds the last level from now on.
    Log::Warning("LevelController on '{}': level {} is the last one; the counter stays there", GetObject().Path(),
                 level + 1LL);
    controller->SetLevel(GameController::kLastLevel);
    StoreLevelReached(GameController::kLastLevel, LevelName(TemplateIndex(GameController::kLastLevel)));
    return;
  }
  controller->SetLevel(level + 1);
  StoreLevelReached(level + 1, LevelName(TemplateIndex(level + 1)));
}

int LevelController::TemplateIndex(int level) const {
  const int n = static_cast<int>(_levels.size());
  if (n == 0) return -1;
  // A damaged store may hold a negative counter; it still names a template.
  const int index = level % n;
  return index < 0 ? index + n : index;
}

void LevelController::ReplaceLevel(size_t index, Asset<Prefab> level) {
  if (index >= _levels.size()) return;
  _levels[index] = std::move(level);
  if (static_cast<int>(index) == currentIndex_) stale_ = true;
}

void LevelController::RebuildCurrent() {
  if (currentIndex_ >= 0) LayOut(currentIndex_);
}

void LevelController::OnLevelChanged(int level) {
  const int index = TemplateIndex(level);
  LayOut(index);
  if (index < 0)
    Log::Error("LevelController on '{}': no level templates in _levels, level {} has no layout", GetObject().Path(),
               level);
  else if (!_levels[static_cast<size_t>(index)])
    Log::Error("LevelController on '{}': _levels[{}] is empty, level {} has no layout", GetObject().Path(), index,
               level);
}

void LevelController::LayOut(int index) {
  if (SceneObject* current = _currentLevel.Get()) {
    // Out of play now; the object itself goes at the end of the frame.
    current->SetActive(false);
    Destroy(current);
  }
  _currentLevel.Reset();
  stale_ = false;
  currentIndex_ = index >= 0 && _levels[static_cast<size_t>(index)] ? index : -1;
  if (currentIndex_ < 0) return;
  const Asset<Prefab>& levelTemplate = _levels[static_cast<size_t>(index)];
  const Transform& placement = levelTemplate->Root().GetTransform();
  _currentLevel = Instantiate(*levelTemplate, placement.LocalPosition(), placement.LocalRotation());
}

void LevelController::Reflect(FieldVisitor& v) { v.Field("_levels", _levels); }

}  // namespace sk
