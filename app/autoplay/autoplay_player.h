// The built-in player: plays the game through the input alone, as a person at the screen would. On the
// waiting page it presses, after a short pause, and keeps the finger down to steer; in play it reads the
// beach each frame, chooses where to walk (steering.h) and drags there (drag_driver.h); when play ends it
// lifts the finger, and on a result screen it taps, after a pause, to continue or restart. Every change of
// its mind is one information line on the log, not one a frame.
#pragma once

#include "app/autoplay/beach_view.h"
#include "app/autoplay/drag_driver.h"
#include "app/autoplay/skill_limits.h"
#include "app/autoplay/steering.h"
#include "app/frame_input.h"
#include "game/flow/game_state.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace sk {

struct AutoplayTiming {
  double pauseBeforeStart = 0.5;  // seconds on the waiting page before the press
  double pauseBeforeTap = 1.0;    // seconds on a result screen before the tap
  double retryAfter = 2.0;        // a press or tap that changed nothing is tried again after this
};

class AutoplayPlayer final : public FrameInputSource {
 public:
  AutoplayPlayer() = default;
  explicit AutoplayPlayer(AutoplayTiming timing) : timing_(timing) {}

  // Reads Engine::Current()'s scene; pushes pointer events for the coming frame.
  void Feed(double now, InputState& input) override;

  // Presses that started play.
  int AttemptsStarted() const { return attempts_; }
  // The last choice in play, for tests.
  const SteerChoice& LastChoice() const { return choice_; }
  const DragDriver& Driver() const { return driver_; }
  // A person's limits around what it reads and how it drags (skill_limits.h); none: the player as it is.
  void SetLimits(std::unique_ptr<SkillLimits> limits) { limits_ = std::move(limits); }

 private:
  void OnState(GameState state, double now, InputState& input);
  void Play(double now, InputState& input);
  void Decide(const SteerView& view, const SteerChoice& choice);

  AutoplayTiming timing_;
  DragDriver driver_;
  BeachReader beach_;
  SteerView view_;  // kept, with its room for things, from frame to frame
  std::optional<GameState> state_;
  double stateSince_ = 0;
  double lastTry_ = -1;   // when the last start press or result tap went down in this state; -1 none
  bool tapUpOwed_ = false;  // a tap's release goes out on the next frame
  bool pressedToStart_ = false;
  int attempts_ = 0;
  SteerChoice choice_;
  std::uintptr_t choiceThing_ = 0;
  bool hasChoice_ = false;
  std::unique_ptr<SkillLimits> limits_;
};

}  // namespace sk
