// A drinks cooler: the contestant's first contact per attempt closes it, stops its effect and starts her tan
// change. Every WaitingForInput opens it again: trigger on, idle loop from its start, effect playing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/serial/reflect.h"
#include "game/flow/game_state.h"
#include "game/flow/game_state_subscription.h"

#include <cstdint>

namespace sk {

class Animator;
class Collider;
class ParticleEffect;
class PlayerController;

// Which drink a cooler offers: a label for the scene, with no effect on play.
enum class IceTankType : int32_t {
  PinaColada = 0,
  LongIsland = 1,
  Daiquiri = 2,
  Cosmpolitan = 3,
  Margarita = 4,
  Mohito = 5,
  ColdWater = 6,
  Soda = 7,
};

class IceTank final : public Behaviour {
  SK_COMPONENT(IceTank)

 public:
  float TanDecreaseAmount() const { return _tanDecreaseAmount; }
  // The drink (Type() is the component's own type).
  IceTankType GetType() const { return _type; }

  void Pickup(PlayerController* player);

  void OnGameStateChanged(GameState state);

  void OnStart() override;
  void OnTriggerEnter(Collider& other) override;
  void Reflect(FieldVisitor& v) override;

 private:
  Ref<Collider> _trigger;
  IceTankType _type = IceTankType::PinaColada;
  Ref<Animator> _animator;
  float _tanDecreaseAmount = 0.1f;
  float _tanDecreaseDuration = 1;
  Ref<ParticleEffect> _particleSystem;
  GameStateSubscription gameState_;
};

}  // namespace sk

SK_ENUM(sk::IceTankType, PinaColada, LongIsland, Daiquiri, Cosmpolitan, Margarita, Mohito, ColdWater, Soda)
