/*
 * Holds the game state, the run's progress and the level counter, and announces their changes to
 * listeners. The named calls and the R and F keys all end in SetGameState, which stores the state,
 * sends the matching analytics event and then informs the listeners. The level counter lives in
 * the stored data, or in this object when there is none. A new level is announced later than it is
 * stored, at the next Restart.
 */
#include "game/flow/game_controller.h"

#include "app_core/analytics/analytics_manager.h"
#include "app_core/data/data_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/flow/game_state_subscription.h"
#include "game/player/custom_character_controller.h"
#include "game/player/player_controller.h"

#include <algorithm>

namespace sk {

SK_REGISTER_COMPONENT(GameController)

namespace detail {
// The text in what lands between the component's path and the reason, so it should read as a verb
// phrase: "cannot start" gives "cannot start: there is no GameController".
void ReportMissingGameController(const Component& who, const char* what) {
  Log::Error("{} on '{}' {}: there is no GameController", who.Type().name, who.GetObject().Path(), what);
}
}  // namespace detail

namespace {

// Null when there is no data manager or it gives no container; the level methods then fall back to
// unstoredLevel_.
DataContainer* StoredData() {
  IDataManager* data = DataManager::Instance();
  return data ? data->GetDataContainer() : nullptr;
}

}  // namespace

void GameController::OnCreate() {
  // The first live controller stays. A later one removes itself before it registers or announces a
  // state.
  if (GameController* live = instance_.Get(); live && live != this) {
    Destroy(&GetObject());
    return;
  }
  // Registered before the first state is written, so a listener that looks up the controller
  // during that announcement finds it.
  instance_ = this;
  SetGameState(GameState::WaitingForInput);
}

void GameController::SetGameState(GameState gameState) {
  // There is no comparison with the old state: writing the same state twice announces it twice and
  // repeats its analytics event.
  _gameState = gameState;
  if (gameState == GameState::Gameplay || gameState == GameState::Finish || gameState == GameState::Lose) {
    AnalyticsManager* analytics = AnalyticsManager::Instance();
    if (!analytics) {
      Log::Warning("GameController on '{}': no AnalyticsManager, the {} level event is not sent",
                   GetObject().Path(), GameStateName(gameState));
    } else {
      const int levelIndex = GetLevel();
      // The complete event goes out at Finish, so Win sends no event of its own.
      if (gameState == GameState::Gameplay) analytics->AnalyticsSendLevelStart(levelIndex);
      else if (gameState == GameState::Finish) analytics->AnalyticsSendLevelComplete(levelIndex);
      else analytics->AnalyticsSendLevelFail(levelIndex);
    }
  }
  // Announce what is stored now: a nested write by an earlier listener does not change what later
  // listeners of this write receive.
  if (OnGameStateChanged.HasListeners()) OnGameStateChanged.Invoke(gameState);
}

void GameController::SetProgress(float progress) {
  // Progress is stored and announced as given, without a range limit or a test for change.
  _progress = progress;
  if (OnProgressChanged.HasListeners()) OnProgressChanged.Invoke(progress);
}

int GameController::GetLevel() const {
  const int stored = StoredData() ? StoredData()->GetLevel() : unstoredLevel_;
  const int level = std::clamp(stored, 0, kLastLevel);
  // The same bad value is reported only once in a row, as this getter may be called often. The
  // stored counter itself is not corrected here: a stored -3 stays -3 and is read as 0.
  if (level != stored && warnedStoredLevel_ != stored) {
    warnedStoredLevel_ = stored;
    Log::Warning("GameController on '{}': the stored level counter {} is outside 0..{}; it is read as {}",
                 GetObject().Path(), stored, kLastLevel, level);
  }
  return level;
}

void GameController::SetLevel(int level) {
  if (level < 0 || level > kLastLevel) {
    const int kept = std::clamp(level, 0, kLastLevel);
    Log::Warning("GameController on '{}': level counter {} is outside 0..{}; {} is stored instead",
                 GetObject().Path(), level, kLastLevel, kept);
    level = kept;
  }
  // This only marks the change. Level listeners hear of it at the next Restart, and several
  // changes before then lead to one announcement carrying the latest level.
  _bufferLevelChange = true;
  if (DataContainer* data = StoredData()) {
    data->SetLevel(level);
  } else {
    Log::Error("GameController on '{}': no DataManager, level {} is kept for this run only", GetObject().Path(),
               level);
    // GetLevel reads this copy for as long as no stored data is available.
    unstoredLevel_ = level;
  }
}

void GameController::StartGame() { SetGameState(GameState::Gameplay); }
// Continuing does not advance the level itself; a new level must already have been set through
// SetLevel.
void GameController::Continue() { Restart(); }

void GameController::Restart() {
  if (_bufferLevelChange) {
    // Level listeners run before WaitingForInput is announced, so the state listeners reset after
    // the level change has been handled.
    if (OnLevelChanged.HasListeners()) OnLevelChanged.Invoke(GetLevel());
    _bufferLevelChange = false;
  }
  SetGameState(GameState::WaitingForInput);
}

void GameController::Win() { SetGameState(GameState::Win); }
void GameController::Lose() { SetGameState(GameState::Lose); }

void GameController::SetPlayer(PlayerController* playerController) { _playerController = playerController; }
void GameController::SetCharacter(CustomCharacterController* characterController) {
  _characterController = characterController;
}
PlayerController* GameController::GetPlayerController() const { return _playerController.Get(); }
CustomCharacterController* GameController::GetCharacterController() const { return _characterController.Get(); }

void GameController::OnFrame() {
  const InputState& input = Engine::Current().GetInput();
  // F loses an attempt in play: on the waiting page none has started, and a result screen already shows one;
  // losing there counted an attempt nobody played (0 s) or failed the level twice. Judged on the state the
  // frame began with, so R and F together still restart and then lose.
  const bool attemptInPlay = _gameState == GameState::Gameplay || _gameState == GameState::Finish;
  if (input.KeyWentDown(Key::R)) Restart();
  if (input.KeyWentDown(Key::F) && attemptInPlay) SetGameState(GameState::Lose);
}

void GameController::Reflect(FieldVisitor& v) {
  v.Method("SetGameState", &GameController::SetGameState);
  v.Method("StartGame", &GameController::StartGame);
  v.Method("Continue", &GameController::Continue);
  v.Method("Restart", &GameController::Restart);
  v.Method("Win", &GameController::Win);
  v.Method("Lose", &GameController::Lose);
}

}  // namespace sk
