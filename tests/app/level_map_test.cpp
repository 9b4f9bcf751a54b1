// `--map` draws each object of a small level where it stands, in its kind's colour, on a sand strip of
// 8 pixels a metre; a run without offscreen GL is skipped with the reason.
#include "app/level_map.h"
#include "engine/fx/texture.h"
#include "game/levels/level_file.h"
#include "tests/e2e/e2e_run.h"
#include "tests/engine/render/gl_test_context.h"

#include <cmath>

namespace sk::test {
namespace {

using sk::testing::Near;
using sk::testing::Rgba;

Rgba Of(Color c) {
  auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return {byte(c.r), byte(c.g), byte(c.b), 255};
}

class LevelMapTest : public EndToEnd {};

TEST_F(LevelMapTest, EachObjectIsDrawnWhereItStandsInItsKindsColour) {
  { SK_OPEN_GL_OR_SKIP(gl, 16, 16); }
  const std::string level = std::string(SK_TEST_FIXTURES_DIR) + "/tools/map_level.json";
  const std::string png = Path("map.png");
  const RunOutcome run = Run({"--levels", level, "--map", png});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("map of 1 level written to"), std::string::npos) << run.out;
  std::string error;
  const std::shared_ptr<Texture> picture = Texture::LoadPng(png, error);
  ASSERT_TRUE(picture) << error;

  const LevelLoadResult loaded = LoadLevels(level);
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  const LevelMap map = PlanLevelMap(loaded.levels);
  ASSERT_EQ(picture->Width(), map.width);
  ASSERT_EQ(picture->Height(), map.height);
  // 8 pixels a metre, z to the right from the start line, her left (x < 0) at the top.
  EXPECT_FLOAT_EQ(map.PixelOf(0, 0, 10).x - map.PixelOf(0, 0, 0).x, 80.0f);
  EXPECT_FLOAT_EQ(map.PixelOf(0, 1, 0).y - map.PixelOf(0, 0, 0).y, 8.0f);
  auto colourAt = [&](Vec2 p) {
    const Color32 c = picture->GetPixel(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
    return Rgba{c.r, c.g, c.b, c.a};
  };

  std::ifstream in(level);
  const nlohmann::json doc = nlohmann::json::parse(in);
  for (const nlohmann::json& o : doc["objects"]) {
    std::string kind = o["prefab"];
    if (kind.rfind("scenery/", 0) == 0) kind = "scenery";
    SCOPED_TRACE(kind);
    const float x = o["position"][0], z = o["position"][2];
    // The finish bar spans the beach: looked at beside her line, where nothing else stands; a piece's disc
    // carries its point's letter in the middle.
    Vec2 p = map.PixelOf(0, kind == "Finish" ? -9.0f : x, z);
    if (kind == "OutfitItem") p.x -= 6;
    const Rgba want = Of(MapColorOf(kind)), got = colourAt(p);
    EXPECT_TRUE(Near(got, want, 14)) << "at " << p.x << "," << p.y << ": " << got << ", want " << want;
  }
  // Between the objects: sand, and the paper beside the beach.
  const Rgba sand = colourAt(map.PixelOf(0, 8, 5)), paper = colourAt(map.PixelOf(0, -14, 5));
  for (const std::string kind : {"OutfitItem", "Shade", "Sunscreen", "IceTank", "Crab", "Seagull", "Finish", "scenery"})
    EXPECT_FALSE(Near(sand, Of(MapColorOf(kind)), 30)) << "sand looks like " << kind << ": " << sand;
  EXPECT_FALSE(Near(sand, paper, 10)) << "the beach stands out from the paper";
}

TEST_F(LevelMapTest, TheMapNeverTakesThePlaceOfALevelFile) {
  const std::string level = Path("mine.json");
  std::filesystem::copy_file(std::string(SK_TEST_FIXTURES_DIR) + "/tools/map_level.json", level);
  const auto before = std::filesystem::file_size(level);
  const RunOutcome run = Run({"--levels", level, "--map", level});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("give the map a file of its own"), std::string::npos) << run.err;
  EXPECT_EQ(std::filesystem::file_size(level), before);
}

TEST_F(LevelMapTest, ABadLevelFileIsRefusedAndNothingIsDrawn) {
  std::ofstream(Path("bad.json")) << R"({"objects": [{"prefab": "Crab"}]})";
  const RunOutcome run = Run({"--levels", Path("bad.json"), "--map", Path("map.png")});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("bad.json"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(Path("map.png")));
}

}  // namespace
}  // namespace sk::test
