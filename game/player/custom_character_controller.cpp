/*
 * Turns each frame's drag into the contestant's movement and lean. OnFrame feeds the drag to
 * UpdateRotation and to the smoothed side step, then hands the forward, sideways and vertical
 * displacement to the mover in one call. OnGameStateChanged opens and shuts this path through
 * _isWalking, _ignoreInput and _applyCCMotion. OnStart registers her with the GameController, and
 * OnDestroy takes that back.
 */
#include "game/player/custom_character_controller.h"

#include "app_core/input/input_controller.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_world.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_state_subscription.h"
#include "game/player/damping.h"

namespace sk {

SK_REGISTER_COMPONENT(CustomCharacterController)

namespace {
// One frame's side step never exceeds this, however fast the drag.
constexpr float kMaxSideStep = 3.f;
// Vertical speed while grounded: keeps her pressed to the sand without building up a fall.
constexpr float kGroundedVerticalSpeed = -5.f;
// Fraction of the remaining lean angle the model turns each frame.
constexpr float kLeanFollow = 0.1f;
}  // namespace

Transform* CustomCharacterController::CharacterTransform() const { return _characterTransform.Get(); }

void CustomCharacterController::SetIsWalking(bool value) {
  _isWalking = value;
  if (Animator* animator = _animator.Get()) animator->SetBool("IsWalking", value);
}

void CustomCharacterController::OnCreate() {
  // The first live instance keeps the place; a later one destroys its object before it stores
  // anything.
  if (CustomCharacterController* live = instance_.Get(); live && live != this) {
    Destroy(&GetObject());
    return;
  }
  instance_ = this;
  // Each reset returns to this pose, and the run progress is measured from its z.
  _startPos = GetTransform().Position();
  _startRotation = GetTransform().Rotation();
}

void CustomCharacterController::OnStart() {
  GameController* controller = GameController::Instance();
  if (controller) controller->SetCharacter(this);
  gameState_.Follow(this);
}

void CustomCharacterController::OnDestroy() {
  if (!gameState_.IsFollowing()) return;
  if (GameController* controller = GameController::Instance()) {
    // A departing character must not clear the registration of another one.
    if (controller->GetCharacterController() == this) controller->SetCharacter(nullptr);
  }
}

void CustomCharacterController::OnFrame() {
  const float dt = Time::DeltaTime();
  // A frame in which no game time passes (the game is paused) moves and turns nothing: the side step and the
  // lean are per frame, and a finger on the pause page must not steer her.
  if (dt <= 0.f) return;
  CharacterMover* mover = _cc.Get();

  if (mover && mover->IsGrounded()) _verticalSpeed = kGroundedVerticalSpeed;
  else _verticalSpeed += PhysicsWorld::Gravity().y * dt;

  float horizontalInput = 0.f;
  if (!_ignoreInput) {
    if (IInputController* input = InputController::Instance()) {
      const float screenWidth = static_cast<float>(Engine::Current().GetInput().ScreenWidth());
      // The drag counts as a share of the screen width: 108 pixels on a width of 1080 give 0.1
      // times the sensitivity.
      horizontalInput = _screenSensitivity * (input->GetMouseData().FrameDragDelta().x / screenWidth);
    }
  }

  UpdateRotation(horizontalInput);

  const float side =
      SmoothDampStep(_prevHorInput, horizontalInput, _horizontalMovementVelocity, _lerpSpeed, dt);
  _prevHorInput = side;

  Vec3 forward(0.f, 0.f, _forwardSpeed);
  // The cap keeps the direction (-4 becomes -3) and limits this step only; _prevHorInput carries
  // the uncapped value on into the smoothing.
  Vec3 sideStep = ClampMagnitude(Vec3(side, 0.f, 0.f), kMaxSideStep);
  if (!_isWalking) {
    forward = Vec3(0.f);
    sideStep = Vec3(0.f);
  }
  // Speeds are scaled by dt: -5 at a dt of 0.02 is 0.1 units down. The side step is not, because a
  // drag is already one frame's distance.
  const Vec3 vertical(0.f, _verticalSpeed * dt, 0.f);

  if (!_applyCCMotion || !mover) return;
  mover->Move(forward * dt + sideStep + vertical);
}

// Input piles up in _currentRotationInput and leaks back toward 0 each frame, so the lean fades
// when the drag stops. With the default values, an input of 0.5 from rest leaks to 0.35, asks for
// 12.25 degrees and turns an upright model by 1.225 degrees this frame.
void CustomCharacterController::UpdateRotation(float horizontalInput) {
  Transform* model = _characterTransform.Get();
  const float yaw = model ? model->LocalEulerAngles().y : 0.f;
  _currentRotationInput = Clamp(_currentRotationInput + horizontalInput, -_maxInput, _maxInput);
  _currentRotationInput = Lerp(_currentRotationInput, 0.f, _lerpRotationSpeed);
  // A bound that is not positive would divide by zero; such a model simply does not lean.
  float targetYaw = 0.f;
  if (_maxInput > 0.f) {
    targetYaw = _currentRotationInput / _maxInput * _maxRotation;
  } else if (!reportedBadMaxInput_) {
    reportedBadMaxInput_ = true;
    Log::Error("CustomCharacterController on '{}': _maxInput must be positive (is {}); the model does not lean",
               GetObject().Path(), _maxInput);
  }
  const float newYaw = yaw + kLeanFollow * DeltaAngle(yaw, targetYaw);
  if (model) model->SetLocalRotation(Euler(0.f, newYaw, 0.f));
}

void CustomCharacterController::SetPosition(Vec3 position) {
  SceneObject& self = GetObject();
  self.SetActive(false);
  GetTransform().SetPosition(position);
  // The new position is already in place here, so listeners can read it from the transform too.
  if (OnSetPosition.HasListeners()) OnSetPosition.Invoke(position);
  self.SetActive(true);
}

void CustomCharacterController::OnGameStateChanged(GameState state) {
  switch (state) {
    case GameState::WaitingForInput:
      _applyCCMotion = true;
      if (Animator* animator = _animator.Get()) animator->SetApplyRootMotion(false);
      SetIsWalking(false);
      // The model's local pose and the rotation are restored before the teleport, so the listeners
      // of OnSetPosition meet her already reset.
      if (Transform* model = _characterTransform.Get()) {
        model->SetLocalRotation(QuatIdentity());
        model->SetLocalPosition(Vec3(0.f));
      }
      GetTransform().SetRotation(_startRotation);
      SetPosition(_startPos);
      _ignoreInput = true;
      break;
    case GameState::Gameplay:
      SetIsWalking(true);
      _ignoreInput = false;
      break;
    case GameState::Finish:
    case GameState::Lose:
    case GameState::Win:
      // Only the steering ends here. _isWalking stays as it was, so she walks on until
      // SetIsWalking(false), which PlayerController::Burn calls on a loss, or until the motion is
      // switched off.
      _ignoreInput = true;
      break;
    default:
      break;
  }
}

void CustomCharacterController::Reflect(FieldVisitor& v) {
  v.Field("_animator", _animator);
  v.Field("_cc", _cc);
  v.Field("_lerpSpeed", _lerpSpeed);
  v.Field("_forwardSpeed", _forwardSpeed);
  v.Field("_screenSensitivity", _screenSensitivity);
  v.Field("_characterTransform", _characterTransform);
  v.Field("_maxRotation", _maxRotation);
  v.Field("_maxInput", _maxInput);
  v.Field("_lerpRotationSpeed", _lerpRotationSpeed);
  v.Method("SetApplyCCMotion", &CustomCharacterController::SetApplyCCMotion);
}

}  // namespace sk
