/*
 * Plays by turning each frame's game state into finger actions. Feed notices state changes and
 * hands over to OnState, which presses, taps or passes play on to Play, where the beach is read, a
 * target chosen and the drag made. Each frame's path makes exactly one driver call that advances
 * its smoothing copy; a second or a missing one would put the copy out of step with the movement.
 */
#include "app/autoplay/autoplay_player.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/flow/game_controller.h"

#include <memory>

namespace sk {
namespace {

// Registration happens as a side effect of initialising this constant. A skill of 1 or more gets
// no limits.
const bool registered = SetAutoplayMaker([]() -> std::unique_ptr<FrameInputSource> {
  auto player = std::make_unique<AutoplayPlayer>();
  const AutoplaySkill skill = CurrentAutoplaySkill();
  if (skill.skill < 1) player->SetLimits(std::make_unique<SkillLimits>(skill.skill, skill.seed));
  return player;
});

glm::vec2 ScreenPoint(const InputState& input, float across, float up) {
  return {across * static_cast<float>(input.ScreenWidth()), up * static_cast<float>(input.ScreenHeight())};
}

}  // namespace

void AutoplayPlayer::Feed(double now, InputState& input) {
  (void)registered;
  Engine* engine = Engine::CurrentOrNull();
  GameController* game = engine ? GameController::Instance() : nullptr;
  if (!game) {
    // Nothing to play yet (the start-up scene): keep off the screen.
    driver_.Release(input);
    return;
  }
  const GameState state = game->GetGameState();
  // state_ starts empty, so the first frame with a game also counts as a change.
  if (!state_ || *state_ != state) {
    // Tested before pressedToStart_ is cleared below, so only play that follows this player's own
    // press counts as an attempt.
    if (state == GameState::Gameplay && pressedToStart_) {
      ++attempts_;
      Log::Info("autoplay: attempt {} started on level {}", attempts_, game->GetLevel() + 1);
      // Starts from the current tuning because ReadDragTuning overwrites only the values it can
      // read.
      DragTuning tuning = driver_.Tuning();
      ReadDragTuning(*engine, tuning);
      if (limits_) limits_->NewAttempt(tuning);
      driver_.SetTuning(tuning);
    }
    if (state == GameState::WaitingForInput) {
      driver_.Reset();
      hasChoice_ = false;
    }
    pressedToStart_ = false;
    state_ = state;
    stateSince_ = now;
    lastTry_ = -1;
  }
  // Comes before any state handling, so the tap is lifted on the following frame even when it has
  // already changed the state.
  if (tapUpOwed_) {
    driver_.Release(input);
    tapUpOwed_ = false;
    return;
  }
  OnState(state, now, input);
}

void AutoplayPlayer::OnState(GameState state, double now, InputState& input) {
  // The small tolerance absorbs rounding in the time differences. With the default timing, a
  // waiting page entered at 10.0 is pressed at 10.5; if nothing changes, the finger lifts at 12.5
  // and presses again a frame later.
  const bool due = now - stateSince_ + 1e-9 >= (state == GameState::WaitingForInput ? timing_.pauseBeforeStart
                                                                                     : timing_.pauseBeforeTap) &&
                   (lastTry_ < 0 || now - lastTry_ + 1e-9 >= timing_.retryAfter);
  switch (state) {
    case GameState::WaitingForInput:
      if (!due) {
        // A finger still down from before the new run is lifted; a start press stays down to steer.
        if (driver_.Held() && !pressedToStart_) driver_.Release(input);
        else driver_.Rest(input);
        return;
      }
      if (driver_.Held()) {
        driver_.Release(input);  // lift first, so the next frame's press is a new touch
        return;
      }
      Log::Info("autoplay: pressing to start level {}", GameController::Instance()->GetLevel() + 1);
      driver_.Press(ScreenPoint(input, 0.5f, driver_.Tuning().pressHeight), input);
      pressedToStart_ = true;
      lastTry_ = now;
      return;
    case GameState::Gameplay:
      Play(now, input);
      return;
    case GameState::Win:
    case GameState::Lose:
      // A finger still down from steering is lifted first, so the later tap is a new touch.
      if (driver_.Held()) {
        driver_.Release(input);
        return;
      }
      if (!due) {
        driver_.Rest(input);
        return;
      }
      Log::Info("autoplay: tapping to {}", state == GameState::Win ? "continue" : "restart");
      driver_.Press(ScreenPoint(input, 0.5f, 0.5f), input);
      tapUpOwed_ = true;
      lastTry_ = now;
      return;
    default:
      // The finish ceremony, or a state nobody plays: hands off.
      driver_.Release(input);
      return;
  }
}

void AutoplayPlayer::Play(double now, InputState& input) {
  SteerView& view = view_;
  if (!beach_.ReadNear(Engine::Current(), view)) {
    driver_.Release(input);
    return;
  }
  if (limits_) limits_->See(now, view);
  // Stay and Dodge pursue nothing, so they pass on 0 as the last goal. This is set after ReadNear,
  // which resets the view, and before ChooseSteer, which takes it.
  const bool hadGoal = hasChoice_ && choice_.reason != SteerReason::Stay && choice_.reason != SteerReason::Dodge;
  view.lastGoal = hadGoal ? choiceThing_ : 0;
  SteerChoice choice = ChooseSteer(view);
  // Runs before Decide, so the choice that is logged and remembered is the one actually steered.
  if (limits_) limits_->Aim(now, view, choice);
  Decide(view, choice);
  if (choice.reason == SteerReason::Stay) driver_.Rest(input);
  else driver_.Steer(view.x, choice.targetX, input);
}

void AutoplayPlayer::Decide(const SteerView& view, const SteerChoice& choice) {
  // Compares ids because indices shift as things enter or leave the view: the same crab at index
  // 3, then 2, logs nothing new.
  const std::uintptr_t thing = choice.thing >= 0 ? view.things[choice.thing].id : 0;
  const bool changed = !hasChoice_ || choice.reason != choice_.reason || thing != choiceThing_;
  choice_ = choice;
  choiceThing_ = thing;
  hasChoice_ = true;
  if (changed) Log::Info("autoplay: {}", DescribeChoice(view, choice));
}

}  // namespace sk
