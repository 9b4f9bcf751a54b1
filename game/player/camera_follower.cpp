#include "game/player/camera_follower.h"

#include "game/player/custom_character_controller.h"

namespace sk {

SK_REGISTER_COMPONENT(CameraFollower)

void CameraFollower::StartEnd() {}
void CameraFollower::OnGameStateChanged(GameState) {}
void CameraFollower::OnTargetSetPosition(Vec3) {}
void CameraFollower::OnCreate() {}
void CameraFollower::OnStart() {}
void CameraFollower::OnLateFrame() {}
void CameraFollower::OnDestroy() {}
void CameraFollower::Reflect(FieldVisitor&) {}

}  // namespace sk
