/*
 * Keeps the camera rig at a fixed offset from the character's follow point and drives the camera's
 * animator from the game state. The offset is measured once at start; each late frame then damps
 * the rig towards point plus offset, while a teleport puts it there directly.
 */
#include "game/player/camera_follower.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_state_subscription.h"
#include "game/player/custom_character_controller.h"
#include "game/player/damping.h"

#include <cmath>

namespace sk {

SK_REGISTER_COMPONENT(CameraFollower)

namespace {
Transform* FollowPoint(const Ref<CustomCharacterController>& target) {
  CustomCharacterController* character = target.Get();
  return character ? character->CharacterTransform() : nullptr;
}
}  // namespace

void CameraFollower::OnCreate() {
  // A second live follower destroys its whole object, not just this component, and leaves the
  // first one registered.
  if (CameraFollower* live = instance_.Get(); live && live != this) {
    Destroy(&GetObject());
    return;
  }
  instance_ = this;
}

void CameraFollower::OnStart() {
  if (Transform* point = FollowPoint(_target)) {
    // The offset comes from where the rig and the character stand at this moment, so their
    // placement in the scene sets the framing.
    _offset = GetTransform().Position() - point->Position();
    _target->OnSetPosition.Subscribe(this, &CameraFollower::OnTargetSetPosition);
  } else {
    Log::Error("CameraFollower on '{}': _target (with its CharacterTransform) is not set; the rig does not follow",
               GetObject().Path());
  }
  gameState_.Follow(this);
}

void CameraFollower::OnLateFrame() {
  if (!_isFollowing) return;
  Transform* point = FollowPoint(_target);
  if (!point) return;
  const Vec3 goal = point->Position() + _offset;
  Vec3 next = SmoothDampStep(GetTransform().Position(), goal, _velocity, _lerpSpeed, Time::DeltaTime());
  // Caps only the sideways distance to the goal; zero or less turns the cap off. With a cap of 2
  // and the goal at x = 5, a step to 8 is pulled back to 7.
  if (_maxSideLag > 0.f && std::abs(next.x - goal.x) > _maxSideLag)
    next.x = goal.x + (next.x > goal.x ? _maxSideLag : -_maxSideLag);
  GetTransform().SetPosition(next);
}

void CameraFollower::OnTargetSetPosition(Vec3) {
  // A teleport also turns following on. The position passed in is not used: the follow point is
  // read again, so the event has to come after the character has moved.
  _isFollowing = true;
  // The velocity is kept: the next steps go on from the motion before the teleport.
  if (Transform* point = FollowPoint(_target)) GetTransform().SetPosition(point->Position() + _offset);
}

void CameraFollower::StartEnd() {
  if (Animator* animator = _animator.Get()) animator->SetTrigger("end");
}

void CameraFollower::OnGameStateChanged(GameState state) {
  Animator* animator = _animator.Get();
  if (!animator) return;
  // Waiting is entered by state name, the others by trigger. States not listed leave the animator
  // as it is; the end has its own call, StartEnd.
  switch (state) {
    case GameState::WaitingForInput:
      animator->Play("Camera_Idle_Wait", 0.f);
      break;
    case GameState::Gameplay:
      animator->SetTrigger("start");
      break;
    case GameState::Lose:
      animator->SetTrigger("fail");
      break;
    default:
      break;
  }
}

void CameraFollower::Reflect(FieldVisitor& v) {
  v.Field("_lerpSpeed", _lerpSpeed);
  v.Field("_maxSideLag", _maxSideLag);
  v.Field("_target", _target);
  v.Field("_animator", _animator);
}

}  // namespace sk
