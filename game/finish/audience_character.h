// Spectators: each plays the looping animation its number selects (the animator integer "animation"), set
// before its first frame and switched at once by a later write. The group's own behaviour only follows the
// game state and changes nothing.
#pragma once

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/flow/game_state.h"
#include "game/flow/game_state_subscription.h"

#include <cstdint>

namespace sk {


class AudienceCharacter final : public Behaviour {
  SK_COMPONENT(AudienceCharacter)

 public:
  int GetStartAnimation() const { return _startAnimation; }
  void SetStartAnimation(int value);

  void OnStart() override;
  void Reflect(FieldVisitor& v) override;

 private:
  int32_t _startAnimation = 0;
  Ref<Animator> _animator;
};

class AudienceCharacters final : public Behaviour {
  SK_COMPONENT(AudienceCharacters)

 public:
  int AnimationsCount() const { return _animationsCount; }
  void OnGameStateChanged(GameState state) {}

  void OnStart() override;
  void Reflect(FieldVisitor& v) override;

 private:
  int32_t _animationsCount = 4;
  GameStateSubscription gameState_;
};

}  // namespace sk
