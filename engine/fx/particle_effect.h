// A particle effect: an emitter that spawns particles over time and in bursts from a sphere, cone or box,
// and a simulation that ages, moves and colours them on scaled time. Stepping happens once per frame after
// OnLateFrame (FrameStage::Particles) for every enabled effect; particles live in one flat array that holds
// no per-particle allocation, and every random start value comes from the effects' generator, so a seed
// replays an effect exactly and an effect's draws never shift the rules' random sequence. Drawing reads
// Particles() and the simulation space.
#pragma once

#include "engine/anim/gradient.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/fx/particle_values.h"

#include <span>
#include <vector>

namespace sk {

class ParticleManager;

enum class ParticleShape { Sphere, Cone, Box };
// Local: particles move with the effect's object. World: once emitted they stay where the world put them.
enum class ParticleSpace { Local, World };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

struct ParticleBurst {
  float time = 0.0f;  // seconds into each cycle
  int count = 0;
  void Reflect(FieldVisitor& v) {
    v.Field("time", time);
    v.Field("count", count);
  }
};

// Emitter volume in the effect's local space. A sphere throws particles outward from its centre; a cone
// throws them along +z from a disc of `radius`, tilted outward by up to `angle` degrees at the rim; a box
// throws them along +z from anywhere inside `boxSize`.
struct ParticleShapeSettings {
  ParticleShape type = ParticleShape::Cone;
  float radius = 1.0f;
  float angle = 25.0f;
  Vec3 boxSize{1.0f, 1.0f, 1.0f};
  void Reflect(FieldVisitor& v) {
    v.Field("type", type);
    v.Field("radius", radius);
    v.Field("angle", angle);
    v.Field("boxSize", boxSize);
  }
};

// When enabled, the colour of a particle is its start colour times the gradient at its age / lifetime.
struct ColorOverLifetime {
  bool enabled = false;
  Gradient gradient;
  void Reflect(FieldVisitor& v) {
    v.Field("enabled", enabled);
    v.Field("gradient", gradient);
  }
};

struct ParticleSettings {
  bool playOnAwake = true;
  bool looping = true;
  float duration = 5.0f;  // one cycle; shorter than kMinDuration counts as kMinDuration
  int maxParticles = 1000;  // live particles at most; at most kParticleLimit whatever is asked
  FloatRange startLifetime{5.0f};
  FloatRange startSpeed{5.0f};
  FloatRange startSize{1.0f};
  ColorRange startColor{Color::White};
  float gravityModifier = 0.0f;  // times world gravity (0, -9.81, 0)
  ParticleSpace simulationSpace = ParticleSpace::Local;
  float rateOverTime = 10.0f;  // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  ParticleShapeSettings shape;
  ColorOverLifetime colorOverLifetime;
  // Drawn lying flat on the ground (prints, splats) instead of facing the camera. Looks only.
  bool flat = false;

  static constexpr float kMinDuration = 0.05f;
  // A typo of a few zeros in a data file must not ask for gigabytes.
  static constexpr int kParticleLimit = 100000;
  size_t Cap() const;

  void Reflect(FieldVisitor& v);
};

struct Particle {
  Vec3 position;  // in the simulation space
  Vec3 velocity;  // per second, in the simulation space
  Color startColor;
  Color color;  // what to draw now
  float size;
  float age;
  float lifetime;
};

class ParticleEffect final : public Behaviour {
  SK_COMPONENT(ParticleEffect)
 public:
  ~ParticleEffect() override;

  // Starts emitting from the beginning of a cycle; an effect already emitting goes on undisturbed.
  // Particles already alive are kept. With children, every effect below this object does the same.
  void Play(bool withChildren = true);
  // Ends emission; live particles finish their lives unless the behaviour clears them too.
  void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  // Removes every live particle; emission goes on if it was running.
  void Clear(bool withChildren = true);
  // Emits `count` particles now, whether or not the effect is playing (still within the cap).
  void Emit(int count);

  // From Play until Stop, or until a non-looping effect has finished its cycle and its last particle died.
  bool IsPlaying() const { return playing_; }
  bool IsEmitting() const { return emitting_; }
  size_t ParticleCount() const { return particles_.size(); }
  std::span<const Particle> Particles() const { return particles_; }
  // Seconds into the current cycle.
  float CycleTime() const { return time_; }

  ParticleSettings& Settings() { return settings_; }
  const ParticleSettings& Settings() const { return settings_; }

  // Where a particle is in the world, whatever the simulation space; a renderer multiplies every particle
  // by SimulationToWorld() (the identity for world space).
  Vec3 WorldPosition(const Particle& p) const;
  Mat4 SimulationToWorld() const;

  // Advances by dt seconds: ages, moves and colours the live particles, removes the dead, then emits.
  // The frame stage calls it with the scaled frame time; tests may call it directly.
  void Simulate(float dt);

  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void PlaySelf();
  void StopSelf(ParticleStopBehavior behavior);
  void EmitNow(int count);
  void Join();
  void Leave();

  ParticleSettings settings_;

  std::vector<Particle> particles_;
  float time_ = 0.0f;
  float emitCarry_ = 0.0f;  // fraction of a particle owed by the rate
  bool playing_ = false;
  bool emitting_ = false;
  ParticleManager* manager_ = nullptr;  // the engine's, which outlives its objects
};

}  // namespace sk

SK_ENUM(sk::ParticleShape, Sphere, Cone, Box)
SK_ENUM(sk::ParticleSpace, Local, World)
SK_ENUM(sk::ParticleStopBehavior, StopEmitting, StopEmittingAndClear)
