// Times the drawing of a running game's frame: the game plays headless with the built-in player and, at the
// moment a benchmark picks (between two frames, from inside the player's turn), one frame is drawn offscreen
// at 540x960 on Mesa's software renderer with two rasteriser threads, over and over, each timed to glFinish.
// The medians and the renderer's counts become the benchmark's counters.
#pragma once

#include "game/flow/game_state.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>

namespace sk {

struct FrameDrawRun {
  std::string tag;  // names the run's temporary folder
  // Writes the course into the run's folder and returns its file.
  std::function<std::string(const std::filesystem::path& dir)> course;
  std::string seconds;  // of game clock the run may take to reach its moment
  // True once the frame to draw has come; each run's player starts from a fresh copy, so it may keep state.
  std::function<bool(double now)> moment;
  std::string noFrame;  // what a run that never drew says
};

void BenchFrameDraw(benchmark::State& state, const FrameDrawRun& run);

// A moment: once the game has been in `gameState` for `seconds` of game clock.
std::function<bool(double now)> SecondsInto(GameState gameState, double seconds);

}  // namespace sk
