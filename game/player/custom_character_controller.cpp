#include "game/player/custom_character_controller.h"

#include "engine/core/scene_object.h"

namespace sk {

SK_REGISTER_COMPONENT(CustomCharacterController)

Transform* CustomCharacterController::CharacterTransform() const { return _characterTransform.Get(); }
void CustomCharacterController::SetIsWalking(bool value) { _isWalking = value; }
void CustomCharacterController::SetPosition(Vec3 position) {}
void CustomCharacterController::OnGameStateChanged(GameState) {}
void CustomCharacterController::OnCreate() {}
void CustomCharacterController::OnStart() {}
void CustomCharacterController::OnFrame() {}
void CustomCharacterController::OnDestroy() {}
void CustomCharacterController::Reflect(FieldVisitor&) {}
void CustomCharacterController::UpdateRotation(float) {}

}  // namespace sk
