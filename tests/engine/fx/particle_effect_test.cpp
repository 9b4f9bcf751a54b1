// Particle effects: counts through bursts, rates, caps and stops; parent effects driving their children;
// local and world simulation under a moving parent; shapes, gravity, colour over lifetime; replay by seed.
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/fx/particle_effect.h"
#include "engine/fx/particle_manager.h"
#include "engine/serial/data_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sk {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Settings that emit nothing by themselves, so each case states exactly what it adds.
void Quiet(ParticleSettings& s) {
  // The lifetime of 10 s outlasts every count case, the longest being 180 frames or 3 s. Particles
  // disappear there only where a case shortens it.
  s.rateOverTime = 0;
  s.looping = false;
  s.duration = 1;
  s.startLifetime = 10;
  s.startSpeed = 0;
  s.maxParticles = 1000;
}

class ParticleTest : public ::testing::Test {
 protected:
  // The generator is shared by the process, so without a fixed seed the results would depend on
  // which tests ran before.
  void SetUp() override { Random::Seed(1234); }

  ParticleEffect* Make(const std::function<void(ParticleSettings&)>& configure, Transform* parent = nullptr,
                       const char* name = "Fx") {
    // The object stays detached until its settings are complete. Adopting it enables the effect,
    // which may start playing at once, so settings made afterwards could miss the start. The
    // engine owns the object from then on, and the returned pointer is borrowed.
    auto obj = SceneObject::CreateDetached(name);
    auto* e = obj->AddComponent<ParticleEffect>();
    Quiet(e->Settings());
    if (configure) configure(e->Settings());
    engine.Adopt(std::move(obj), parent);
    return e;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }

  Engine engine;
};

TEST_F(ParticleTest, CountsAfterBurstsRatesAndCaps) {
  struct Case {
    const char* name;
    std::function<void(ParticleSettings&)> configure;
    int frames;
    size_t expected;
    // The cases with a rate allow one particle either way, since adding up frame times can put the
    // last one just before or just after the final frame.
    size_t tolerance = 0;
  };
  // A burst is a time and a count. With 5 at 0 s and 7 at 0.5 s, 20 frames (0.33 s) give 5 and 40
  // frames (0.67 s) give 12. The burst at 2 s lies beyond the duration of 1 s, so even 3 s of
  // frames never reach it.
  const std::vector<Case> cases = {
      {"burst at start", [](ParticleSettings& s) { s.bursts = {{0, 10}}; }, 1, 10},
      {"later burst not yet", [](ParticleSettings& s) { s.bursts = {{0, 5}, {0.5f, 7}}; }, 20, 5},
      {"later burst fired", [](ParticleSettings& s) { s.bursts = {{0, 5}, {0.5f, 7}}; }, 40, 12},
      {"burst beyond duration never fires", [](ParticleSettings& s) { s.bursts = {{2, 7}}; }, 180, 0},
      {"looping repeats bursts per cycle",
       [](ParticleSettings& s) {
         // 64 frames are about 1.07 s. With a cycle of 0.5 s the burst fires at 0, 0.5 and 1 s,
         // which makes 9.
         s.looping = true;
         s.duration = 0.5f;
         s.bursts = {{0, 3}};
       },
       64, 9},
      {"rate over one second", [](ParticleSettings& s) { s.rateOverTime = 30; }, 60, 30, 1},
      {"non-looping rate stops at duration",
       [](ParticleSettings& s) {
         // Emission ends with the cycle: 30 a second for 0.5 s gives 15, although the effect is
         // watched for 2 s.
         s.rateOverTime = 30;
         s.duration = 0.5f;
       },
       120, 15, 1},
      {"cap holds against the rate",
       [](ParticleSettings& s) {
         // Uncapped, 30 frames at this rate would give about 500.
         s.rateOverTime = 1000;
         s.maxParticles = 50;
       },
       30, 50},
      {"cap holds against a burst",
       [](ParticleSettings& s) {
         s.bursts = {{0, 500}};
         s.maxParticles = 100;
       },
       1, 100},
      {"a cap beyond the limit is the limit",
       [](ParticleSettings& s) {
         // Both numbers fit an int but would ask for an enormous amount of memory. The built-in
         // limit has to win over the setting before anything is reserved.
         s.bursts = {{0, 2000000000}};
         s.maxParticles = 2000000000;
       },
       1, ParticleSettings::kParticleLimit},
      {"zero cap", [](ParticleSettings& s) { s.bursts = {{0, 5}}; s.maxParticles = 0; }, 1, 0},
      {"lifetime not positive emits nothing", [](ParticleSettings& s) { s.bursts = {{0, 5}}; s.startLifetime = 0; }, 1, 0},
      {"dead particles are removed",
       [](ParticleSettings& s) {
         // The lives end after about 30 frames, so by frame 40 the dead particles must be gone
         // from the count and not merely hidden.
         s.bursts = {{0, 8}};
         s.startLifetime = 0.5f;
       },
       40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleEffect* e = Make(c.configure);
    Frames(c.frames);
    // The counts are compared as doubles, because subtracting unsigned ones would wrap round when
    // there are fewer than expected.
    EXPECT_NEAR(static_cast<double>(e->ParticleCount()), static_cast<double>(c.expected), c.tolerance);
    // Each case removes its effect, so the next one starts in an engine without it.
    engine.DestroyNow(&e->GetObject());
  }
}

TEST_F(ParticleTest, StopAndClearEmptiesAtOnceStopEmittingDecaysOverTheLifetime) {
  struct Case {
    const char* name;
    ParticleStopBehavior behavior;
    size_t rightAfter;
  };
  for (const Case& c : std::vector<Case>{{"stop and clear", ParticleStopBehavior::StopEmittingAndClear, 0},
                                         {"stop emitting", ParticleStopBehavior::StopEmitting, 20}}) {
    SCOPED_TRACE(c.name);
    // The effect loops with a cycle of 1 s, so without the stop another 20 particles would come at
    // about frame 60.
    ParticleEffect* e = Make([](ParticleSettings& s) {
      s.looping = true;
      s.bursts = {{0, 20}};
      s.startLifetime = 1;
      s.rateOverTime = 0;
    });
    Frames(1);
    ASSERT_EQ(e->ParticleCount(), 20u);
    e->Stop(true, c.behavior);
    EXPECT_FALSE(e->IsPlaying());
    EXPECT_FALSE(e->IsEmitting());
    EXPECT_EQ(e->ParticleCount(), c.rightAfter);
    Frames(30);  // half a lifetime later nothing new came, nothing old left early
    EXPECT_EQ(e->ParticleCount(), c.rightAfter);
    // 66 frames in all are 1.1 s, past the lifetime of 1 s and past the start of a second cycle. A
    // count of 0 therefore shows both that the old particles died and that no new burst came.
    Frames(35);
    EXPECT_EQ(e->ParticleCount(), 0u);
    engine.DestroyNow(&e->GetObject());
  }
}

// An effect is emitting while its cycle runs, and playing for as long as it emits or still has
// live particles. Here the cycle lasts 0.5 s and the particles 1 s, so between the two it plays
// without emitting.
TEST_F(ParticleTest, PlayingAndEmittingOverANonLoopingCycle) {
  ParticleEffect* e = Make([](ParticleSettings& s) {
    s.duration = 0.5f;
    s.bursts = {{0, 4}};
    s.startLifetime = 1;
  });
  EXPECT_TRUE(e->IsPlaying());  // play on awake
  Frames(1);
  EXPECT_TRUE(e->IsEmitting());
  Frames(40);  // past the cycle: emission over, particles still alive
  EXPECT_FALSE(e->IsEmitting());
  EXPECT_TRUE(e->IsPlaying());
  EXPECT_EQ(e->ParticleCount(), 4u);
  // 71 frames are about 1.18 s, longer than the particles live.
  Frames(30);  // last particle gone
  EXPECT_EQ(e->ParticleCount(), 0u);
  EXPECT_FALSE(e->IsPlaying());
  e->Play(false);  // a finished effect plays its cycle again
  Frames(1);
  EXPECT_EQ(e->ParticleCount(), 4u);
  e->Play(false);  // already emitting: no restart, the burst does not repeat
  Frames(1);
  EXPECT_EQ(e->ParticleCount(), 4u);
}

TEST_F(ParticleTest, WithChildrenReachesEveryEffectBelow) {
  ParticleEffect* parent = Make([](ParticleSettings& s) {
    s.playOnAwake = false;
    s.looping = true;
    s.bursts = {{0, 2}};
  });
  // The child hangs below the parent's transform, and that is how calls on the parent find it.
  ParticleEffect* child = Make(
      [](ParticleSettings& s) {
        s.playOnAwake = false;
        s.looping = true;
        s.bursts = {{0, 3}};
      },
      &parent->GetTransform(), "Child");
  Frames(2);
  EXPECT_EQ(parent->ParticleCount() + child->ParticleCount(), 0u);

  // False keeps the call to this effect alone.
  parent->Play(false);
  Frames(1);
  EXPECT_EQ(parent->ParticleCount(), 2u);
  EXPECT_FALSE(child->IsPlaying());

  // Without an argument the children are included. The parent is already emitting, but the call
  // must still reach the child.
  parent->Play();
  Frames(1);
  EXPECT_TRUE(child->IsPlaying());
  EXPECT_EQ(child->ParticleCount(), 3u);

  // Clearing the parent alone leaves the child emitting.
  parent->Stop(false, ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(parent->ParticleCount(), 0u);
  EXPECT_TRUE(child->IsEmitting());

  // The parent has already stopped, yet the call must be passed on to the child. Only emission
  // ends there, so its 3 particles remain until `Clear` removes them, which also includes the
  // children.
  parent->Stop(true, ParticleStopBehavior::StopEmitting);
  EXPECT_FALSE(child->IsEmitting());
  EXPECT_EQ(child->ParticleCount(), 3u);
  parent->Clear();
  EXPECT_EQ(child->ParticleCount(), 0u);
}

TEST_F(ParticleTest, LocalSpaceFollowsAMovingParentWorldSpaceStaysBehind) {
  for (ParticleSpace space : {ParticleSpace::Local, ParticleSpace::World}) {
    SCOPED_TRACE(space == ParticleSpace::Local ? "local" : "world");
    SceneObject* mover = engine.CreateObject("Mover");
    mover->GetTransform().SetPosition({1, 2, 3});
    ParticleEffect* e = Make(
        [space](ParticleSettings& s) {
          s.simulationSpace = space;
          s.bursts = {{0, 1}};
          s.shape.type = ParticleShape::Sphere;
          // With a radius of 0 and no start speed the particle is born exactly at the effect's
          // origin and stays there, so any later movement comes from the parent.
          s.shape.radius = 0;
        },
        &mover->GetTransform());
    Frames(1);
    ASSERT_EQ(e->ParticleCount(), 1u);
    // The parent moves 5 along x after the particle was born. In local space the particle goes
    // along to x = 6; in world space it stays at x = 1.
    mover->GetTransform().SetPosition({6, 2, 3});
    Frames(1);
    const Vec3 at = e->WorldPosition(e->Particles()[0]);
    const Vec3 expected = space == ParticleSpace::Local ? Vec3(6, 2, 3) : Vec3(1, 2, 3);
    EXPECT_NEAR(glm::distance(at, expected), 0.0f, 1e-4f);
    // The matrix must agree with `WorldPosition` in both spaces. The 1 in the fourth component
    // makes it a point, so the translation counts.
    const Vec3 viaMatrix = Vec3(e->SimulationToWorld() * Vec4(e->Particles()[0].position, 1));
    EXPECT_NEAR(glm::distance(viaMatrix, expected), 0.0f, 1e-4f);
    // The effect is a child of the mover and goes with it.
    engine.DestroyNow(mover);
  }
}

TEST_F(ParticleTest, GravityPullsDownInTheWorldWhateverTheSpaceAndRotation) {
  for (ParticleSpace space : {ParticleSpace::Local, ParticleSpace::World}) {
    SCOPED_TRACE(space == ParticleSpace::Local ? "local" : "world");
    SceneObject* holder = engine.CreateObject("Tilted");
    holder->GetTransform().SetEulerAngles({0, 0, 90});  // the effect's own down is the world's +x
    ParticleEffect* e = Make(
        [space](ParticleSettings& s) {
          s.simulationSpace = space;
          s.bursts = {{0, 1}};
          s.gravityModifier = 1;
          s.shape.type = ParticleShape::Sphere;
          s.shape.radius = 0;
        },
        &holder->GetTransform());
    // One frame to be born and 30 to fall make about half a second, and 0.5 * 9.81 * 0.25 is a
    // drop of roughly 1.2.
    Frames(31);
    ASSERT_EQ(e->ParticleCount(), 1u);
    const Particle& p = e->Particles()[0];
    const Vec3 world = e->WorldPosition(p);
    EXPECT_LT(world.y, -1.0f);
    // Gravity applied along the effect's own axes would show up here as a drift along x.
    EXPECT_NEAR(world.x, 0.0f, 1e-3f);
    // The particle starts at rest, so its speed is gravity times its age. Only the length is
    // compared, because in local space the velocity is held in the tilted axes and points another
    // way.
    EXPECT_NEAR(glm::length(p.velocity), 9.81f * p.age, 1e-3f);
    engine.DestroyNow(holder);
  }
}

TEST_F(ParticleTest, ShapesPlaceAndAimParticlesInTheirVolume) {
  struct Case {
    const char* name;
    std::function<void(ParticleShapeSettings&)> shape;
    std::function<void(const Particle&)> check;
  };
  const std::vector<Case> cases = {
      {"sphere: inside the radius, thrown outward",
       [](ParticleShapeSettings& s) {
         s.type = ParticleShape::Sphere;
         s.radius = 2;
       },
       [](const Particle& p) {
         // The small margins here and below allow for float rounding.
         EXPECT_LE(glm::length(p.position), 2.0f + 1e-4f);
         EXPECT_NEAR(glm::length(p.velocity), 3.0f, 1e-4f);
         // The velocity must not point back towards the centre: its dot product with the position
         // is at least 0.
         EXPECT_GE(glm::dot(p.position, p.velocity), -1e-4f);
       }},
      {"cone of angle 0: straight along +z from the disc",
       [](ParticleShapeSettings& s) {
         s.type = ParticleShape::Cone;
         s.angle = 0;
         s.radius = 1;
       },
       [](const Particle& p) {
         EXPECT_LE(glm::length(Vec2(p.position)), 1.0f + 1e-4f);
         EXPECT_FLOAT_EQ(p.position.z, 0.0f);
         EXPECT_NEAR(glm::distance(p.velocity, Vec3(0, 0, 3)), 0.0f, 1e-4f);
       }},
      {"cone of 30 degrees: never wider than the angle",
       [](ParticleShapeSettings& s) {
         s.type = ParticleShape::Cone;
         s.angle = 30;
         // From a single point the direction alone is tested, as the angle between the velocity
         // and +z.
         s.radius = 0;
       },
       [](const Particle& p) { EXPECT_LE(Vec3Angle(kVec3Forward, p.velocity), 30.0f + 1e-3f); }},
      {"box: inside its size, along +z",
       [](ParticleShapeSettings& s) {
         s.type = ParticleShape::Box;
         // The size is the full extent centred on the effect, so the limits are half of it: 1, 2
         // and 3.
         s.boxSize = {2, 4, 6};
       },
       [](const Particle& p) {
         EXPECT_LE(std::abs(p.position.x), 1.0f);
         EXPECT_LE(std::abs(p.position.y), 2.0f);
         EXPECT_LE(std::abs(p.position.z), 3.0f);
         EXPECT_NEAR(glm::distance(p.velocity, Vec3(0, 0, 3)), 0.0f, 1e-4f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleEffect* e = Make([&](ParticleSettings& s) {
      s.bursts = {{0, 200}};
      // A speed is needed for the velocity to show the direction. 200 particles give each shape
      // many random picks to go wrong in.
      s.startSpeed = 3;
      c.shape(s.shape);
    });
    // Exactly one frame, because a particle is not moved in the frame it is born. At speed 3 a
    // second frame would shift it by 0.05 and take it off the disc or out of the box.
    Frames(1);
    ASSERT_EQ(e->ParticleCount(), 200u);
    for (const Particle& p : e->Particles()) c.check(p);
    engine.DestroyNow(&e->GetObject());
  }
}

TEST_F(ParticleTest, RandomStartValuesStayInTheirRangesAndColourFollowsTheGradient) {
  ParticleEffect* e = Make([](ParticleSettings& s) {
    s.bursts = {{0, 100}};
    s.startSize = FloatRange(1, 2);
    s.startLifetime = FloatRange(2, 3);
    s.startColor = ColorRange(Color::Red, Color::Blue);
    s.colorOverLifetime.enabled = true;
    // The first list holds the colour keys, white to black, and the second the alpha keys, 1 to 0.
    // Over its life a particle's start colour is thus scaled down to nothing.
    s.colorOverLifetime.gradient = Gradient({{Color::White, 0}, {Color::Black, 1}}, {{1, 0}, {0, 1}});
  });
  Frames(1);
  ASSERT_EQ(e->ParticleCount(), 100u);
  // Both begin outside the range of 1 to 2, so the first particle replaces them.
  float minSize = 9, maxSize = 0;
  for (const Particle& p : e->Particles()) {
    minSize = std::min(minSize, p.size);
    maxSize = std::max(maxSize, p.size);
    EXPECT_GE(p.lifetime, 2.0f);
    EXPECT_LE(p.lifetime, 3.0f);
    EXPECT_NEAR(p.startColor.r + p.startColor.b, 1.0f, 1e-5f);  // on the line from red to blue
    EXPECT_FLOAT_EQ(p.startColor.g, 0.0f);
  }
  EXPECT_GE(minSize, 1.0f);
  EXPECT_LE(maxSize, 2.0f);
  EXPECT_LT(minSize, 1.2f);  // the picks spread over the range
  EXPECT_GT(maxSize, 1.8f);

  Frames(59);  // about one second into lives of 2 to 3 seconds
  for (const Particle& p : e->Particles()) {
    // The gradient is read at the share of life used up. At an age of 1 s in a life of 2.5 s that
    // is 0.4, leaving 0.6 of the start colour and an alpha of 0.6.
    const float t = p.age / p.lifetime;
    EXPECT_NEAR(p.color.r, p.startColor.r * (1 - t), 1e-4f);
    EXPECT_NEAR(p.color.a, 1 - t, 1e-4f);
  }
}

TEST_F(ParticleTest, ASeedReplaysTheEffectExactly) {
  auto run = [&](uint64_t seed) {
    // Each run sets the seed itself, so it does not depend on what earlier runs have drawn.
    Random::Seed(seed);
    ParticleEffect* e = Make([](ParticleSettings& s) {
      s.looping = true;
      s.rateOverTime = 50;
      s.bursts = {{0, 10}};
      s.startSpeed = FloatRange(1, 4);
      s.startLifetime = FloatRange(0.5f, 1.5f);
      s.gravityModifier = 0.3f;
      s.shape.type = ParticleShape::Sphere;
    });
    Frames(45);
    std::vector<float> trace;
    for (const Particle& p : e->Particles()) trace.insert(trace.end(), {p.position.x, p.position.y, p.position.z, p.size});
    // The effect is removed so that the next run has the engine to itself.
    engine.DestroyNow(&e->GetObject());
    return trace;
  };
  const auto a = run(7), b = run(7), c = run(8);
  // Two empty traces would be equal too and prove nothing.
  ASSERT_FALSE(a.empty());
  // Compared exactly: the same seed must give the same floats in the same particle order.
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST_F(ParticleTest, ScaledTimeZeroFreezesTheEffect) {
  ParticleEffect* e = Make([](ParticleSettings& s) {
    s.looping = true;
    s.rateOverTime = 60;
    s.startLifetime = 0.5f;
  });
  Frames(10);
  const size_t before = e->ParticleCount();
  ASSERT_GT(before, 0u);
  const float age = e->Particles()[0].age;
  Time::SetTimeScale(0);
  // Two seconds of frames, four times the lifetime. Any scaled time getting through would have
  // aged or removed particles.
  Frames(120);
  EXPECT_EQ(e->ParticleCount(), before);
  EXPECT_EQ(e->Particles()[0].age, age);
  // The time scale is global, so it has to be 1 again for the tests that follow.
  Time::SetTimeScale(1);
  Frames(1);
  EXPECT_GT(e->ParticleCount(), 0u);
}

TEST_F(ParticleTest, EffectsJoinWhileEnabledAndInactiveEffectsDropTheirParticles) {
  ParticleManager* manager = &engine.System<ParticleManager>();
  // Counts are compared with what the manager held before this test added its effect.
  const size_t base = manager->EffectCount();
  ParticleEffect* e = Make([](ParticleSettings& s) {
    s.looping = true;
    s.bursts = {{0, 5}};
  });
  EXPECT_EQ(manager->EffectCount(), base + 1);
  Frames(1);
  EXPECT_EQ(manager->TotalParticleCount(), 5u);

  // Deactivating takes the effect out of the manager and drops its particles at once, without
  // waiting for a frame.
  e->GetObject().SetActive(false);
  EXPECT_EQ(manager->EffectCount(), base);
  EXPECT_EQ(e->ParticleCount(), 0u);
  EXPECT_FALSE(e->IsPlaying());

  e->GetObject().SetActive(true);  // play on awake starts it afresh
  EXPECT_TRUE(e->IsPlaying());
  Frames(1);
  EXPECT_EQ(e->ParticleCount(), 5u);

  engine.DestroyNow(&e->GetObject());
  EXPECT_EQ(manager->EffectCount(), base);
  Frames(1);  // the manager no longer reaches the removed effect
}

TEST(ParticleManagerTest, EffectsJoinTheManagerOfTheirEngine) {
  Engine a;
  auto obj = SceneObject::CreateDetached("Fx");
  // Adding the component to a detached object is not enough to enable it, so the engine does not
  // have a manager yet.
  obj->AddComponent<ParticleEffect>();
  EXPECT_FALSE(a.HasSystem<ParticleManager>());  // made when the first effect is enabled
  a.Adopt(std::move(obj));
  ASSERT_TRUE(a.HasSystem<ParticleManager>());
  EXPECT_EQ(a.System<ParticleManager>().EffectCount(), 1u);
  // The second engine has no manager although the first has one: each engine has its own, not one
  // for the whole process.
  Engine b;
  EXPECT_FALSE(b.HasSystem<ParticleManager>());
}

TEST_F(ParticleTest, SettingsLoadFromDataAndRefuseBadValues) {
  ParticleEffect* e = Make(nullptr);
  // The lister points at this effect's own fields, so the same list serves for loading, for saving
  // and for the bad values below.
  FieldLister fields;
  e->Reflect(fields);
  LoadContext ctx;
  LoadFields(fields,
             Json::parse(R"({"startSize": [1, 2], "startSpeed": 4, "startColor": ["#FF0000", [0, 0, 1, 1]],
                             "shape": {"type": "Box", "boxSize": [1, 2, 3]}, "simulationSpace": "World",
                             "bursts": [{"time": 0.25, "count": 4}], "maxParticles": 12})"),
             ctx);
  const ParticleSettings& s = e->Settings();
  EXPECT_EQ(s.startSize, FloatRange(1, 2));
  // A single number stands for a range whose two ends are equal.
  EXPECT_EQ(s.startSpeed, FloatRange(4));
  EXPECT_EQ(s.startColor, ColorRange(Color::Red, Color::Blue));
  EXPECT_EQ(s.shape.type, ParticleShape::Box);
  EXPECT_EQ(s.shape.boxSize, Vec3(1, 2, 3));
  EXPECT_EQ(s.simulationSpace, ParticleSpace::World);
  ASSERT_EQ(s.bursts.size(), 1u);
  EXPECT_EQ(s.bursts[0].count, 4);
  EXPECT_EQ(s.maxParticles, 12);

  SaveContext save;
  const Json saved = SaveFieldsJson(fields, save);
  // Saving mirrors loading: a true range is written as a pair, and one with equal ends as a plain
  // number.
  EXPECT_EQ(saved["startSize"], Json::parse("[1.0, 2.0]"));
  EXPECT_EQ(saved["startSpeed"], Json(4.0));

  struct Bad {
    const char* json;
    const char* message;
  };
  for (const Bad& b : std::vector<Bad>{{R"({"startSize": "big"})", "expected a number or a pair"},
                                       {R"({"startSize": [1, 2, 3]})", "expected a number or a pair"},
                                       {R"({"shape": {"type": "Donut"}})", "unknown value 'Donut'"},
                                       {R"({"startColor": ["#FF0000", 7]})", ""}}) {
    SCOPED_TRACE(b.json);
    LoadContext c;
    try {
      LoadFields(fields, Json::parse(b.json), c);
      // Reaching this line means the bad value was taken without an error.
      ADD_FAILURE() << "accepted";
    } catch (const FieldError& err) {
      EXPECT_NE(std::string(err.what()).find(b.message), std::string::npos) << err.what();
    }
  }
}

}  // namespace
}  // namespace sk
