// One rival candidate. Before her first frame she records where she stands and under which parent; every
// WaitingForInput hides her and switches her root motion off, then either puts her back there or, when she
// stood on a podium block (her parent changed), removes her for good.
#pragma once

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/flow/game_state.h"
#include "game/flow/game_state_subscription.h"

namespace sk {

class Transform;

class CompetitionGirl final : public Behaviour {
  SK_COMPONENT(CompetitionGirl)

 public:
  Animator* GetAnimator() const { return _animator.Get(); }
  Vec3 StartPos() const { return _startPos; }
  Transform* StartParent() const { return _startParent.Get(); }

  void OnGameStateChanged(GameState state);

  void OnStart() override;
  void Reflect(FieldVisitor& v) override;

  // For scenes built in code.
  void SetAnimator(Animator* animator) { _animator = animator; }

 private:
  Ref<Animator> _animator;
  Ref<Transform> _startParent;
  Vec3 _startPos{0.f};
  GameStateSubscription gameState_;
};

}  // namespace sk
