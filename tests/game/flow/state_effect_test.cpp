// A phase's effect: it plays when the game enters its state, goes on through the others, and is cleared
// at the next WaitingForInput.
#include "engine/fx/particle_effect.h"
#include "game/flow/state_effect.h"
#include "tests/game/flow/game_test_scene.h"

namespace sk::game_test {
namespace {

class StateEffectTest : public GameTest {};

TEST_F(StateEffectTest, PlaysOnItsStateAndIsClearedAtTheNextWait) {
  SceneObject* o = engine->CreateObject("Confetti");
  auto* effect = o->AddComponent<ParticleEffect>();
  effect->Settings().playOnAwake = false;
  effect->Settings().rateOverTime = 50;
  effect->Settings().startLifetime = 10;
  effect->Stop(true, ParticleStopBehavior::StopEmittingAndClear);  // made playing, as playOnAwake was on then
  o->AddComponent<StateEffect>()->Configure(GameState::Win, effect);
  Step();
  const struct {
    GameState state;
    bool emitting, particles;
  } steps[] = {
      {GameState::Gameplay, false, false}, {GameState::Finish, false, false}, {GameState::Win, true, true},
      {GameState::WaitingForInput, false, false}, {GameState::Lose, false, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(GameStateName(s.state));
    controller->SetGameState(s.state);
    Step(6);
    EXPECT_EQ(effect->IsEmitting(), s.emitting);
    EXPECT_EQ(effect->ParticleCount() > 0, s.particles);
  }
}

}  // namespace
}  // namespace sk::game_test
