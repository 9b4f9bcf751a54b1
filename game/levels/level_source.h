// Hands the game scene's level controller its level templates when the scene is built: the set the
// application chose (a --levels file or folder) when there is one, else the built-in levels. It sits on the
// controller's own object, before the controller, and fills the list when it is created, so the controller
// has its levels when it is created too and works exactly as with a list written in the scene (it matches
// the save against them then; a list that comes later is matched at its start).
#pragma once

#include "engine/core/component.h"
#include "engine/serial/assets.h"
#include "engine/serial/prefab.h"

#include <vector>

namespace sk {

class LevelSource final : public Behaviour {
  SK_COMPONENT(LevelSource)
 public:
  // The levels every game scene built from now on plays, instead of the built-in ones.
  static void SetLevelOverride(std::vector<Asset<Prefab>> levels);
  static void ClearLevelOverride();
  static bool HasLevelOverride();
  // Puts `level` in place of the override's level `index` (a reloaded file); nothing without one there.
  static void ReplaceOverride(size_t index, Asset<Prefab> level);

  void OnCreate() override;
};

}  // namespace sk
