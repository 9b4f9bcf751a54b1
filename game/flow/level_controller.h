// Keeps exactly one live copy of the level layout that belongs to the stored level counter. A won level
// advances the counter at once (the game controller announces it later) and stores the name of the level it
// now stands for; the announcement swaps the layout. The layouts repeat in a cycle once the counter passes
// their number. Before anything reads the counter in its scene (when it is created with its templates, else
// at its start), the stored counter is matched by that name against its templates, so a save made with
// another list of levels goes on at the level the player reached (game/flow/saved_level.h). A template
// replaced while its layout is in play (a level file reloaded) is laid out anew at the next attempt, or at
// once on request.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/serial/assets.h"
#include "engine/serial/prefab.h"
#include "game/flow/game_state.h"
#include "game/flow/game_state_subscription.h"

#include <string>
#include <vector>

namespace sk {

class LevelController final : public Behaviour {
  SK_COMPONENT(LevelController)

 public:
  void SetLevels(std::vector<Asset<Prefab>> levels) { _levels = std::move(levels); }
  const std::vector<Asset<Prefab>>& Levels() const { return _levels; }
  SceneObject* CurrentLevel() const { return _currentLevel.Get(); }
  // The template index of a level counter: the counter modulo the number of templates, never negative.
  // -1 when there are no templates.
  int TemplateIndex(int level) const;
  // Puts `level` in place of template `index` (out of range: nothing).
  void ReplaceLevel(size_t index, Asset<Prefab> level);
  // Lays the layout in play out again from its template, now.
  void RebuildCurrent();

  void OnGameStateChanged(GameState state);
  void OnLevelChanged(int level);

  // The name that identifies template `index` in a save: its root's name; empty for an empty entry.
  std::string LevelName(int index) const;

  void OnCreate() override;
  void OnStart() override;
  void Reflect(FieldVisitor& v) override;

 private:
  std::vector<Asset<Prefab>> _levels;
  Ref<SceneObject> _currentLevel;
  void LayOut(int index);
  void FollowSaved();
  bool followedSave_ = false;
  int currentIndex_ = -1;
  bool stale_ = false;  // its template was replaced since it was laid out
  GameStateSubscription gameState_;
};

}  // namespace sk
