// Cost of the busiest frame: the podium one second after a win, with the three blocks up, the rivals and the
// crowd cheering, the spotlights sweeping their beams, the confetti falling and the win page over it all,
// drawn at 540x960 on Mesa's software renderer offscreen with two rasteriser threads. The frame is timed to
// glFinish; our own share (scene walk, culling, sorting, issuing the draws) is reported beside it.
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

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <time.h>

namespace sk {
namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// As in the frame-of-play benchmark: llvmpipe reads its thread count once per process.
[[maybe_unused]] const bool kTwoRasterThreads = (::setenv("LP_NUM_THREADS", "2", 0), true);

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

// A short walk over all five pieces to the finish, so the built-in player wins on the podium within seconds.
std::string WinningWalk(const fs::path& dir) {
  const fs::path file = dir / "podium_walk.json";
  std::ofstream(file) << R"({ "name": "Podium", "objects": [
    {"prefab": "OutfitItem", "position": [0, 0, 8], "fields": {"EquippableItem": {"_pointType": "Head"}}},
    {"prefab": "OutfitItem", "position": [0, 0, 13], "fields": {"EquippableItem": {"_pointType": "Face"}}},
    {"prefab": "OutfitItem", "position": [0, 0, 18], "fields": {"EquippableItem": {"_pointType": "Top"}}},
    {"prefab": "OutfitItem", "position": [0, 0, 23], "fields": {"EquippableItem": {"_pointType": "Bottom"}}},
    {"prefab": "OutfitItem", "position": [0, 0, 28], "fields": {"EquippableItem": {"_pointType": "Foots"}}},
    {"prefab": "scenery/Palm", "position": [-10, 0, 44]}, {"prefab": "scenery/Palm", "position": [10, 0, 50]},
    {"prefab": "Finish", "position": [0, 0, 36]} ] })";
  return file.string();
}

struct PodiumBench {
  benchmark::State* state = nullptr;
  bool ran = false;
  std::string error;
  std::vector<double> frameMs, cpuMs, ownMs, walkMs, submitMs;
  RenderStats stats;
};
PodiumBench* g_bench = nullptr;
AutoplayMaker g_inner = nullptr;

// Measures from inside the built-in player's turn, a second into the win, between two frames.
class PodiumPlayer final : public FrameInputSource {
 public:
  PodiumPlayer() : inner_(g_inner ? g_inner() : nullptr) {}
  void Feed(double now, InputState& input) override {
    GameController* g = GameController::Instance();
    const bool won = g && g->GetGameState() == GameState::Win;
    if (won && winAt_ < 0) winAt_ = now;
    if (won && !g_bench->ran && now - winAt_ >= 1.0) Measure();
    if (inner_) inner_->Feed(now, input);
  }

 private:
  void Measure() {
    PodiumBench& b = *g_bench;
    b.ran = true;
    auto context = OffscreenGlContext::Open(540, 960, b.error);
    if (!context) return;
    SceneRenderer renderer;
    if (!renderer.Init(Assets::Root())) {
      b.error = renderer.LastError();
      return;
    }
    Engine& engine = Engine::Current();
    renderer.Draw(engine, 540, 960);  // the meshes' first upload, as a run's first frame pays it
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
  double winAt_ = -1;
};

void BM_RenderPodiumWinFrame(benchmark::State& state) {
  const bool network = AppCoreSettings::Instance().networkManagerEnabled;
  AppCoreSettings::Instance().networkManagerEnabled = false;
  Log::SetStderr(false);
  const fs::path dir = fs::temp_directory_path() / ("sunkiss_podium_bench_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  PodiumBench bench;
  bench.state = &state;
  g_bench = &bench;
  g_inner = CurrentAutoplayMaker();
  SetAutoplayMaker([]() -> std::unique_ptr<FrameInputSource> { return std::make_unique<PodiumPlayer>(); });
  std::ostringstream out, err;
  const int status = RunGame({"--headless", "--autoplay", "--log-level", "warning", "--seed", "7", "--data-dir",
                              (dir / "data").string(), "--levels", WinningWalk(dir), "--seconds", "20"},
                             out, err);
  SetAutoplayMaker(g_inner);
  g_bench = nullptr;
  Log::SetStderr(true);
  AppCoreSettings::Instance().networkManagerEnabled = network;
  fs::remove_all(dir);
  if (status != 0 || !bench.ran || !bench.error.empty()) {
    state.SkipWithError(("no podium frame drawn (no win?): " + bench.error + err.str() + out.str()).c_str());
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
BENCHMARK(BM_RenderPodiumWinFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
}  // namespace sk
