// The camera's framing over every built-in level, played by the built-in player: on every frame of play
// (read every third frame) her whole figure is inside the picture and in its lower half, and every beach
// object she comes to (piece, shade, bottle, cooler, crab, gull) was in the picture at least 2 s before she
// reached it, waiting page included, so a player has time to read it.
#include "app/frame_input.h"
#include "app/game_run.h"
#include "app_core/settings/app_core_settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/serial/assets.h"
#include "game/beach/crab.h"
#include "game/beach/equippable_item.h"
#include "game/beach/ice_tank.h"
#include "game/beach/seagull.h"
#include "game/beach/shadow.h"
#include "game/beach/sunscreen.h"
#include "game/flow/game_controller.h"
#include "game/player/player_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace sk {
namespace {

namespace fs = std::filesystem;

constexpr float kAspect = 540.0f / 960.0f;  // the headless run's picture
constexpr double kReadAhead = 2.0;

struct Seen {
  std::string what;
  double firstSeen = -1;  // run seconds; -1 never
  double reached = -1;
};

struct FramingRecord {
  int framesRead = 0;
  std::string herFault;  // the first frame she was not framed
  std::map<const Component*, Seen> things;
};
FramingRecord g_framing;
AutoplayMaker g_inner = nullptr;

bool InView(const Camera& camera, Vec3 world, float* height = nullptr) {
  const Vec3 v = camera.WorldToViewportPoint(world, kAspect);
  if (height) *height = v.y;
  return v.z > camera.UsedNear() && v.z < camera.UsedFar() && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
}

// Reads the frame before feeding the built-in player its input for the next one.
class FramingReader final : public FrameInputSource {
 public:
  void Feed(double now, InputState& input) override {
    Read(now);
    inner_->Feed(now, input);
  }

 private:
  void Read(double now) {
    Engine* engine = Engine::CurrentOrNull();
    GameController* game = engine ? GameController::Instance() : nullptr;
    PlayerController* her = game ? PlayerController::Instance() : nullptr;
    const Camera* camera = engine ? Camera::Main(*engine) : nullptr;
    if (!her || !camera || frame_++ % 3 != 0) return;
    const GameState state = game->GetGameState();
    if (state != GameState::WaitingForInput && state != GameState::Gameplay) return;
    ++g_framing.framesRead;
    const Vec3 at = her->GetTransform().Position();
    if (state == GameState::Gameplay && g_framing.herFault.empty()) {
      for (float dx : {-0.4f, 0.4f})
        for (float y : {0.0f, 1.8f})
          for (float dz : {-0.4f, 0.4f}) {
            float height = 0;
            if (!InView(*camera, {at.x + dx, y, at.z + dz}, &height) || height > 0.5f) {
              std::ostringstream s;
              const Vec3 v = camera->WorldToViewportPoint({at.x + dx, y, at.z + dz}, kAspect);
              const Vec3 eye = camera->GetTransform().Position();
              s << "at " << now << " s her corner (" << at.x + dx << ", " << y << ", " << at.z + dz << ") is "
                << (height > 0.5f ? "in the upper half" : "out of the picture") << " at (" << v.x << ", " << v.y
                << ") of it, the camera at (" << eye.x << ", " << eye.y << ", " << eye.z << ")";
              g_framing.herFault = s.str();
            }
          }
    }
    auto look = [&](const Component& thing, const char* what) {
      Seen& seen = g_framing.things[&thing];
      if (seen.what.empty()) seen.what = std::string(what) + " '" + thing.GetObject().Path() + "'";
      const Vec3 p = thing.GetTransform().Position();
      if (seen.firstSeen < 0 && InView(*camera, p)) seen.firstSeen = now;
      if (seen.reached < 0 && state == GameState::Gameplay && at.z >= p.z) seen.reached = now;
    };
    for (const auto* c : engine->FindObjectsOfType<EquippableItem>()) look(*c, "piece");
    for (const auto* c : engine->FindObjectsOfType<Shadow>()) look(*c, "shade");
    for (const auto* c : engine->FindObjectsOfType<Sunscreen>()) look(*c, "sunscreen");
    for (const auto* c : engine->FindObjectsOfType<IceTank>()) look(*c, "cooler");
    for (const auto* c : engine->FindObjectsOfType<Crab>()) look(*c, "crab");
    for (const auto* c : engine->FindObjectsOfType<Seagull>()) look(*c, "gull");
  }

  std::unique_ptr<FrameInputSource> inner_ = g_inner();
  long frame_ = 0;
};

class Framing : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("sunkiss_framing_" + GetParam() + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    network_ = AppCoreSettings::Instance().networkManagerEnabled;
    AppCoreSettings::Instance().networkManagerEnabled = false;
    Log::SetStderr(false);
    g_inner = CurrentAutoplayMaker();
    SetAutoplayMaker([]() -> std::unique_ptr<FrameInputSource> { return std::make_unique<FramingReader>(); });
    g_framing = {};
  }
  void TearDown() override {
    SetAutoplayMaker(g_inner);
    Log::SetStderr(true);
    AppCoreSettings::Instance().networkManagerEnabled = network_;
    fs::remove_all(dir_);
  }
  fs::path dir_;
  bool network_ = true;
};

TEST_P(Framing, SheIsFramedAndEveryObjectIsSeenTwoSecondsBeforeSheReachesIt) {
  std::ostringstream out, err;
  const std::string level = Assets::FullPath("levels") + "/" + GetParam() + ".json";
  ASSERT_EQ(RunGame({"--headless", "--autoplay", "--levels", level, "--attempts", "1", "--data-dir",
                     (dir_ / "data").string(), "--seed", "3"},
                    out, err),
            0)
      << err.str();
  EXPECT_GT(g_framing.framesRead, 300);
  EXPECT_EQ(g_framing.herFault, "");
  int reached = 0;
  for (const auto& [thing, seen] : g_framing.things) {
    if (seen.reached < 0) continue;
    ++reached;
    EXPECT_GE(seen.firstSeen, 0) << seen.what << " never seen";
    EXPECT_LE(seen.firstSeen, seen.reached - kReadAhead)
        << seen.what << " first seen at " << seen.firstSeen << " s, reached at " << seen.reached << " s";
  }
  // The first levels hold five pieces and nothing else to reach.
  EXPECT_GE(reached, 5) << "she came to the level's objects";
}

// Every built-in level, by its file name without ".json", in play order.
std::vector<std::string> BuiltInLevels() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(std::string(SK_SOURCE_ASSETS_DIR) + "/levels"))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, Framing, ::testing::ValuesIn(BuiltInLevels()));

}  // namespace
}  // namespace sk
