// The pieces lying on the shipped first beach: each shows the look of its own point (hat, glasses, top,
// bottom, flip-flops) and none of the others, the point set by the level's fields after the prefab was made.
#include "engine/core/scene_object.h"
#include "game/beach/equippable_item.h"
#include "tests/game/game_scene_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace sk {
namespace {

class OutfitLooksTest : public test::GameSceneTest {};

TEST_F(OutfitLooksTest, EveryPieceOnTheSandShowsItsOwnPointsLookOnly) {
  UseLevel("01_calm_morning.json");
  BootToGame();
  Frames(2);  // the level is laid out once the scene's objects have started
  std::set<EquippablePointType> kinds;
  for (EquippableItem* item : engine.FindObjectsOfType<EquippableItem>(/*includeInactive=*/true)) {
    const std::string own = PointTypeName(item->PointType());
    SCOPED_TRACE(item->GetObject().Path() + " for " + own);
    const SceneObject* model = nullptr;
    for (const auto& child : item->GetObject().Children())
      if (child->Name() == "Model") model = child.get();
    ASSERT_NE(model, nullptr);
    int shown = 0;
    for (const auto& look : model->Children()) {
      EXPECT_EQ(look->ActiveSelf(), look->Name() == own) << look->Name();
      shown += look->ActiveSelf();
    }
    EXPECT_EQ(shown, 1);
    kinds.insert(item->PointType());
  }
  EXPECT_EQ(kinds.size(), 5u) << "the first beach holds one piece of every point";
}

}  // namespace
}  // namespace sk
