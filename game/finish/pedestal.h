// One podium block: lowered at rest, rising to its height when its contestant steps on. Every
// WaitingForInput kills the rise and lowers it again.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "game/flow/game_state.h"
#include "game/flow/game_state_subscription.h"

namespace sk {

class Transform;

class Pedestal final : public Behaviour {
  SK_COMPONENT(Pedestal)

 public:
  Transform* PlacePosition() const { return _placePosition.Get(); }
  // Tweens the block's world height to _endPosY over _moveDuration seconds.
  void Activate();
  bool IsRising() const { return _moveTween.IsPlaying(); }

  void OnGameStateChanged(GameState state);

  void OnStart() override;
  void Reflect(FieldVisitor& v) override;

 private:
  float _startPosY = 0;  // local
  float _endPosY = 0;    // world
  float _moveDuration = 0;
  Ref<Transform> _placePosition;
  Tween _moveTween;
  GameStateSubscription gameState_;
};

}  // namespace sk
