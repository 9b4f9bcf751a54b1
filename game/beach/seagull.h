// A seagull circling over the beach on a closed smoothed path through its waypoints, lap after lap, from
// Gameplay on. The contestant's first contact in an attempt makes it drop one litter at its spawn point,
// aimed at her. Every WaitingForInput puts it back at its start, flying, ready to drop again.
#pragma once

#include "app_core/settings/template_component.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "game/beach/litter.h"
#include "game/flow/game_state.h"
#include "game/flow/game_state_subscription.h"

#include <vector>

namespace sk {

class Animator;
class Collider;
class Transform;

class Seagull final : public Behaviour {
  SK_COMPONENT(Seagull)

 public:
  void StartMovement();
  bool IsFlyingPath() const { return _movementTween.IsPlaying(); }
  // The path's points: the start, the start plus each offset, the start again.
  std::vector<Vec3> Waypoints() const;

  void OnGameStateChanged(GameState state);

  void OnStart() override;
  void OnTriggerEnter(Collider& other) override;
  void Reflect(FieldVisitor& v) override;

 private:
  Ref<Collider> _trigger;
  Ref<Animator> _animator;
  Ref<Transform> _litterSpawnPoint;
  TemplateComponent<Litter> _litterPrefab;
  std::vector<Vec3> _movePointsOffsets;
  float _moveDuration = 0;
  Vec3 _startPos{0.f};
  Tween _movementTween;
  GameStateSubscription gameState_;
};

}  // namespace sk
