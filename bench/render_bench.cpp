// Cost of drawing: a busy frame of play at 540x960 on Mesa's software renderer offscreen with two rasteriser
// threads (a two-core machine without a graphics card), split into our own code (scene walk, culling, sorting,
// issuing the draws) and the whole frame until the pixels are done; and the time from starting the process
// to its first drawn frame.
#include "app/frame_input.h"
#include "app/game_run.h"
#include "app_core/settings/app_core_settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/offscreen_gl_context.h"
#include "engine/render/gl.h"
#include "engine/render/scene_renderer.h"
#include "engine/serial/assets.h"
#include "game/flow/game_controller.h"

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
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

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

// The benchmark's loop runs inside the built-in player's turn at the chosen moment of play, when the engine
// sits between two frames with the level all around her.
struct DrawBench {
  benchmark::State* state = nullptr;
  double atSecondsOfPlay = 0;
  bool ran = false;
  std::string error;
  std::vector<double> frameMs, cpuMs, ownMs, walkMs, submitMs;
  RenderStats stats;
};
DrawBench* g_bench = nullptr;
AutoplayMaker g_inner = nullptr;

class DrawingPlayer final : public FrameInputSource {
 public:
  DrawingPlayer() : inner_(g_inner ? g_inner() : nullptr) {}
  void Feed(double now, InputState& input) override {
    GameController* g = GameController::Instance();
    const bool playing = g && g->GetGameState() == GameState::Gameplay;
    if (playing && playStart_ < 0) playStart_ = now;
    if (playing && !g_bench->ran && now - playStart_ >= g_bench->atSecondsOfPlay) Measure();
    if (inner_) inner_->Feed(now, input);
  }

 private:
  void Measure() {
    DrawBench& b = *g_bench;
    b.ran = true;
    auto context = OffscreenGlContext::Open(540, 960, b.error);
    if (!context) return;
    SceneRenderer renderer;
    if (!renderer.Init(Assets::Root())) {
      b.error = renderer.LastError();
      return;
    }
    Engine& engine = Engine::Current();
    renderer.Draw(engine, 540, 960);  // uploads the meshes once, as the first frame of a run does
    glFinish();
    for (auto _ : *b.state) {
      const auto start = Clock::now();
      const double cpuStart = CpuMs();
      renderer.Draw(engine, 540, 960);
      glFinish();
      b.frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      b.cpuMs.push_back(CpuMs() - cpuStart);
      const RenderStats& s = renderer.Stats();
      b.walkMs.push_back(s.walkMs);
      b.submitMs.push_back(s.submitMs);
      b.ownMs.push_back(s.walkMs + s.submitMs);
    }
    b.stats = renderer.Stats();
  }

  std::unique_ptr<FrameInputSource> inner_;
  double playStart_ = -1;
};

void BM_RenderBusyFrameOfPlay(benchmark::State& state) {
  const bool network = AppCoreSettings::Instance().networkManagerEnabled;
  AppCoreSettings::Instance().networkManagerEnabled = false;
  Log::SetStderr(false);
  const fs::path dir = fs::temp_directory_path() / ("sunkiss_render_bench_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  DrawBench bench;
  bench.state = &state;
  bench.atSecondsOfPlay = 4.0;
  g_bench = &bench;
  g_inner = CurrentAutoplayMaker();
  SetAutoplayMaker([]() -> std::unique_ptr<FrameInputSource> { return std::make_unique<DrawingPlayer>(); });
  std::ostringstream out, err;
  const int status = RunGame({"--headless", "--autoplay", "--log-level", "warning", "--seed", "7", "--data-dir",
                              (dir / "data").string(), "--levels", BusyCourse(dir, static_cast<int>(state.range(0))),
                              "--seconds", "8"},
                             out, err);
  SetAutoplayMaker(g_inner);
  g_bench = nullptr;
  Log::SetStderr(true);
  AppCoreSettings::Instance().networkManagerEnabled = network;
  fs::remove_all(dir);
  if (status != 0 || !bench.ran || !bench.error.empty()) {
    state.SkipWithError(("no frame drawn: " + bench.error + err.str()).c_str());
    return;
  }
  state.counters["median_ms"] = Median(bench.frameMs);
  state.counters["cpu_ms"] = Median(bench.cpuMs);
  state.counters["own_ms"] = Median(bench.ownMs);
  state.counters["walk_ms"] = Median(bench.walkMs);
  state.counters["submit_ms"] = Median(bench.submitMs);
  state.counters["draw_calls"] = bench.stats.drawCalls;
  state.counters["ui_draw_calls"] = bench.stats.interfaceDrawCalls;
  state.counters["objects_seen"] = bench.stats.objectsSeen;
  state.counters["objects_drawn"] = bench.stats.objectsDrawn;
  state.counters["triangles"] = static_cast<double>(bench.stats.triangles);
  state.counters["particles"] = bench.stats.particles;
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
