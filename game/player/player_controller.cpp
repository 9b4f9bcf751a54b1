#include "game/player/player_controller.h"

namespace sk {

SK_REGISTER_COMPONENT(PlayerController)

void PlayerController::SetTan(float value) { _tan = value; }
void PlayerController::SetInShadow(bool value) { _inShadow = value; }
void PlayerController::DecreaseTan(float, float) {}
void PlayerController::UpdateTanValueCallback(float value) { SetTan(value); }
void PlayerController::OnGameStateChanged(GameState) {}
void PlayerController::OnCreate() {}
void PlayerController::OnStart() {}
void PlayerController::OnFrame() {}
void PlayerController::OnDestroy() {}
void PlayerController::Reflect(FieldVisitor&) {}
void PlayerController::UpdateSkin(float) {}
void PlayerController::AnimateSkin(Color, float) {}
void PlayerController::KillSkinTweens() {}
void PlayerController::Burn() {}
void PlayerController::ReportProgress() {}

}  // namespace sk
