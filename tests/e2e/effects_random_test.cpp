// The effects draw their random numbers apart from the rules: the same seeded play, with every particle
// effect emitting far more (or not at all), draws the same rules' sequence and plays out alike (crabs that
// pick their first way at random each attempt walk the same ways, the same results), while the effects'
// own sequence does differ.
#include "engine/core/random.h"
#include "engine/fx/particle_effect.h"
#include "game/beach/crab.h"
#include "tests/game/game_scene_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace sk {
namespace {

struct Play {
  std::vector<float> crabs;  // each crab's x, sampled through every attempt
  std::vector<GameState> results;
  std::vector<RandomState> rules;  // the rules' generator at the end of each attempt
  RandomState effects;
  int particlesSeen = 0;
};

class EffectsRandomTest : public test::GameSceneTest {
 protected:
  // From the same seed and a fresh attempt, three attempts of the fixture level walking straight (each lost
  // at the podium, so the level stays the same); `tweak` runs on every effect each frame.
  Play Run(const std::function<void(ParticleEffect&)>& tweak) {
    Random::Seed(11);
    GameController::Instance()->Restart();
    Frames(5);
    Play play;
    for (int attempt = 0; attempt < 3; ++attempt) {
      Tap();
      for (int i = 0; i < 60 * 20; ++i) {
        for (ParticleEffect* e : engine.FindObjectsOfType<ParticleEffect>()) {
          tweak(*e);
          play.particlesSeen += static_cast<int>(e->ParticleCount());
        }
        engine.Frame(test::kFrame);
        if (i % 20 == 0)
          for (Crab* c : engine.FindObjectsOfType<Crab>()) play.crabs.push_back(c->GetTransform().Position().x);
        if (State() == GameState::Win || State() == GameState::Lose) break;
      }
      play.results.push_back(State());
      play.rules.push_back(Random::State());
      Frames(150);  // the result page and the ceremony's effects
      Tap();
      Frames(5);
    }
    play.effects = Random::Effects().State();
    return play;
  }
};

TEST_F(EffectsRandomTest, HowMuchTheEffectsEmitLeavesTheRulesSequenceAndThePlayAlone) {
  UseFixtureLevel("e2e/random_crabs.json");
  BootToGame();
  const Play plain = Run([](ParticleEffect&) {});
  ASSERT_EQ(plain.results.size(), 3u);
  ASSERT_GT(plain.particlesSeen, 0) << "the play shows effects";
  ASSERT_FALSE(plain.crabs.empty());
  EXPECT_EQ(plain.results, std::vector<GameState>(3, GameState::Lose));

  struct Case {
    const char* name;
    std::function<void(ParticleEffect&)> tweak;
  };
  const Case cases[] = {
      {"more emitted", [](ParticleEffect& e) {
         ParticleSettings& s = e.Settings();
         if (s.rateOverTime < 40) s.rateOverTime = s.rateOverTime * 3 + 5;
         if (s.bursts.size() < 2) s.bursts.push_back({0.0f, 7});
         s.startSpeed = FloatRange(1.0f, 3.0f);
       }},
      {"none emitted", [](ParticleEffect& e) { e.SetEnabled(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Play tweaked = Run(c.tweak);
    EXPECT_EQ(tweaked.rules, plain.rules) << "the rules drew the same numbers";
    EXPECT_EQ(tweaked.results, plain.results);
    EXPECT_EQ(tweaked.crabs, plain.crabs) << "the crabs walked the same ways";
    EXPECT_NE(tweaked.effects, plain.effects) << "the effects did draw differently";
  }
}

}  // namespace
}  // namespace sk
