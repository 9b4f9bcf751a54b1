// The frames of a replay on the headless clock: every frame runs on its recorded time step after its
// recorded input, the recorded absences of the window hold the game as they did, and the run ends after
// the recording's last frame.
#pragma once

#include "app/away_pause.h"
#include "app/frame_driver.h"

#include <memory>

namespace sk {

class ReplayFrames final : public FrameDriver {
 public:
  ReplayFrames(Engine& engine, std::shared_ptr<InputReplayer> replay)
      : engine_(engine), replay_(std::move(replay)) {}
  double Now() const override { return engine_.GetTime().realTime; }
  double NextFrameEnd() const override;
  bool RunFrame() override;
  bool Away() const override { return away_; }

 private:
  Engine& engine_;
  std::shared_ptr<InputReplayer> replay_;
  AwayPause awayPause_;
  bool away_ = false;
};

}  // namespace sk
