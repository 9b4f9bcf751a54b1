// Keeps the camera rig at a fixed offset from the contestant's visible model, approached by a critically
// damped smoothing after every frame's updates; snaps it onto the offset at every teleport of the character
// (which also switches the follow on); never trails her sideways by more than _maxSideLag (0: no limit), so
// a quick steer cannot carry her out of the picture; and drives the rig's animation state machine by game phase.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/flow/game_state.h"
#include "game/flow/game_state_subscription.h"

namespace sk {

class Animator;
class CustomCharacterController;

class CameraFollower final : public Behaviour {
  SK_COMPONENT(CameraFollower)

 public:
  static CameraFollower* Instance() { return instance_.Get(); }

  bool IsFollowing() const { return _isFollowing; }
  void SetIsFollowing(bool value) { _isFollowing = value; }
  // The closing camera move of the finish ceremony.
  void StartEnd();

  void OnGameStateChanged(GameState state);
  void OnTargetSetPosition(Vec3 position);

  void OnCreate() override;
  void OnStart() override;
  void OnLateFrame() override;
  void Reflect(FieldVisitor& v) override;

  Vec3 Offset() const { return _offset; }
  Vec3 Velocity() const { return _velocity; }

 private:
  float _lerpSpeed = 0.15f;
  float _maxSideLag = 0.0f;  // metres across; 0 leaves the smoothing alone
  Ref<CustomCharacterController> _target;
  Ref<Animator> _animator;
  Vec3 _offset{0.f};
  Vec3 _velocity{0.f};
  bool _isFollowing = false;
  GameStateSubscription gameState_;
  static inline Ref<CameraFollower> instance_;
};

}  // namespace sk
