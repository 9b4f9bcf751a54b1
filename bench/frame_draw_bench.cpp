/*
 * Plays a headless game with its autoplay player wrapped in another that, at the first Feed where
 * the run's moment holds, runs the whole benchmark loop on the scene as it stands. The wrapper is
 * built by a maker that takes no arguments, so it shares a Measured record with BenchFrameDraw
 * through g_measured. The game then plays on, and the samples become counters after RunGame
 * returns and the global settings are put back.
 */
#include "bench/frame_draw_bench.h"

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

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <vector>

#include <time.h>

namespace sk {
namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// llvmpipe reads its thread count once per process, before the first context.
[[maybe_unused]] const bool kTwoRasterThreads = (::setenv("LP_NUM_THREADS", "2", 0), true);

// Counts the CPU time of all the process's threads, so with two rasteriser threads a sample can
// exceed the wall time taken beside it.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Sorts its own copy; an even count gives the upper middle value, so 1, 2, 3, 4 gives 3.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Measured {
  benchmark::State* state = nullptr;
  const FrameDrawRun* run = nullptr;
  bool ran = false;
  std::string error;
  std::vector<double> frameMs, cpuMs, ownMs, walkMs, submitMs;
  RenderStats stats;
};
// Both must be set before a DrawingPlayer is made, since its constructor reads them.
Measured* g_measured = nullptr;
AutoplayMaker g_inner = nullptr;

class DrawingPlayer final : public FrameInputSource {
 public:
  DrawingPlayer() : inner_(g_inner ? g_inner() : nullptr), moment_(g_measured->run->moment) {}
  void Feed(double now, InputState& input) override {
    // Drawn before the inner player's turn, so the scene does not yet reflect this turn's input.
    if (!g_measured->ran && moment_(now)) Measure();
    if (inner_) inner_->Feed(now, input);
  }

 private:
  void Measure() {
    Measured& m = *g_measured;
    // Set before anything can fail, so a failed setup is not tried again at the next Feed.
    m.ran = true;
    auto context = OffscreenGlContext::Open(540, 960, m.error);
    if (!context) return;
    SceneRenderer renderer;
    if (!renderer.Init(Assets::Root())) {
      m.error = renderer.LastError();
      return;
    }
    Engine& engine = Engine::Current();
    renderer.Draw(engine, 540, 960);  // uploads the meshes once, as the first frame of a run does
    // Finishes the upload here, or its cost would fall into the first timed draw.
    glFinish();
    for (auto _ : *m.state) {
      const auto start = Clock::now();
      const double cpuStart = CpuMs();
      renderer.Draw(engine, 540, 960);
      glFinish();
      m.frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      m.cpuMs.push_back(CpuMs() - cpuStart);
      const RenderStats& s = renderer.Stats();
      m.walkMs.push_back(s.walkMs);
      m.submitMs.push_back(s.submitMs);
      // Summed per frame, because the median of the sums need not equal the sum of the two
      // medians.
      m.ownMs.push_back(s.walkMs + s.submitMs);
    }
    m.stats = renderer.Stats();
  }

  std::unique_ptr<FrameInputSource> inner_;
  std::function<bool(double)> moment_;
};

}  // namespace

void BenchFrameDraw(benchmark::State& state, const FrameDrawRun& run) {
  const bool network = AppCoreSettings::Instance().networkManagerEnabled;
  AppCoreSettings::Instance().networkManagerEnabled = false;
  Log::SetStderr(false);
  const fs::path dir = fs::temp_directory_path() / ("sunkiss_" + run.tag + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  Measured measured;
  measured.state = &state;
  measured.run = &run;
  g_measured = &measured;
  g_inner = CurrentAutoplayMaker();
  SetAutoplayMaker([]() -> std::unique_ptr<FrameInputSource> { return std::make_unique<DrawingPlayer>(); });
  std::ostringstream out, err;
  const int status = RunGame({"--headless", "--autoplay", "--log-level", "warning", "--seed", "7", "--data-dir",
                              (dir / "data").string(), "--levels", run.course(dir), "--seconds", run.seconds},
                             out, err);
  // Undone before the early return below, and before measured goes out of scope.
  SetAutoplayMaker(g_inner);
  g_measured = nullptr;
  Log::SetStderr(true);
  AppCoreSettings::Instance().networkManagerEnabled = network;
  fs::remove_all(dir);
  // A run can end with status 0 without its moment ever coming, so ran is checked as well.
  if (status != 0 || !measured.ran || !measured.error.empty()) {
    state.SkipWithError((run.noFrame + ": " + measured.error + err.str() + out.str()).c_str());
    return;
  }
  state.counters["median_ms"] = Median(measured.frameMs);
  state.counters["cpu_ms"] = Median(measured.cpuMs);
  state.counters["own_ms"] = Median(measured.ownMs);
  state.counters["walk_ms"] = Median(measured.walkMs);
  state.counters["submit_ms"] = Median(measured.submitMs);
  state.counters["draw_calls"] = measured.stats.drawCalls;
  state.counters["ui_draw_calls"] = measured.stats.interfaceDrawCalls;
  state.counters["objects_seen"] = measured.stats.objectsSeen;
  state.counters["objects_drawn"] = measured.stats.objectsDrawn;
  state.counters["triangles"] = static_cast<double>(measured.stats.triangles);
  state.counters["particles"] = measured.stats.particles;
}

std::function<bool(double now)> SecondsInto(GameState gameState, double seconds) {
  // A negative since means the state has not been seen yet. If it is first seen at 12.0 with
  // seconds at 2, the result is true from 14.0 on; leaving the state gives false but does not
  // restart the count.
  return [gameState, seconds, since = -1.0](double now) mutable {
    GameController* g = GameController::Instance();
    if (!g || g->GetGameState() != gameState) return false;
    if (since < 0) since = now;
    return now - since >= seconds;
  };
}

}  // namespace sk
