// The shots: the shipped game drawn offscreen at 540 x 960 in each phase a player meets (the four pages, sun
// and shade, every piece worn, a torn piece, a crab's and a gull's strike, the burn, the podium's win and
// loss, and the start of every built-in level), each saved as a PNG and checked for what must hold in it:
// colours that must be there, objects seen where the camera puts them, the burn redder than the sun, the
// shade darker than the sand. `make shots` writes them to build/shots/ and tiles them into contact_sheet.png;
// in the test run they go under the test artefacts.
#include "app_core/data/prefs_key.h"
#include "engine/core/engine.h"
#include "engine/fx/texture.h"
#include "engine/render/camera.h"
#include "engine/render/png_writer.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/ui_font_file.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/beach/crab.h"
#include "game/beach/equipment_controller.h"
#include "game/beach/equippable_item.h"
#include "game/beach/equippable_point.h"
#include "game/beach/shadow.h"
#include "game/flow/game_controller.h"
#include "game/player/player_controller.h"
#include "tests/e2e/contact_sheet.h"
#include "tests/engine/render/gl_test_context.h"
#include "tests/game/game_scene_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace sk {
namespace {

namespace fs = std::filesystem;
using testing::PixelAt;
using testing::Rgba;

constexpr int kW = 540, kH = 960;

fs::path ShotsDir() {
  if (const char* dir = std::getenv("SK_SHOTS_DIR"); dir && *dir) return dir;
  return fs::path(SK_TEST_ARTIFACTS_DIR) / "shots";
}

// The pieces' colours as LOOK gives them, by point.
const Rgba kPieceColour[5] = {{0xFF, 0xC8, 0x3D, 255}, {0x8E, 0x6C, 0xEF, 255}, {0xFF, 0x6F, 0x61, 255},
                              {0x19, 0xB7, 0xA6, 255}, {0xFF, 0x7F, 0xB5, 255}};
const Rgba kCrab{0xE2, 0x46, 0x2C, 255};
const Rgba kPodium{0xD4, 0xAF, 0x37, 255};

// A lit surface of this albedo, in shadow or in the sun's band: the colour times some light level.
bool Lit(Rgba p, Rgba albedo, int tolerance = 26) {
  for (float k : {0.72f, 0.8f, 0.88f, 0.96f, 1.04f, 1.12f}) {
    auto near = [&](int a, int b) { return std::abs(a - std::min(255, static_cast<int>(b * k))) <= tolerance; };
    if (near(p.r, albedo.r) && near(p.g, albedo.g) && near(p.b, albedo.b)) return true;
  }
  return false;
}

struct Box {
  int x0, y0, x1, y1;  // pixels, top row 0, half-open
};

struct Picture {
  std::vector<std::uint8_t> px;
  Rgba At(int x, int y) const { return PixelAt(px, kW, std::clamp(x, 0, kW - 1), std::clamp(y, 0, kH - 1)); }
  int Count(Box b, const std::function<bool(Rgba)>& f) const {
    int n = 0;
    for (int y = std::max(0, b.y0); y < std::min(kH, b.y1); ++y)
      for (int x = std::max(0, b.x0); x < std::min(kW, b.x1); ++x) n += f(At(x, y));
    return n;
  }
  int CountLit(Box b, Rgba albedo) const { return Count(b, [&](Rgba p) { return Lit(p, albedo); }); }
  // Mean brightness (r + g + b) / 3 over the box.
  float Brightness(Box b) const {
    double sum = 0;
    int n = 0;
    for (int y = std::max(0, b.y0); y < std::min(kH, b.y1); ++y)
      for (int x = std::max(0, b.x0); x < std::min(kW, b.x1); ++x, ++n) {
        const Rgba p = At(x, y);
        sum += (p.r + p.g + p.b) / 3.0;
      }
    return n ? static_cast<float>(sum / n) : 0.0f;
  }
};

bool Sky(Rgba p) { return p.b > 200 && p.b > p.r + 20; }
bool Sand(Rgba p) { return p.r > 170 && p.g > 140 && p.b < p.r - 25 && p.b > 60; }
bool Skin(Rgba p) { return p.r > 150 && p.g > 90 && p.b > 60 && p.r > p.g + 12 && p.g > p.b; }
// Orange to yellow, also under the lose page's dimming.
bool Flame(Rgba p) { return p.r > 80 && p.r > 1.5f * p.g && p.g > 1.6f * p.b && p.g > 25; }
bool Ink(Rgba p) { return p.r > 235 && p.g > 235 && p.b > 235; }

class BeachShotsTest : public test::GameSceneTest {
 protected:
  void SetUp() override {
    test::GameSceneTest::SetUp();
    std::string error;
    gl_ = OffscreenGlContext::Open(kW, kH, error);
    if (!gl_) GTEST_SKIP() << "no offscreen GL context: " << error;
    ASSERT_TRUE(renderer_.Init(SK_SOURCE_ASSETS_DIR)) << renderer_.LastError();
  }

  Picture Shoot(const std::string& name, const std::string& caption) {
    renderer_.Draw(engine, kW, kH);
    Picture p{gl_->ReadPixelsRgba()};
    std::string error;
    EXPECT_TRUE(WritePng(ShotsDir() / (name + ".png"), kW, kH, p.px, error)) << error;
    std::ofstream(ShotsDir() / (name + ".txt")) << caption;
    return p;
  }
  // Boots the level, taps to start and plays `seconds` walking straight.
  void StartLevel(const std::string& fixture, double seconds) {
    if (!fixture.empty()) UseFixtureLevel("shots/" + fixture);
    BootToGame();
    Frames(2);
    Tap();
    ASSERT_EQ(State(), GameState::Gameplay);
    Frames(static_cast<int>(seconds * 60));
  }
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < seconds * 60; ++i) {
      if (done()) return true;
      engine.Frame(test::kFrame);
    }
    return done();
  }
  // Where a world point lands on the picture (top row 0), and whether it is in front of the camera.
  Vec2 OnScreen(Vec3 world, bool* inFront = nullptr) {
    const Vec3 s = Camera::Main(engine)->WorldToScreenPoint(world, {kW, kH});
    if (inFront) *inFront = s.z > 0;
    return {s.x, kH - s.y};
  }
  Box Around(Vec3 world, int half) {
    const Vec2 c = OnScreen(world);
    return {int(c.x) - half, int(c.y) - half, int(c.x) + half, int(c.y) + half};
  }
  // Her figure: from the sand under her feet to above her head, as wide as her shoulders and arms.
  Box Her() {
    const Vec3 at = PlayerController::Instance()->GetTransform().Position();
    const Vec2 feet = OnScreen({at.x, 0.0f, at.z}), head = OnScreen({at.x, 1.9f, at.z});
    const int half = static_cast<int>((feet.y - head.y) * 0.28f) + 4;
    return {int(feet.x) - half, int(head.y) - 4, int(feet.x) + half, int(feet.y) + 4};
  }
  EquippablePoint* Point(EquippablePointType type) {
    for (EquippablePoint* p : engine.FindObjectsOfType<EquippablePoint>())
      if (p->PointType() == type) return p;
    ADD_FAILURE() << "no point " << PointTypeName(type);
    return nullptr;
  }
  ScreenRect RectOf(const char* path) {
    SceneObject* o = engine.FindObject(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->GetComponent<UiRect>()->GetScreenRect() : ScreenRect{};
  }
  // White ink of a text inside its rectangle (the interface's y runs up).
  int InkIn(const Picture& p, const char* path) {
    const ScreenRect r = RectOf(path);
    return p.Count({int(r.min.x), kH - int(r.max.y), int(r.max.x), kH - int(r.min.y)}, Ink);
  }
  // The beach reads as a beach: sky across the top rows, sand across the bottom ones.
  void ExpectSkyAndSand(const Picture& p) {
    EXPECT_GT(p.Count({0, 100, kW, 180}, Sky), kW * 80 * 6 / 10) << "sky along the top";
    EXPECT_GT(p.Count({0, kH - 200, kW, kH}, Sand), kW * 200 * 7 / 10) << "sand along the bottom";
  }
  // She is centred in the lower half, walking away from the camera.
  void ExpectHerInTheLowerHalf(const Picture& p) {
    const Box her = Her();
    EXPECT_GT(her.y0, kH / 2 - 40) << "her head is in the lower half";
    EXPECT_LT(her.y1, kH - 40);
    EXPECT_NEAR((her.x0 + her.x1) / 2, kW / 2, kW * 0.2) << "about centred";
    EXPECT_GT(p.Count(her, Skin), 150) << "her skin shows";
  }

  std::unique_ptr<OffscreenGlContext> gl_;
  SceneRenderer renderer_;
};

TEST_F(BeachShotsTest, TheWaitingPageThePlayPageAndThePieceAhead) {
  UseLevel("01_calm_morning.json");
  BootToGame();
  Frames(40);
  const Picture waiting = Shoot("01_waiting", "waiting page, level 1");
  ExpectSkyAndSand(waiting);
  EXPECT_GT(InkIn(waiting, "Canvas/WaitingPage/Title"), 800);
  EXPECT_GT(InkIn(waiting, "Canvas/WaitingPage/Hint"), 300);

  Tap();
  Frames(60);
  const Picture play = Shoot("02_play_sun", "play page, in the sun");
  ExpectSkyAndSand(play);
  ExpectHerInTheLowerHalf(play);
  // The next piece ahead is seen where the camera puts it, in its own colour.
  const float me = PlayerController::Instance()->GetTransform().Position().z;
  const EquippableItem* next = nullptr;
  for (const EquippableItem* item : engine.FindObjectsOfType<EquippableItem>()) {
    const float z = item->GetTransform().Position().z;
    if (z > me + 3 && (!next || z < next->GetTransform().Position().z)) next = item;
  }
  ASSERT_NE(next, nullptr);
  EXPECT_GT(play.CountLit(Around(next->GetTransform().Position() + Vec3(0, 0.7f, 0), 22),
                          kPieceColour[static_cast<int>(next->PointType())]),
            8)
      << "the " << PointTypeName(next->PointType()) << " piece ahead";
}

TEST_F(BeachShotsTest, InTheShadeTheDiscIsDarkerThanTheSandAndTheTanHolds) {
  StartLevel("shade.json", 2.5);
  ASSERT_TRUE(PlayerController::Instance()->GetInShadow());
  const float tan = PlayerController::Instance()->GetTan();
  const Picture p = Shoot("03_shade", "in the shade");
  const Vec3 zone = engine.FindAnyObjectOfType<Shadow>()->GetTransform().Position();
  // Beside her inside the disc, and on the open sand beside the disc.
  // Beside her, just inside the disc's rim and just outside it (the disc is 4 m across), below the canopy.
  bool inFront = false;
  const Vec2 edge = OnScreen(zone + Vec3(2.5f, 0, -0.3f), &inFront);
  ASSERT_TRUE(inFront && edge.x < kW - 8 && edge.y < kH - 8) << "the sand beside the disc is in the picture";
  const float inside = p.Brightness(Around(zone + Vec3(1.3f, 0, -0.3f), 6));
  const float outside = p.Brightness(Around(zone + Vec3(2.5f, 0, -0.3f), 6));
  EXPECT_LT(inside, outside * 0.8f) << inside << " inside, " << outside << " outside";
  Frames(20);
  EXPECT_FLOAT_EQ(PlayerController::Instance()->GetTan(), tan);
}

TEST_F(BeachShotsTest, EachPieceShowsInItsColourWhereItIsWornAndATornOneGreys) {
  StartLevel("open_beach.json", 1.0);
  const struct {
    EquippablePointType type;
    const char* name;
    float top, bottom;  // the part of her figure it covers, 0 at her head's top to 1 at her feet
  } pieces[] = {
      {EquippablePointType::Head, "hat", 0.0f, 0.2f},     {EquippablePointType::Face, "sunglasses", 0.0f, 0.25f},
      {EquippablePointType::Top, "top", 0.2f, 0.45f},     {EquippablePointType::Bottom, "bottom", 0.42f, 0.62f},
      {EquippablePointType::Foots, "flip-flops", 0.85f, 1.05f},
  };
  int shot = 4;
  for (const auto& piece : pieces) {
    SCOPED_TRACE(piece.name);
    const Box her = Her();
    const auto band = [&](const Box& b) {
      const int h = b.y1 - b.y0;
      return Box{b.x0, b.y0 + int(h * piece.top), b.x1, b.y0 + int(h * piece.bottom)};
    };
    const Rgba colour = kPieceColour[static_cast<int>(piece.type)];
    const Picture before = Shoot("0" + std::to_string(shot) + "_before", "");
    ASSERT_TRUE(Point(piece.type)->Equip(nullptr));
    Frames(10);
    const std::string name = (shot < 10 ? "0" : "") + std::to_string(shot) + "_worn_" + piece.name;
    const Picture worn = Shoot(name, std::string("worn: ") + piece.name);
    fs::remove(ShotsDir() / ("0" + std::to_string(shot) + "_before.png"));
    fs::remove(ShotsDir() / ("0" + std::to_string(shot) + "_before.txt"));
    // The sunglasses face ahead, away from the camera: only their arms show from behind.
    const int least = piece.type == EquippablePointType::Face ? 3 : 25;
    EXPECT_GT(worn.CountLit(band(Her()), colour), before.CountLit(band(her), colour) + least);
    ++shot;
  }
  // Struck, the top turns its torn look at once: far less of its good colour, and a burst around her.
  const Rgba top = kPieceColour[static_cast<int>(EquippablePointType::Top)];
  const Picture good = Shoot("09_before", "");
  ASSERT_TRUE(engine.FindAnyObjectOfType<EquipmentController>()->TakeImpact(std::vector{EquippablePointType::Top}));
  Frames(4);
  const Picture burst = Shoot("09_torn_top", "torn top, burst");
  EXPECT_GT(burst.CountLit(Her(), top), 0) << "shreds in its colour";
  Frames(70);  // the shreds have fallen
  const Picture torn = Shoot("09_after", "");
  for (const char* f : {"09_before.png", "09_before.txt", "09_after.png", "09_after.txt"}) fs::remove(ShotsDir() / f);
  EXPECT_LT(torn.CountLit(Her(), top), good.CountLit(Her(), top) / 2);
  EXPECT_GT(torn.CountLit(Her(), {0x60, 0x3E, 0x3B, 255}), 20) << "the torn look, greyed and darkened coral";
}

TEST_F(BeachShotsTest, ACrabsAndAGullsStrike) {
  StartLevel("strikes.json", 0.2);
  for (auto type : {EquippablePointType::Head, EquippablePointType::Top, EquippablePointType::Bottom})
    ASSERT_TRUE(Point(type)->Equip(nullptr));
  auto worn = [&] { return engine.FindAnyObjectOfType<EquipmentController>()->GetEquippedItemCount(); };
  ASSERT_TRUE(RunUntil([&] { return worn() < 3; }, 5)) << "the crab strikes";
  Frames(3);
  const Picture crab = Shoot("10_crab_strike", "crab strike");
  EXPECT_GT(crab.CountLit(Around(engine.FindAnyObjectOfType<Crab>()->GetTransform().Position(), 60), kCrab), 60);
  ASSERT_TRUE(RunUntil([&] { return worn() < 2; }, 6)) << "the gull's litter strikes";
  Frames(3);
  const Picture gull = Shoot("11_gull_strike", "gull strike, splat");
  EXPECT_GT(gull.Count(Her(), [](Rgba p) { return Lit(p, {0x7C, 0x7A, 0x3A, 255}, 30); }), 15) << "olive splat on her";
}

TEST_F(BeachShotsTest, TheBurnIsRedderThanTheSunAndBurnsThenTheLosePage) {
  StartLevel("open_beach.json", 2.0);
  // Burnt red: red far above green, as neither pale or tanned skin nor the coral swimsuit is.
  auto burnt = [](Rgba c) { return c.r > 70 && c.r > 2.6f * c.g; };
  const Picture sun = Shoot("12_before", "");
  const int sunRed = sun.Count(Her(), burnt);
  ASSERT_TRUE(test::GameSceneTest::RunUntil(GameState::Lose, 30));
  Frames(18);  // the flames up, before the lose page comes in over her
  const Picture burn = Shoot("12_burn", "burnt: fire and smoke");
  fs::remove(ShotsDir() / "12_before.png");
  fs::remove(ShotsDir() / "12_before.txt");
  EXPECT_GT(burn.Count(Her(), burnt), sunRed + 150) << "redder on her";
  EXPECT_GT(burn.Count(Her(), Flame), 40) << "flames";
  Frames(120);
  const Picture page = Shoot("13_lose_page", "lose page");
  EXPECT_GT(InkIn(page, "Canvas/LosePage/Panel/Headline"), 400);
}

TEST_F(BeachShotsTest, ThePodiumsWinWithConfettiAndItsLoss) {
  // A win: all five pieces worn by the line; confetti in the pieces' colours over the podium.
  StartLevel("podium.json", 0.2);
  for (int t = 0; t < 5; ++t) ASSERT_TRUE(Point(static_cast<EquippablePointType>(t))->Equip(nullptr));
  ASSERT_TRUE(test::GameSceneTest::RunUntil(GameState::Win, 20));
  Frames(5);  // the first burst of confetti, before the win page comes in over the podium
  const Picture win = Shoot("14_podium_win", "podium: win, confetti");
  auto confetti = [](const Picture& p) {
    // Over the podium, above the heads of the crowd and clear of the sea.
    return p.Count({100, 0, kW - 100, 420}, [](Rgba c) {
      for (const Rgba& k : kPieceColour)
        if (Lit(c, k, 22)) return true;
      return false;
    });
  };
  EXPECT_GT(win.CountLit({0, 0, kW, kH}, kPodium), 2000) << "the blocks";
  const int winConfetti = confetti(win);
  Frames(120);
  const Picture winPage = Shoot("15_win_page", "win page");
  EXPECT_GT(InkIn(winPage, "Canvas/WinPage/Panel/Headline"), 400);
  // Continue to the same short walk and lose it at the podium with nothing worn: no confetti.
  Tap(glm::vec2(270, 480));
  Frames(10);
  ASSERT_EQ(State(), GameState::WaitingForInput);
  Tap();
  ASSERT_TRUE(test::GameSceneTest::RunUntil(GameState::Lose, 20));
  Frames(5);
  const Picture loss = Shoot("16_podium_loss", "podium: loss");
  EXPECT_GT(loss.CountLit({0, 0, kW, kH}, kPodium), 2000);
  EXPECT_GT(winConfetti, confetti(loss) + 40) << "confetti only on a win";
}

std::vector<std::string> BuiltInLevelFiles();

class LevelStartShots : public BeachShotsTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(LevelStartShots, TheStartOfEachBuiltInLevel) {
  // The whole course, reached at this level as a player's saved progress would be, so the level's number on
  // the play page is its own.
  LevelLoadResult course = LoadLevels(test::ShippedAssets::File("levels"));
  ASSERT_TRUE(course.ok()) << course.error;
  LevelSource::SetLevelOverride(course.levels);
  const std::vector<std::string> files = BuiltInLevelFiles();
  const int position = static_cast<int>(std::find(files.begin(), files.end(), GetParam()) - files.begin());
  store.SetInt(StorageName(PrefsKey::Level), position);
  BootToGame();
  Frames(2);
  SceneObject* label = engine.FindObject("Canvas/WaitingPage/Level");
  ASSERT_NE(label, nullptr);
  EXPECT_NE(label->GetComponent<UiText>()->GetText().find(std::to_string(position + 1)), std::string::npos)
      << "the waiting page names this level's number: " << label->GetComponent<UiText>()->GetText();
  Tap();
  Frames(60);
  const std::string number = GetParam().substr(0, 2);
  const Picture p = Shoot("2" + number + "_level_" + number, "level " + std::to_string(std::stoi(number)) + " start");
  ExpectSkyAndSand(p);
  ExpectHerInTheLowerHalf(p);
}

// Every built-in level's file, in play order.
std::vector<std::string> BuiltInLevelFiles() {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(std::string(SK_SOURCE_ASSETS_DIR) + "/levels"))
    if (e.path().extension() == ".json") files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, LevelStartShots, ::testing::ValuesIn(BuiltInLevelFiles()),
                         [](const auto& info) { return info.param.substr(0, 2); });

std::unique_ptr<GlyphAtlas> CaptionFont() {
  std::string error;
  const auto file = FindUiFont(error);
  if (!file) return nullptr;
  return GlyphAtlas::FromFile(*file, error);
}

TEST(ContactSheet, TilesShrunkImagesWithTheirCaptionsBelow) {
  auto font = CaptionFont();
  if (!font) GTEST_SKIP() << "no interface font";
  std::vector<test::SheetImage> images;
  for (std::uint8_t shade : {40, 200, 120}) {
    test::SheetImage i{"shot " + std::to_string(shade), 60, 80, {}};
    i.rgba.assign(60 * 80 * 4, shade);
    images.push_back(i);
  }
  const test::Sheet s = test::ContactSheet(images, 2, 2, 20, *font);
  ASSERT_EQ(s.width, 60);
  ASSERT_EQ(s.height, 2 * (40 + 20));
  auto at = [&](int x, int y) { return PixelAt(s.rgba, s.width, x, y); };
  EXPECT_EQ(at(10, 10).r, 40);
  EXPECT_EQ(at(40, 10).r, 200);
  EXPECT_EQ(at(10, 70).r, 120) << "the third image starts the second row";
  int ink = 0;
  for (int y = 40; y < 60; ++y)
    for (int x = 0; x < 30; ++x) ink += Ink(at(x, y));
  EXPECT_GT(ink, 20) << "the first caption is written in its band";
}

// `make shots` runs this last, after every shot above: the contact sheet of them all.
TEST(ContactSheet, OfEveryShotWhenTheShotsRunAsksForIt) {
  if (!std::getenv("SK_SHOTS_DIR")) GTEST_SKIP() << "made by make shots (SK_SHOTS_DIR)";
  auto font = CaptionFont();
  ASSERT_TRUE(font);
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(ShotsDir()))
    if (e.path().extension() == ".png" && e.path().filename() != "contact_sheet.png") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 25u);
  std::vector<test::SheetImage> images;
  for (const fs::path& f : files) {
    std::string error;
    auto texture = Texture::LoadPng(f.string(), error);
    ASSERT_TRUE(texture) << error;
    std::ifstream captionFile(fs::path(f).replace_extension(".txt"));
    std::string caption((std::istreambuf_iterator<char>(captionFile)), std::istreambuf_iterator<char>());
    images.push_back({caption.empty() ? f.stem().string() : caption, texture->Width(), texture->Height(),
                      std::vector<std::uint8_t>(texture->Pixels().begin(), texture->Pixels().end())});
  }
  const test::Sheet sheet = test::ContactSheet(images, 6, 3, 26, *font);
  std::string error;
  ASSERT_TRUE(WritePng(ShotsDir() / "contact_sheet.png", sheet.width, sheet.height, sheet.rgba, error)) << error;
}

}  // namespace
}  // namespace sk
