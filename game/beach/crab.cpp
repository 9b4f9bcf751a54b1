/*
 * Walks a crab to and fro along world X and makes it strike a body with equipment that enters its
 * trigger. Gameplay starts the patrol, Win and Lose stop it, and WaitingForInput restores the pose
 * recorded in OnStart. The patrol is a chain of position tweens, each leg starting the next when
 * it completes. OnFrame turns the crab separately, towards the struck body while `_targetLook` is
 * set and back to its start rotation otherwise. A strike switches the trigger off, and it comes
 * back on only with the reset.
 */
#include "game/beach/crab.h"

#include "app_core/extensions/tween_extensions.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/tween/tweens.h"
#include "game/audio/sound_cues.h"
#include "game/beach/equipment_controller.h"
#include "game/flow/game_state_subscription.h"

#include <algorithm>
#include <cmath>

namespace sk {

SK_REGISTER_COMPONENT(Crab)

namespace {
// Real seconds the crab keeps facing the body it struck (held while the game is paused).
constexpr float kLookDuration = 0.4f;

Quat NormalisedBlend(Quat from, Quat to, float t) {
  // The shorter way round, as a blend of rotations should.
  if (glm::dot(from, to) < 0.f) to = -to;
  // A blend of components comes out shorter than unit length, so it is normalised before it serves
  // as a rotation.
  return glm::normalize(Quat(from.w + (to.w - from.w) * t, from.x + (to.x - from.x) * t,
                             from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t));
}
}  // namespace

float Crab::HeadingTo(Vec3 from, Vec3 to) {
  const Vec3 d = to - from;
  const float length = glm::length(d);
  // Two points at the same place have no direction between them; the negated test also sends a NaN
  // length here.
  if (!(length > 1e-6f)) return 0.f;
  const Vec3 dir = d / length;
  // Unsigned angle from world forward, signed like a turn about world up (+X is +90).
  const float unsigned_ = glm::degrees(std::acos(std::clamp(dir.z, -1.f, 1.f)));
  return dir.x >= 0.f ? unsigned_ : -unsigned_;
}

void Crab::OnStart() {
  // Recorded before following the game state, since WaitingForInput moves the crab back to these
  // values.
  _startPos = GetTransform().Position();
  _startRotation = GetTransform().Rotation();
  gameState_.Follow(this);
}

void Crab::OnGameStateChanged(GameState state) {
  switch (state) {
    case GameState::WaitingForInput:
      TweenExtensions::KillIfPlaying(_lookAtTween);
      _targetLook.Reset();
      GetTransform().SetRotation(_startRotation);
      if (Collider* trigger = _trigger.Get()) trigger->SetEnabled(true);
      // The patrol tween has to end before the position is set, or its next update would pull the
      // crab back onto its leg.
      StopMovement();
      GetTransform().SetPosition(_startPos);
      break;
    case GameState::Gameplay:
      StartMovement();
      break;
    case GameState::Lose:
    case GameState::Win:
      StopMovement();
      break;
    default:  // a patrolling crab keeps walking through the finish
      break;
  }
}

void Crab::StartMovement() {
  Animator* animator = _animator.Get();
  if (_isStatic) {
    if (animator) animator->SetBool("isWalking", false);
    return;
  }
  if (_tween.IsPlaying()) Log::Error("Error");
  // Written as a negation so that a NaN speed is refused as well.
  if (!(_moveSpeed > 0.f) || !std::isfinite(_moveRange)) {
    Log::Error("Crab on '{}': _moveSpeed must be above 0 and _moveRange finite (are {} and {}); it stays still",
               GetObject().Path(), _moveSpeed, _moveRange);
    if (animator) animator->SetBool("isWalking", false);
    return;
  }
  const Vec3 p = GetTransform().Position();
  // The first leg starts midway and covers half the path. With a range of 3 and a speed of 1.5 it
  // takes 2 seconds, and each full crossing after it takes 4.
  _fullMoveDuration = (_moveRange / _moveSpeed) * 2.f;
  _startedLeft = _startRandom ? Random::Range(0, 2) == 0 : _startLeft;
  // The absolute value here and the one in Leg let a negative range walk the same path as a
  // positive one.
  const float range = std::fabs(_moveRange);
  _leftCorner = p + Vec3(-1.f, 0.f, 0.f) * range;
  _rightCorner = p + Vec3(1.f, 0.f, 0.f) * range;
  if (animator) {
    // `isLeft` is false on the way to the left corner and true on the way to the right one;
    // RunLegA and RunLegB keep to the same rule.
    animator->SetBool("isLeft", !_startedLeft);
    animator->SetBool("isWalking", true);
  }
  Leg(_startedLeft ? _leftCorner : _rightCorner, _moveRange / _moveSpeed, &Crab::RunLegA);
}

// RunLegA and RunLegB pass each other as `next`, so the patrol repeats until StopMovement kills
// the tween.
void Crab::Leg(Vec3 to, float duration, void (Crab::*next)()) {
  _tween = TweenPosition(&GetTransform(), to, std::fabs(duration));
  _tween.SetEase(Ease::Linear).OnComplete([this, next] { (this->*next)(); });
}

void Crab::RunLegA() {
  if (Animator* animator = _animator.Get()) animator->SetBool("isLeft", _startedLeft);
  Leg(_startedLeft ? _rightCorner : _leftCorner, _fullMoveDuration, &Crab::RunLegB);
}

void Crab::RunLegB() {
  if (Animator* animator = _animator.Get()) animator->SetBool("isLeft", !_startedLeft);
  Leg(_startedLeft ? _leftCorner : _rightCorner, _fullMoveDuration, &Crab::RunLegA);
}

void Crab::StopMovement() {
  if (Animator* animator = _animator.Get()) animator->SetBool("isWalking", false);
  TweenExtensions::KillIfPlaying(_tween);
}

void Crab::OnTriggerEnter(Collider& other) {
  EquipmentController* equipment = other.GetComponent<EquipmentController>();
  if (!equipment) return;
  // A hold left from an earlier strike would run out early and clear the new target.
  TweenExtensions::KillIfPlaying(_lookAtTween);
  // The crab strikes whether or not a piece was worn.
  equipment->TakeImpact(_impactPoints);
  SoundCues::Raise(SoundCue::Strike);
  if (Collider* trigger = _trigger.Get()) trigger->SetEnabled(false);
  _targetLook = &other.GetTransform();
  _lookAtTween = lookHold_.Keep(DelayedCall(this, kLookDuration, [this] { _targetLook.Reset(); }));
  if (Animator* animator = _animator.Get()) {
    animator->SetInteger("attackType", Random::Range(0, 2));
    animator->SetTrigger("attack");
  }
}

void Crab::OnFrame() {
  // The shares are per frame on purpose: the turn follows the frame rate; a frame without game time (the game
  // is paused) turns nothing.
  if (Time::DeltaTime() <= 0.f) return;
  Transform& t = GetTransform();
  if (Transform* target = _targetLook.Get()) {
    const Quat goal = glm::angleAxis(glm::radians(HeadingTo(t.Position(), target->Position())), Vec3(0.f, 1.f, 0.f));
    // Each frame closes a share of the angle still left: a share of 0.5 would take a gap of 90
    // degrees to 45, then to 22.5.
    t.SetRotation(NormalisedBlend(t.Rotation(), goal, _lerpTargetSpeed));
  } else {
    t.SetRotation(NormalisedBlend(t.Rotation(), _startRotation, _lerpBackSpeed));
  }
}

void Crab::Reflect(FieldVisitor& v) {
  v.Field("_animator", _animator);
  v.Field("_isStatic", _isStatic);
  v.Field("_moveRange", _moveRange);
  v.Field("_moveSpeed", _moveSpeed);
  v.Field("_startRandom", _startRandom);
  v.Field("_startLeft", _startLeft);
  v.Field("_trigger", _trigger);
  v.Field("_impactPoints", _impactPoints);
}

}  // namespace sk
