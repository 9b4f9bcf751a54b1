// A piece of litter dropped by a gull: it sinks at constant speed while closing a fixed share of the
// horizontal gap to its target each physics step, and bursts on the first collider it touches. On a body with
// an EquipmentController it strikes one worn piece by its own priority list and its splat sticks to that
// body; anywhere else the splat stays where it burst. Unburst litter goes after 10 s of game time; any
// WaitingForInput removes it at once.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "game/beach/equippable_point_type.h"
#include "game/flow/game_state.h"
#include "game/flow/game_state_subscription.h"

#include <vector>

namespace sk {

class Collider;
class LitterParticle;
class PhysicsBody;
class Transform;

class Litter final : public Behaviour {
  SK_COMPONENT(Litter)

 public:
  void SetTarget(Transform* target) { _target = target; }
  Transform* Target() const { return _target.Get(); }

  void OnGameStateChanged(GameState state);

  void OnStart() override;
  void OnPhysicsStep() override;
  void OnTriggerEnter(Collider& other) override;
  void Reflect(FieldVisitor& v) override;

 private:
  void Remove();

  Ref<LitterParticle> _litterParticle;
  std::vector<EquippablePointType> _damagablePoints{EquippablePointType::Head, EquippablePointType::Face,
                                                    EquippablePointType::Top};
  Ref<Transform> _target;
  Ref<PhysicsBody> _rigidbody;
  float _fallSpeed = 1;
  float _lerpChase = 0.3f;
  Tween lifetime_;
  bool burst_ = false;
  bool reportedNoBody_ = false;
  GameStateSubscription gameState_;
};

}  // namespace sk
