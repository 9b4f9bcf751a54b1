// A sunscreen bottle: used up by the first body that touches it. If that is the contestant, the bottle snaps
// onto her body, plays its pouring animation and starts her tan change; any other body just leaves it spent
// where it stands. Every WaitingForInput puts it back, visible and collectable, at its recorded pose under
// its recorded parent; a bottle whose parent is gone (or that had none) removes itself instead.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "game/flow/game_state.h"
#include "game/flow/game_state_subscription.h"

namespace sk {

class Animator;
class Collider;
class Transform;

class Sunscreen final : public Behaviour {
  SK_COMPONENT(Sunscreen)

 public:
  float TanReduceAmount() const { return _tanReduceAmount; }
  float TanReduceDuration() const { return _tanReduceDuration; }

  void OnGameStateChanged(GameState state);

  void OnStart() override;
  void OnTriggerEnter(Collider& other) override;
  void Reflect(FieldVisitor& v) override;

 private:
  Ref<Animator> _animator;
  Ref<Collider> _trigger;
  float _tanReduceAmount = 0.2f;
  float _tanReduceDuration = 1;
  Tween _moveTween;
  Vec3 _startPosition{0.f};
  Vec3 _startScale{1.f};
  Quat _startRotation{1.f, 0.f, 0.f, 0.f};
  Ref<Transform> _startParent;
  GameStateSubscription gameState_;
};

}  // namespace sk
