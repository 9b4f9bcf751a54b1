/*
 * Flies the gull and turns a contact with the player into a falling litter. WaitingForInput stops
 * the path, returns to the position saved in OnStart and arms the trigger; Gameplay starts the
 * looping path built from Waypoints. A contact disarms the trigger, then a copy of the litter
 * template is spawned and given the player as its target, after which the litter moves by itself.
 */
#include "game/beach/seagull.h"

#include "app_core/extensions/tween_extensions.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/tween/tweens.h"
#include "game/flow/game_state_subscription.h"
#include "game/player/player_controller.h"

namespace sk {

SK_REGISTER_COMPONENT(Seagull)

void Seagull::OnStart() {
  // Saved before following, so state handling finds the start position already recorded.
  _startPos = GetTransform().Position();
  gameState_.Follow(this);
}

void Seagull::OnGameStateChanged(GameState state) {
  if (state == GameState::WaitingForInput) {
    // Stopped before the move, or the running path would carry the gull off its start again.
    TweenExtensions::KillIfPlaying(_movementTween);
    GetTransform().SetPosition(_startPos);
    if (Collider* trigger = _trigger.Get()) trigger->SetEnabled(true);
    if (Animator* animator = _animator.Get()) animator->Play("Fly", 0.f);
  } else if (state == GameState::Gameplay) {
    StartMovement();
  }
  // Otherwise it keeps circling.
}

std::vector<Vec3> Seagull::Waypoints() const {
  std::vector<Vec3> points;
  points.reserve(_movePointsOffsets.size() + 2);
  points.push_back(_startPos);
  for (const Vec3& offset : _movePointsOffsets) points.push_back(_startPos + offset);
  // Ending where it began lets each lap restart without a jump. Two offsets give four points.
  points.push_back(_startPos);
  return points;
}

void Seagull::StartMovement() {
  // Without this, a second call would leave two tweens moving the same transform.
  TweenExtensions::KillIfPlaying(_movementTween);
  const std::vector<Vec3> points = Waypoints();
  PathOptions options;
  options.subdivisions = 10;
  _movementTween = TweenCatmullRomPath(&GetTransform(), points, _moveDuration, options);
  // Linear easing avoids slowing down and speeding up where one lap meets the next; -1 repeats
  // without end.
  _movementTween.SetEase(Ease::Linear).SetLoops(-1, LoopType::Restart);
}

void Seagull::OnTriggerEnter(Collider& other) {
  PlayerController* player = other.GetComponent<PlayerController>();
  if (!player) return;
  // Off before the litter exists, so the litter never bursts on the gull itself.
  if (Collider* trigger = _trigger.Get()) trigger->SetEnabled(false);
  if (Animator* animator = _animator.Get()) animator->SetTrigger("attack");
  Litter* litterTemplate = _litterPrefab.Get();
  if (!litterTemplate) {
    Log::Error("Seagull on '{}': _litterPrefab is not set; nothing is dropped", GetObject().Path());
    return;
  }
  Transform* spawn = _litterSpawnPoint.Get();
  if (!spawn)
    Log::Error("Seagull on '{}': _litterSpawnPoint is not set; the litter is dropped from the gull itself",
               GetObject().Path());
  const Vec3 at = spawn ? spawn->Position() : GetTransform().Position();
  SceneObject* copy = Instantiate(litterTemplate->GetObject(), at, Quat(1.f, 0.f, 0.f, 0.f));
  if (!copy) return;
  // A template kept hidden in the scene gives a hidden copy; the dropped litter is always shown.
  if (!copy->ActiveSelf()) copy->SetActive(true);
  // The litter chases the player's transform itself, so it follows her as she moves on.
  if (Litter* litter = copy->GetComponent<Litter>()) litter->SetTarget(&player->GetTransform());
}

void Seagull::Reflect(FieldVisitor& v) {
  v.Field("_trigger", _trigger);
  v.Field("_animator", _animator);
  v.Field("_litterSpawnPoint", _litterSpawnPoint);
  v.Field("_litterPrefab", _litterPrefab);
  v.Field("_movePointsOffsets", _movePointsOffsets);
  v.Field("_moveDuration", _moveDuration);
}

}  // namespace sk
