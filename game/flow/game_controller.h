// The scene's one controller of play: the phase of the attempt, the run's progress and the gate to the stored
// level counter. Every state write stores the state, sends that state's analytics level event, then announces
// the state; there is no equality test, so a repeated write is announced (and reported) again. A level write
// is stored at once but announced only by the next Restart/Continue, before its WaitingForInput.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/flow/game_state.h"

#include <limits>

namespace sk {

class PlayerController;
class CustomCharacterController;

class GameController final : public Behaviour {
  SK_COMPONENT(GameController)

 public:
  // The live controller, or null when there is none (a destroyed controller counts as absent).
  static GameController* Instance() { return instance_.Get(); }

  GameState GetGameState() const { return _gameState; }
  // The state write.
  void SetGameState(GameState gameState);

  float GetProgress() const { return _progress; }
  // Stores and announces every write, also of an unchanged value.
  void SetProgress(float progress);

  // The counter's range: 0 up to kLastLevel, so the level number shown (counter + 1) and the counter after a
  // win both fit an int.
  static constexpr int kLastLevel = std::numeric_limits<int>::max() - 1;

  // The stored 0-based level counter (0 when nothing is stored yet). A stored value outside the range (a
  // damaged or edited store) reads as the nearest end, with one warning; the store keeps it until a write.
  int GetLevel() const;
  // Stores the counter and marks the change as pending; announces nothing. A value outside the range is
  // stored as the nearest end, with a warning.
  void SetLevel(int level);
  bool BufferLevelChange() const { return _bufferLevelChange; }

  void StartGame();
  void Continue();
  // Announces a pending level change, then the state write with WaitingForInput.
  void Restart();
  void Win();
  void Lose();

  void SetPlayer(PlayerController* playerController);
  void SetCharacter(CustomCharacterController* characterController);
  PlayerController* GetPlayerController() const;
  CustomCharacterController* GetCharacterController() const;

  Event<float> OnProgressChanged;
  Event<int> OnLevelChanged;
  Event<GameState> OnGameStateChanged;

  void OnCreate() override;
  // Debug keys of a hardware keyboard: R restarts, then F loses.
  void OnFrame() override;
  void Reflect(FieldVisitor& v) override;

 private:
  GameState _gameState = GameState::WaitingForInput;
  float _progress = 0;
  bool _bufferLevelChange = false;
  Ref<PlayerController> _playerController;
  Ref<CustomCharacterController> _characterController;
  // Only used when no data manager exists, so the counter still holds for this run.
  int unstoredLevel_ = 0;
  // The out-of-range stored value last warned about, so a damaged store gives one line, not one per read.
  mutable long long warnedStoredLevel_ = std::numeric_limits<long long>::min();
  static inline Ref<GameController> instance_;
};

}  // namespace sk
