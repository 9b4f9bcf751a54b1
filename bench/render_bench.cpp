// Cost of drawing: a busy frame of play at 540x960 on Mesa's software renderer offscreen with two rasteriser
// threads (a two-core machine without a graphics card), split into our own code (scene walk, culling, sorting,
// issuing the draws) and the whole frame until the pixels are done; and the time from starting the process
// to its first drawn frame.
#include "bench/frame_draw_bench.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <time.h>

extern char** environ;

namespace sk {
namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// llvmpipe reads its thread count when the display opens, once per process; a value already in the
// environment wins.
[[maybe_unused]] const bool kTwoRasterThreads = (::setenv("LP_NUM_THREADS", "2", 0), true);

// Processor time of every thread of the process (ours and the rasteriser's): the frame's whole work, which a
// busy machine does not inflate the way it inflates the wall clock.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Golden Hour (a long built-in course with every kind of object) with every beach object placed `factor` times
// across the beach.
std::string BusyCourse(const fs::path& dir, int factor) {
  std::ifstream in(std::string(SK_SOURCE_ASSETS_DIR) + "/levels/14_golden_hour.json");
  nlohmann::json level = nlohmann::json::parse(in);
  nlohmann::json objects = nlohmann::json::array();
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> x(-9.0, 9.0), dz(-5.0, 5.0);
  for (const auto& o : level["objects"]) {
    objects.push_back(o);
    if (o["prefab"] == "Finish") continue;
    for (int k = 1; k < factor; ++k) {
      nlohmann::json copy = o;
      copy["position"][0] = x(rng);
      copy["position"][2] = std::max(4.0, o["position"][2].get<double>() + dz(rng));
      copy.erase("name");
      objects.push_back(copy);
    }
  }
  level["objects"] = objects;
  const fs::path file = dir / ("busy_x" + std::to_string(factor) + ".json");
  std::ofstream(file) << level.dump();
  return file.string();
}

void BM_RenderBusyFrameOfPlay(benchmark::State& state) {
  FrameDrawRun run;
  run.tag = "render_bench";
  run.course = [factor = static_cast<int>(state.range(0))](const fs::path& dir) { return BusyCourse(dir, factor); };
  run.seconds = "8";
  // Four seconds into play, with the level all around her.
  run.moment = SecondsInto(GameState::Gameplay, 4.0);
  run.noFrame = "no frame drawn";
  BenchFrameDraw(state, run);
}
BENCHMARK(BM_RenderBusyFrameOfPlay)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(60);

// From starting the executable to its first drawn frame saved: `sunkiss --headless --screenshot 0:PATH`,
// stopped right after that frame. Process exit is included, so this bounds the figure from above.
void BM_ProcessStartToFirstDrawnFrame(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("sunkiss_first_frame_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string shot = (dir / "first.png").string(), data = (dir / "data").string();
  std::vector<double> ms;
  for (auto _ : state) {
    fs::remove(shot);
    std::vector<std::string> args = {SK_GAME_BINARY, "--headless", "--log-level", "error", "--data-dir", data,
                                     "--seconds", "0.02", "--screenshot", "0:" + shot};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, SK_GAME_BINARY, nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cannot start the game");
      return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::exists(shot)) {
      state.SkipWithError("the run drew no frame");
      return;
    }
  }
  state.counters["median_ms"] = Median(ms);
  fs::remove_all(dir);
}
BENCHMARK(BM_ProcessStartToFirstDrawnFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace sk
