// Counts the attempts of a run and describes each one that reaches a result: an attempt reaches its result
// when the state becomes Win or Lose, once per attempt (repeated writes of the result, or a debug key during
// the result screen, do not count again); the next WaitingForInput opens a new attempt.
#pragma once

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/flow/game_state.h"

#include <functional>
#include <string>

namespace sk {

class GameController;

struct AttemptResult {
  int attempt = 0;  // 1-based
  int level = 0;    // 1-based, the level the attempt was played on
  GameState result = GameState::Lose;
  double seconds = 0;  // scaled time from the start of play (or from the result, if play never started)
  float tan = 0;
  int pieces = 0;  // worn pieces at the result
};

// "attempt 1: level 1, Lose, 25.02 s, tan 1.00, pieces 0"
std::string FormatAttemptResult(const AttemptResult& r);

class AttemptResults {
 public:
  using Handler = std::function<void(const AttemptResult&)>;
  explicit AttemptResults(Handler onResult) : onResult_(std::move(onResult)) {}
  ~AttemptResults();
  AttemptResults(const AttemptResults&) = delete;
  AttemptResults& operator=(const AttemptResults&) = delete;

  // Follows the game controller of the game scene now in place.
  void Attach();
  int Count() const { return count_; }

 private:
  void OnState(GameState state);

  Handler onResult_;
  Ref<GameController> game_;
  EventToken token_;
  int count_ = 0;
  bool resulted_ = false;
  bool playing_ = false;
  double startedAt_ = 0;
  int level_ = 0;
};

}  // namespace sk
