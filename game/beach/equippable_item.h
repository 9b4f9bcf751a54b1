// An outfit pick-up on the beach. The first contact with a body that carries an EquipmentController hands
// the piece to that controller and consumes the pick-up (trigger off, "pickup" animation), whether or not
// the point took it. Every WaitingForInput lays it out again with its idle loop at a phase set by where it
// lies along the beach. Of its looks (one per point, in the points' order) only its own point's is shown.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/beach/equippable_point_type.h"
#include "game/flow/game_state.h"
#include "game/flow/game_state_subscription.h"

#include <vector>

namespace sk {

class Animator;
class Collider;
class SceneObject;

class EquippableItem final : public Behaviour {
  SK_COMPONENT(EquippableItem)

 public:
  EquippablePointType PointType() const { return _pointType; }

  void OnGameStateChanged(GameState state);

  void OnStart() override;
  void OnTriggerEnter(Collider& other) override;
  void Reflect(FieldVisitor& v) override;

 private:
  void ShowOwnLook();

  EquippablePointType _pointType = EquippablePointType::Head;
  Ref<Collider> _trigger;
  Ref<Animator> _animator;
  std::vector<Ref<SceneObject>> _looks;  // optional; indexed by point type
  GameStateSubscription gameState_;
};

}  // namespace sk
