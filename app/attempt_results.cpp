/*
 * Turns the game controller's state changes into one AttemptResult per attempt and passes it to
 * the handler. Gameplay starts the clock and notes the level, and the first Win or Lose closes the
 * attempt. Attach has to run again for each new controller, since the subscription belongs to the
 * one it found.
 */
#include "app/attempt_results.h"

#include "app/game_names.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "game/beach/equipment_controller.h"
#include "game/flow/game_controller.h"
#include "game/player/player_controller.h"

#include <fmt/format.h>

namespace sk {

std::string FormatAttemptResult(const AttemptResult& r) {
  return fmt::format("attempt {}: level {}, {}, {:.2f} s, tan {:.2f}, pieces {}", r.attempt, r.level,
                     EnumText(r.result), r.seconds, r.tan, r.pieces);
}

AttemptResults::~AttemptResults() {
  // The subscribed lambda holds this, so it must not outlive this object.
  if (GameController* g = game_.Get()) g->OnGameStateChanged.Unsubscribe(token_);
}

void AttemptResults::Attach() {
  // Dropping the old subscription first keeps a second Attach to the same controller from
  // reporting each change twice. count_ is left alone, so numbering continues across scenes.
  if (GameController* g = game_.Get()) g->OnGameStateChanged.Unsubscribe(token_);
  game_ = GameController::Instance();
  resulted_ = false;
  playing_ = false;
  if (GameController* g = game_.Get()) token_ = g->OnGameStateChanged.Subscribe([this](GameState s) { OnState(s); });
}

void AttemptResults::OnState(GameState state) {
  GameController* g = game_.Get();
  if (!g) return;
  switch (state) {
    case GameState::WaitingForInput:
      resulted_ = false;
      playing_ = false;
      break;
    case GameState::Gameplay:
      // A repeated Gameplay neither restarts the clock nor opens an attempt after a result.
      if (!playing_ && !resulted_) {
        playing_ = true;
        startedAt_ = Time::GameTimeExact();
        level_ = g->GetLevel() + 1;
      }
      break;
    case GameState::Finish:
      break;
    case GameState::Win:
    case GameState::Lose: {
      if (resulted_) break;
      resulted_ = true;
      AttemptResult r;
      r.attempt = ++count_;
      r.result = state;
      // Level selection advances the counter at a win, possibly before this handler runs.
      r.level = playing_ ? level_ : g->GetLevel() + 1;
      // Play begun at 12.50 and lost at 37.52 gives 25.02; Finish leaves playing_ set, so its time
      // counts too.
      r.seconds = playing_ ? Time::GameTimeExact() - startedAt_ : 0.0;
      if (const PlayerController* p = PlayerController::Instance()) r.tan = p->GetTan();
      if (const auto* e = Engine::Current().FindAnyObjectOfType<EquipmentController>(true))
        r.pieces = e->GetEquippedItemCount();
      playing_ = false;
      // Called last, with the flags settled, so a state change made inside the handler is not
      // overwritten afterwards.
      if (onResult_) onResult_(r);
      break;
    }
  }
}

}  // namespace sk
