// Cost of the whole game, headless, as the executable runs it: a full level played by the built-in player
// (time per frame while she walks), the same course with 10x and 100x its beach objects, the same course with
// shade zones far beyond her, and the time from the start of a run to its first frame and to the Game scene.
#include "app/frame_input.h"
#include "app/game_run.h"
#include "app_core/settings/app_core_settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/flow/game_controller.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace sk {
namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// What one run looked like from the player's seat: Feed is called just before every frame, so the time
// between two calls is one frame (the player's own choice included, as in a real run).
struct RunTiming {
  Clock::time_point started;
  Clock::time_point firstFeed, secondFeed;
  Clock::time_point gameSceneFeed;  // the first Feed with the Game scene loaded
  bool sawGameScene = false;
  Clock::time_point lastFeed;
  int feeds = 0;
  int gameplayFrames = 0;
  double gameplaySeconds = 0;
  size_t objectsAtStart = 0;  // live objects in the first frame of play
  bool lastWasGameplay = false;
};

RunTiming* g_timing = nullptr;
AutoplayMaker g_inner = nullptr;

class TimedPlayer final : public FrameInputSource {
 public:
  TimedPlayer() : inner_(g_inner ? g_inner() : nullptr) {}
  void Feed(double now, InputState& input) override {
    const Clock::time_point t = Clock::now();
    RunTiming& r = *g_timing;
    if (r.feeds == 0) r.firstFeed = t;
    if (r.feeds == 1) r.secondFeed = t;
    // The frame that just ended was a frame of play if the state was Gameplay when it began.
    if (r.feeds > 0 && r.lastWasGameplay) {
      ++r.gameplayFrames;
      r.gameplaySeconds += std::chrono::duration<double>(t - r.lastFeed).count();
    }
    ++r.feeds;
    GameController* g = GameController::Instance();
    if (g && !r.sawGameScene) {
      r.sawGameScene = true;
      r.gameSceneFeed = t;
    }
    const bool gameplay = g && g->GetGameState() == GameState::Gameplay;
    if (gameplay && r.objectsAtStart == 0) r.objectsAtStart = Engine::Current().LiveObjectCount();
    if (inner_) inner_->Feed(now, input);
    r.lastWasGameplay = gameplay;
    // Feed to Feed: the player's own choice is counted, as a real run pays it every frame.
    r.lastFeed = t;
  }

 private:
  std::unique_ptr<FrameInputSource> inner_;
};

// Quiet, off the network, and with the built-in player wrapped by the timer.
class BenchRun {
 public:
  BenchRun() : network_(AppCoreSettings::Instance().networkManagerEnabled) {
    AppCoreSettings::Instance().networkManagerEnabled = false;
    Log::SetStderr(false);
    g_inner = CurrentAutoplayMaker();
    SetAutoplayMaker([]() -> std::unique_ptr<FrameInputSource> { return std::make_unique<TimedPlayer>(); });
    dir_ = fs::temp_directory_path() / ("sunkiss_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  ~BenchRun() {
    SetAutoplayMaker(g_inner);
    Log::SetStderr(true);
    AppCoreSettings::Instance().networkManagerEnabled = network_;
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& Dir() const { return dir_; }

  // One whole run from a fresh data folder; false (and the benchmark skipped) when it failed.
  bool Run(std::vector<std::string> args, RunTiming& timing, benchmark::State& state) {
    std::error_code ec;
    fs::remove_all(dir_ / "data", ec);
    args.insert(args.begin(), {"--headless", "--autoplay", "--log-level", "warning", "--seed", "7", "--data-dir",
                               (dir_ / "data").string()});
    timing = RunTiming{};
    g_timing = &timing;
    std::ostringstream out, err;
    timing.started = Clock::now();
    const int status = RunGame(args, out, err);
    g_timing = nullptr;
    if (status != 0) {
      state.SkipWithError(("run failed: " + err.str()).c_str());
      return false;
    }
    lastOut_ = out.str();
    return true;
  }
  const std::string& LastOut() const { return lastOut_; }

 private:
  bool network_;
  fs::path dir_;
  std::string lastOut_;
};

// Golden Hour (a long built-in course with every kind of object) with every beach object (all placements but
// the finish) placed `factor` times:
// the original and factor-1 copies scattered across the beach's width near the original's distance.
std::string CourseWithObjects(const fs::path& dir, int factor) {
  std::ifstream in(std::string(SK_SOURCE_ASSETS_DIR) + "/levels/14_golden_hour.json");
  nlohmann::json level = nlohmann::json::parse(in);
  nlohmann::json objects = nlohmann::json::array();
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> x(-10.5, 10.5), dz(-6.0, 6.0);
  double finishZ = 0;
  for (const auto& o : level["objects"])
    if (o["prefab"] == "Finish") finishZ = o["position"][2].get<double>();
  for (const auto& o : level["objects"]) {
    objects.push_back(o);
    if (o["prefab"] == "Finish") continue;
    for (int k = 1; k < factor; ++k) {
      nlohmann::json copy = o;
      const double z = o["position"][2].get<double>() + dz(rng);
      copy["position"][0] = x(rng);
      copy["position"][2] = std::clamp(z, 4.0, finishZ - 2.0);
      copy.erase("name");
      objects.push_back(copy);
    }
  }
  level["objects"] = objects;
  const fs::path file = dir / ("course_x" + std::to_string(factor) + ".json");
  std::ofstream(file) << level.dump();
  return file.string();
}

// Golden Hour with `count` shade zones added beyond its finish line, spread over the beach's
// width and the rest of its length: objects she never comes near, which a player whose cost follows what is
// near her does not pay for.
std::string CourseWithFarShade(const fs::path& dir, int count) {
  std::ifstream in(std::string(SK_SOURCE_ASSETS_DIR) + "/levels/14_golden_hour.json");
  nlohmann::json level = nlohmann::json::parse(in);
  double finishZ = 0;
  for (const auto& o : level["objects"])
    if (o["prefab"] == "Finish") finishZ = o["position"][2].get<double>();
  std::mt19937 rng(54321);
  std::uniform_real_distribution<double> x(-10.5, 10.5), z(finishZ + 50, 1000);
  for (int i = 0; i < count; ++i)
    level["objects"].push_back({{"prefab", "Shade"}, {"position", {x(rng), 0, z(rng)}}, {"scale", {1.5, 1, 2.5}}});
  const fs::path file = dir / ("course_far_shade_" + std::to_string(count) + ".json");
  std::ofstream(file) << level.dump();
  return file.string();
}

// One attempt of the course (win or loss) per iteration; the counters are per frame of play.
void BM_GameLevelWithAutoplay(benchmark::State& state) {
  BenchRun bench;
  const int factor = static_cast<int>(state.range(0));
  const std::string course = CourseWithObjects(bench.Dir(), factor);
  RunTiming t;
  double frames = 0, seconds = 0, allFrames = 0;
  size_t objects = 0;
  for (auto _ : state) {
    if (!bench.Run({"--levels", course, "--attempts", "1"}, t, state)) return;
    frames += t.gameplayFrames;
    seconds += t.gameplaySeconds;
    allFrames += t.feeds;
    objects = t.objectsAtStart;
  }
  const double perFrame = seconds / frames;
  state.counters["us_per_frame"] = perFrame * 1e6;
  state.counters["fps"] = 1.0 / perFrame;
  state.counters["play_frames"] = frames / static_cast<double>(state.iterations());
  state.counters["run_frames"] = allFrames / static_cast<double>(state.iterations());
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["ns_per_object_frame"] = perFrame * 1e9 / static_cast<double>(objects);
  state.SetLabel(bench.LastOut().substr(0, bench.LastOut().find('\n')));
}
BENCHMARK(BM_GameLevelWithAutoplay)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same course with shade zones far beyond her: the frame should cost what the plain course costs.
void BM_GameLevelWithFarShade(benchmark::State& state) {
  BenchRun bench;
  const std::string course = CourseWithFarShade(bench.Dir(), static_cast<int>(state.range(0)));
  RunTiming t;
  double frames = 0, seconds = 0;
  size_t objects = 0;
  for (auto _ : state) {
    if (!bench.Run({"--levels", course, "--attempts", "1"}, t, state)) return;
    frames += t.gameplayFrames;
    seconds += t.gameplaySeconds;
    objects = t.objectsAtStart;
  }
  state.counters["us_per_frame"] = seconds / frames * 1e6;
  state.counters["play_frames"] = frames / static_cast<double>(state.iterations());
  state.counters["objects"] = static_cast<double>(objects);
  state.SetLabel(bench.LastOut().substr(0, bench.LastOut().find('\n')));
}
BENCHMARK(BM_GameLevelWithFarShade)->Arg(0)->Arg(9000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first ten of the twenty built-in levels in play order, one attempt each, as
// `sunkiss --headless --autoplay --attempts 10` plays them.
void BM_GameBuiltInLevelsWithAutoplay(benchmark::State& state) {
  BenchRun bench;
  RunTiming t;
  double frames = 0, seconds = 0;
  for (auto _ : state) {
    if (!bench.Run({"--attempts", "10"}, t, state)) return;
    frames += t.gameplayFrames;
    seconds += t.gameplaySeconds;
  }
  state.counters["us_per_frame"] = seconds / frames * 1e6;
  state.counters["fps"] = frames / seconds;
  state.counters["play_frames"] = frames / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GameBuiltInLevelsWithAutoplay)->Unit(benchmark::kMillisecond)->Iterations(2);

// From the call that starts a run to the end of its first frame (InitScene, the start-up scene, loaded and
// stepped once: ms_to_first_frame), and to the end of the frame that brought in the Game scene (the first
// frame the player is asked for input with the game there: ms_to_game_scene). Process start-up is outside;
// docs/performance.md times the binary.
void BM_GameStartToFirstFrame(benchmark::State& state) {
  BenchRun bench;
  RunTiming t;
  double first = 0, game = 0;
  for (auto _ : state) {
    if (!bench.Run({"--seconds", "0.5"}, t, state)) return;
    if (!t.sawGameScene) {
      state.SkipWithError("the Game scene did not come within 0.5 s of the run's clock");
      return;
    }
    // The second Feed marks the end of the first frame.
    first += std::chrono::duration<double>(t.secondFeed - t.started).count();
    game += std::chrono::duration<double>(t.gameSceneFeed - t.started).count();
  }
  state.counters["ms_to_first_frame"] = first / static_cast<double>(state.iterations()) * 1e3;
  state.counters["ms_to_game_scene"] = game / static_cast<double>(state.iterations()) * 1e3;
}
BENCHMARK(BM_GameStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace sk
