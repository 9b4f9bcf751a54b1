// The headless frame loop: a clock of exactly 1/60 s per frame, fed by scripted input, run as fast as the
// machine allows. Tests and the --headless game use the same loop, so what a test sees is what a run does.
#pragma once

#include "engine/core/engine.h"
#include "engine/input/input_script.h"

#include <functional>
#include <optional>

namespace sk {

class HeadlessRunner {
 public:
  static constexpr double kFrameTime = 1.0 / 60.0;

  explicit HeadlessRunner(Engine& engine) : engine_(engine) {}

  void SetScript(InputScriptPlayer player) { script_.emplace(std::move(player)); }
  // One frame: script events whose time has come (seconds since start, at the end of this frame), then the
  // engine's frame.
  void RunFrame();
  void RunFrames(uint64_t count);
  // Runs whole frames until `seconds` of real time have passed since start.
  void RunUntilTime(double seconds);
  // Runs until the condition holds after a frame, at most maxFrames; true if it held.
  bool RunUntil(const std::function<bool()>& condition, uint64_t maxFrames);

  uint64_t Frames() const { return frames_; }
  double Now() const { return static_cast<double>(frames_) * kFrameTime; }

 private:
  Engine& engine_;
  std::optional<InputScriptPlayer> script_;
  uint64_t frames_ = 0;
};

}  // namespace sk
