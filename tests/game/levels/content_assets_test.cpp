// The shipped content loads: every prefab, both scenes, every animation graph and material, and every
// built-in level validates.
#include "engine/anim/anim_assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/fx/material.h"
#include "engine/serial/assets.h"
#include "engine/serial/prefab.h"
#include "engine/serial/scene_file.h"
#include "game/levels/level_file.h"
#include "tests/game/levels/shipped_assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sk {
namespace {

namespace fs = std::filesystem;

// Finds the shipped files on disk and puts them through the loaders, so a prefab, graph, material
// or level added later is tested without a change here. Files turns paths into asset names, which
// go to Assets::Load as they are, while level files get their extension back. Only the two scenes
// are named by hand. A failed load reports the loader's own error text.
class ContentAssets : public ::testing::Test {
 protected:
  // Asset paths (relative to the assets root, without the extension) of the *.json files below a folder.
  static std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> out;
    const fs::path root(SK_SOURCE_ASSETS_DIR);
    for (const auto& e : fs::recursive_directory_iterator(root / folder))
      if (e.path().extension() == ".json") out.push_back(fs::relative(e.path(), root).replace_extension().string());
    // Directory order is unspecified; sorting gives the same order on each run. An entry reads
    // like "prefabs/Crab".
    std::sort(out.begin(), out.end());
    return out;
  }
  test::ShippedAssets assets_;
  Engine engine;
};

TEST_F(ContentAssets, EveryPrefabLoads) {
  const std::vector<std::string> prefabs = Files("prefabs");
  // Without these names an empty folder would pass, as the loop below would have nothing to load.
  for (const char* wanted : {"OutfitItem", "Shade", "Sunscreen", "IceTank", "Crab", "Seagull", "Litter", "Finish"})
    EXPECT_NE(std::find(prefabs.begin(), prefabs.end(), std::string("prefabs/") + wanted), prefabs.end()) << wanted;
  for (const std::string& p : prefabs) {
    std::string error;
    EXPECT_TRUE(Assets::Load<Prefab>(p, &error)) << error;
  }
}

TEST_F(ContentAssets, EveryGraphAndMaterialLoads) {
  for (const std::string& g : Files("anim")) {
    std::string error;
    EXPECT_TRUE(Assets::Load<AnimationGraph>(g, &error)) << error;
  }
  for (const std::string& m : Files("materials")) {
    std::string error;
    EXPECT_TRUE(Assets::Load<Material>(m, &error)) << error;
  }
}

TEST_F(ContentAssets, BothScenesBuild) {
  for (const char* scene : {"scenes/InitScene.json", "scenes/Game.json"}) {
    // The roots stay in this vector and are never adopted into the engine, so the scene is built
    // but not run.
    std::vector<std::unique_ptr<SceneObject>> roots;
    std::string error;
    EXPECT_TRUE(LoadObjectFile(scene, roots, error)) << error;
    EXPECT_FALSE(roots.empty()) << scene;
  }
}

TEST_F(ContentAssets, TwentyBuiltInLevelsValidate) {
  // Captures from before the load, so an error that is only logged fails the test even when the
  // result is ok.
  LogCapture log;
  LevelLoadResult levels = LoadBuiltInLevels();
  ASSERT_TRUE(levels.ok()) << levels.error;
  EXPECT_EQ(levels.levels.size(), 20u);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  // Each file on disk is also loaded alone, so a failure is reported for that one file.
  for (const std::string& f : Files("levels")) {
    LevelLoadResult one = LoadLevelFile(test::ShippedAssets::File(f + ".json"));
    EXPECT_TRUE(one.ok()) << one.error;
  }
}

}  // namespace
}  // namespace sk
