// A crab: sits still or patrols sideways (world X) between two corners around where play started, at constant
// speed. The first touch of a body with an EquipmentController in an attempt strikes it once (one worn
// piece by the crab's priority list), plays one of two attacks and turns the crab to face the body for 0.4 s
// of real time, after which it turns back, a fixed share per frame. Every WaitingForInput puts it back.
#pragma once

#include "app_core/time/pause_hold.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "game/beach/equippable_point_type.h"
#include "game/flow/game_state.h"
#include "game/flow/game_state_subscription.h"

#include <vector>

namespace sk {

class Animator;
class Collider;
class Transform;

class Crab final : public Behaviour {
  SK_COMPONENT(Crab)

 public:
  void StartMovement();
  void StopMovement();

  bool IsPatrolling() const { return _tween.IsPlaying(); }
  bool StartedLeft() const { return _startedLeft; }
  Vec3 LeftCorner() const { return _leftCorner; }
  Vec3 RightCorner() const { return _rightCorner; }
  float FullMoveDuration() const { return _fullMoveDuration; }
  Transform* TargetLook() const { return _targetLook.Get(); }
  // Degrees about world up from world forward to the direction from one point to the other (the whole 3D
  // direction, so a target above or below narrows the angle); 0 when the points meet.
  static float HeadingTo(Vec3 from, Vec3 to);

  void OnGameStateChanged(GameState state);

  void OnStart() override;
  void OnFrame() override;
  void OnTriggerEnter(Collider& other) override;
  void Reflect(FieldVisitor& v) override;

 private:
  void RunLegA();
  void RunLegB();
  void Leg(Vec3 to, float duration, void (Crab::*next)());

  Ref<Animator> _animator;
  bool _isStatic = false;
  float _moveRange = 0;
  float _moveSpeed = 0;
  bool _startRandom = false;
  bool _startLeft = false;
  Ref<Collider> _trigger;
  std::vector<EquippablePointType> _impactPoints;
  Vec3 _leftCorner{0.f};
  Vec3 _rightCorner{0.f};
  float _fullMoveDuration = 0;
  bool _startedLeft = false;
  Tween _tween;
  Vec3 _startPos{0.f};
  Quat _startRotation{1.f, 0.f, 0.f, 0.f};
  Ref<Transform> _targetLook;
  Tween _lookAtTween;
  PauseHold lookHold_;
  float _lerpTargetSpeed = 0.3f;
  float _lerpBackSpeed = 0.09f;
  GameStateSubscription gameState_;
};

}  // namespace sk
