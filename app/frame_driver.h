// How a run's frames are made and timed: on the headless clock (exactly 1/60 s a frame, as fast as the machine
// allows), or in a window on real time (window_run.h). The run's loop asks the driver for frames and for the
// time, and never needs to know which one it has.
#pragma once

#include "engine/core/engine.h"
#include "engine/platform/headless_runner.h"
#include "engine/input/input_recording.h"
#include "engine/input/input_script.h"

#include <memory>
#include <optional>

namespace sk {

class FrameDriver {
 public:
  virtual ~FrameDriver() = default;
  // Seconds since the run started, on the run's clock (the clock of scripts and of --seconds).
  virtual double Now() const = 0;
  // Where the coming frame is expected to end on that clock (the clock the built-in player is fed with).
  virtual double NextFrameEnd() const = 0;
  // One frame: the script's events that are due, then the engine's frame. False when the run must end at
  // once instead (the window was closed, a replay is over).
  virtual bool RunFrame() = 0;
  // Whether the window was away in the frame just made (recorded with the run's input).
  virtual bool Away() const { return false; }
  // Plays the replay's input and steps instead of the driver's own; false when this driver cannot.
  virtual bool UseReplay(std::shared_ptr<InputReplayer>) { return false; }
};

class HeadlessFrames final : public FrameDriver {
 public:
  HeadlessFrames(Engine& engine, std::optional<InputScriptPlayer> script) : runner_(engine) {
    if (script) runner_.SetScript(std::move(*script));
  }
  double Now() const override { return runner_.Now(); }
  double NextFrameEnd() const override { return runner_.Now() + HeadlessRunner::kFrameTime; }
  bool RunFrame() override {
    runner_.RunFrame();
    return true;
  }

 private:
  HeadlessRunner runner_;
};

}  // namespace sk
