// Moves the contestant: while walking she goes forward along +z by herself, one frame's horizontal drag
// becomes one frame's smoothed side step (at most 3 units), the model child leans toward the steer, and
// gravity presses her to the ground. Each WaitingForInput puts her back where she stood at creation with a
// teleport that is announced through OnSetPosition. The movement state advances every frame even while the
// displacement is switched off (the finish ceremony places her with its own animations then).
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/flow/game_state.h"
#include "game/flow/game_state_subscription.h"

namespace sk {

class Animator;
class CharacterMover;
class Transform;

class CustomCharacterController final : public Behaviour {
  SK_COMPONENT(CustomCharacterController)

 public:
  static CustomCharacterController* Instance() { return instance_.Get(); }

  Transform* CharacterTransform() const;
  Vec3 StartPos() const { return _startPos; }
  Quat StartRotation() const { return _startRotation; }

  bool IsWalking() const { return _isWalking; }
  // Stores the flag and sets the model's animation bool "IsWalking" to it.
  void SetIsWalking(bool value);
  bool ApplyCCMotion() const { return _applyCCMotion; }
  void SetApplyCCMotion(bool value) { _applyCCMotion = value; }

  // Teleport: the object is inactive while the listeners of OnSetPosition run.
  void SetPosition(Vec3 position);
  Event<Vec3> OnSetPosition;

  void OnGameStateChanged(GameState state);

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;
  void Reflect(FieldVisitor& v) override;

  // Read-outs of the movement state, for tests and traces.
  float CurrentRotationInput() const { return _currentRotationInput; }
  float PrevHorInput() const { return _prevHorInput; }
  float VerticalSpeed() const { return _verticalSpeed; }
  bool IgnoresInput() const { return _ignoreInput; }

 private:
  void UpdateRotation(float horizontalInput);

  float _horizontalMovementVelocity = 0;
  Ref<Animator> _animator;
  Ref<CharacterMover> _cc;
  float _lerpSpeed = 0.15f;
  float _forwardSpeed = 0;
  float _screenSensitivity = 0;
  bool _isWalking = false;
  Ref<Transform> _characterTransform;
  float _maxRotation = 35;
  float _maxInput = 1;
  float _lerpRotationSpeed = 0.3f;
  float _currentRotationInput = 0;
  Vec3 _startPos{0.f};
  Quat _startRotation{1.f, 0.f, 0.f, 0.f};
  float _verticalSpeed = 0;
  float _prevHorInput = 0;
  bool _ignoreInput = false;
  bool _applyCCMotion = false;
  GameStateSubscription gameState_;
  bool reportedBadMaxInput_ = false;
  static inline Ref<CustomCharacterController> instance_;
};

}  // namespace sk
