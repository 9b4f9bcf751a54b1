// The built-in player's reading of the beach near her, kept from frame to frame, against a fresh reading of
// the whole beach in every frame of whole headless games: the same choices (goal, reason, target), the things
// near her being the whole reading's things in their order, nothing she could weigh left out, and far
// objects left out.
#include "app/autoplay/beach_view.h"
#include "app/autoplay/steering.h"
#include "app/frame_input.h"
#include "app/game_run.h"
#include "app_core/settings/app_core_settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/serial/assets.h"
#include "engine/physics/collider.h"
#include "game/beach/shadow.h"
#include "game/flow/game_controller.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace sk {
namespace {

namespace fs = std::filesystem;

struct Seen {
  int frames = 0;
  int framesWithFarThings = 0;  // frames where the near reading had fewer things than the whole one
  std::string fault;            // the first disagreement
};
Seen g_seen;
AutoplayMaker g_inner = nullptr;
// Called before the readings in each frame of play, with the frame's number in play; may change the beach.
void (*g_meddle)(Engine&, int) = nullptr;

bool SameThing(const BeachThing& a, const BeachThing& b) {
  return a.kind == b.kind && a.id == b.id && a.x == b.x && a.z == b.z && a.halfWidth == b.halfWidth &&
         a.halfDepth == b.halfDepth && a.laneMinX == b.laneMinX && a.laneMaxX == b.laneMaxX && a.point == b.point &&
         a.tanAmount == b.tanAmount;
}

// Whether a choice with the default tuning could weigh the thing: its volume reaches the depths looked at.
bool Weighable(const SteerView& v, const BeachThing& t) {
  const SteerTuning tuning;
  if (t.kind == BeachThingKind::Gull) return true;
  return t.z + t.halfDepth + v.radius >= v.z && t.z - t.halfDepth - v.radius <= v.z + tuning.goalHorizon;
}

std::string Check(const SteerView& near, const SteerView& whole) {
  size_t j = 0;
  for (const BeachThing& t : near.things) {
    while (j < whole.things.size() && !SameThing(whole.things[j], t)) {
      if (Weighable(whole, whole.things[j]))
        return std::string("a ") + BeachThingName(whole.things[j].kind) + " at z " + std::to_string(whole.things[j].z) +
               " is missing near her at z " + std::to_string(whole.z);
      ++j;
    }
    if (j == whole.things.size()) return std::string("a ") + BeachThingName(t.kind) + " near her is not on the beach, or out of order";
    ++j;
  }
  for (; j < whole.things.size(); ++j)
    if (Weighable(whole, whole.things[j])) return "a thing after the last near one is missing";
  const SteerChoice a = ChooseSteer(near), b = ChooseSteer(whole);
  const std::uintptr_t ida = a.thing >= 0 ? near.things[a.thing].id : 0;
  const std::uintptr_t idb = b.thing >= 0 ? whole.things[b.thing].id : 0;
  if (a.reason != b.reason || a.targetX != b.targetX || ida != idb)
    return "near: " + DescribeChoice(near, a) + "; whole: " + DescribeChoice(whole, b);
  return {};
}

// Plays as the built-in player does, and compares both readings before each frame of play.
class ComparingPlayer final : public FrameInputSource {
 public:
  void Feed(double now, InputState& input) override {
    Engine* engine = Engine::CurrentOrNull();
    GameController* game = engine ? GameController::Instance() : nullptr;
    if (game && game->GetGameState() == GameState::Gameplay && g_meddle) g_meddle(*engine, playFrames_++);
    if (game && game->GetGameState() == GameState::Gameplay && reader_.ReadNear(*engine, near_)) {
      SteerView whole;
      ReadBeachView(*engine, whole);
      // The goal kept from the last choice weighs in both.
      near_.lastGoal = whole.lastGoal = lastGoal_;
      ++g_seen.frames;
      if (near_.things.size() < whole.things.size()) ++g_seen.framesWithFarThings;
      if (g_seen.fault.empty()) g_seen.fault = Check(near_, whole);
      const SteerChoice c = ChooseSteer(near_);
      lastGoal_ = c.thing >= 0 && c.reason != SteerReason::Dodge ? near_.things[c.thing].id : 0;
    }
    inner_->Feed(now, input);
  }

 private:
  std::unique_ptr<FrameInputSource> inner_ = g_inner();
  BeachReader reader_;
  SteerView near_;
  std::uintptr_t lastGoal_ = 0;
  int playFrames_ = 0;
};

class NearBeach : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / (std::string("sunkiss_near_") + info->name() + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    network_ = AppCoreSettings::Instance().networkManagerEnabled;
    AppCoreSettings::Instance().networkManagerEnabled = false;
    Log::SetStderr(false);
    g_inner = CurrentAutoplayMaker();
    SetAutoplayMaker([]() -> std::unique_ptr<FrameInputSource> { return std::make_unique<ComparingPlayer>(); });
    g_seen = {};
    g_meddle = nullptr;
  }
  void TearDown() override {
    g_meddle = nullptr;
    SetAutoplayMaker(g_inner);
    Log::SetStderr(true);
    AppCoreSettings::Instance().networkManagerEnabled = network_;
    fs::remove_all(dir_);
  }
  void Play(std::vector<std::string> args) {
    args.insert(args.end(), {"--headless", "--autoplay", "--data-dir", (dir_ / "data").string(), "--seed", "3"});
    std::ostringstream out, err;
    EXPECT_EQ(RunGame(args, out, err), 0) << err.str();
  }

  fs::path dir_;
  bool network_ = true;
};

TEST_F(NearBeach, ChoosesAsTheWholeBeachThroughTheBuiltInLevels) {
  Play({"--attempts", "10"});
  EXPECT_GT(g_seen.frames, 10000);
  EXPECT_EQ(g_seen.fault, "");
  EXPECT_GT(g_seen.framesWithFarThings, 0) << "the levels have things beyond her horizon";
}

TEST_F(NearBeach, ChoosesAsTheWholeBeachAmongCrabsGullsAndSunscreen) {
  for (const char* course : {"crab_on_the_line.json", "long_sun.json", "pieces_off_the_line.json"}) {
    g_seen = {};
    Play({"--levels", std::string(SK_TEST_FIXTURES_DIR) + "/autoplay/" + course, "--attempts", "1"});
    EXPECT_GT(g_seen.frames, 100) << course;
    EXPECT_EQ(g_seen.fault, "") << course;
  }
}

TEST_F(NearBeach, LeavesOutShadeFarBeyondTheFinish) {
  std::ifstream in(Assets::FullPath("levels/14_golden_hour.json"));
  nlohmann::json level = nlohmann::json::parse(in);
  for (int i = 0; i < 200; ++i)
    level["objects"].push_back({{"prefab", "Shade"}, {"position", {-10 + i % 21, 0, 600 + 2 * i}}});
  const std::string course = (dir_ / "far_shade.json").string();
  std::ofstream(course) << level.dump();
  Play({"--levels", course, "--attempts", "1"});
  EXPECT_GT(g_seen.frames, 100);
  EXPECT_EQ(g_seen.fault, "");
  EXPECT_EQ(g_seen.framesWithFarThings, g_seen.frames) << "the far shade is never read near her";
}

// Volumes that come, go and take each other's place under the reader: a second trigger volume added to shade
// zones, their first switched off (the second is then their contact), switched on again, and one zone
// removed.
TEST_F(NearBeach, FollowsContactVolumesThatComeGoAndTakeEachOthersPlace) {
  g_meddle = [](Engine& engine, int frame) {
    std::vector<Shadow*> shades = engine.FindObjectsOfType<Shadow>();
    if (shades.size() > 4) shades.resize(4);
    for (Shadow* shade : shades) {
      SceneObject& o = shade->GetObject();
      std::vector<BoxCollider*> boxes;
      o.GetComponents(boxes);
      if (frame == 20 && boxes.size() == 1) {
        auto* spare = o.AddComponent<BoxCollider>();
        spare->SetIsTrigger(true);
        spare->SetSize({1, 1, 1});
        spare->SetCenter({1, 0, 0});
      }
      if (frame == 40 && !boxes.empty()) boxes[0]->SetEnabled(false);
      if (frame == 200 && !boxes.empty()) boxes[0]->SetEnabled(true);
    }
    if (frame == 300 && !shades.empty()) engine.DestroyNow(&shades.back()->GetObject());
  };
  std::ifstream in(Assets::FullPath("levels/14_golden_hour.json"));
  nlohmann::json level = nlohmann::json::parse(in);
  for (int i = 0; i < 12; ++i)
    level["objects"].push_back({{"prefab", "Shade"}, {"position", {(i % 5 - 2) * 4, 0, 8 + 5 * i}}});
  const std::string course = (dir_ / "shade_on_the_way.json").string();
  std::ofstream(course) << level.dump();
  Play({"--levels", course, "--attempts", "1"});
  EXPECT_GT(g_seen.frames, 300);
  EXPECT_EQ(g_seen.fault, "");
}

}  // namespace
}  // namespace sk
