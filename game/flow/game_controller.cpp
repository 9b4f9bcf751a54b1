#include "game/flow/game_controller.h"

#include "game/flow/game_state_subscription.h"
#include "game/player/custom_character_controller.h"
#include "game/player/player_controller.h"

namespace sk {

SK_REGISTER_COMPONENT(GameController)

namespace detail {
void ReportMissingGameController(const Component& who, const char* what) {
  Log::Error("{} on '{}' {}: there is no GameController", who.Type().name, who.GetObject().Path(), what);
}
}  // namespace detail

void GameController::OnCreate() {}
void GameController::OnFrame() {}
void GameController::Reflect(FieldVisitor& v) {}
void GameController::SetGameState(GameState gameState) {
  _gameState = gameState;
  OnGameStateChanged.Invoke(_gameState);
}
void GameController::SetProgress(float progress) {
  _progress = progress;
  OnProgressChanged.Invoke(progress);
}
int GameController::GetLevel() const { return unstoredLevel_; }
void GameController::SetLevel(int level) {
  _bufferLevelChange = true;
  unstoredLevel_ = level;
}
void GameController::StartGame() { SetGameState(GameState::Gameplay); }
void GameController::Continue() { Restart(); }
void GameController::Restart() { SetGameState(GameState::WaitingForInput); }
void GameController::Win() { SetGameState(GameState::Win); }
void GameController::Lose() { SetGameState(GameState::Lose); }
void GameController::SetPlayer(PlayerController* p) { _playerController = p; }
void GameController::SetCharacter(CustomCharacterController* c) { _characterController = c; }
PlayerController* GameController::GetPlayerController() const { return _playerController.Get(); }
CustomCharacterController* GameController::GetCharacterController() const { return _characterController.Get(); }

}  // namespace sk
