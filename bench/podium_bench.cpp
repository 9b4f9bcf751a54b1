// Cost of the busiest frame: the podium one second after a win, with the three blocks up, the rivals and the
// crowd cheering, the spotlights sweeping their beams, the confetti falling and the win page over it all,
// drawn at 540x960 on Mesa's software renderer offscreen with two rasteriser threads. The frame is timed to
// glFinish; our own share (scene walk, culling, sorting, issuing the draws) is reported beside it.
#include "bench/frame_draw_bench.h"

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

namespace fs = std::filesystem;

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

void BM_RenderPodiumWinFrame(benchmark::State& state) {
  FrameDrawRun run;
  run.tag = "podium_bench";
  run.course = WinningWalk;
  run.seconds = "20";
  // A second into the win.
  run.moment = SecondsInto(GameState::Win, 1.0);
  run.noFrame = "no podium frame drawn (no win?)";
  BenchFrameDraw(state, run);
}
BENCHMARK(BM_RenderPodiumWinFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
}  // namespace sk
