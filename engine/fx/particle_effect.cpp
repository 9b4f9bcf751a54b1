/*
 * Emits, ages, moves and colours the particles of one effect. Enabling registers it with the
 * engine's ParticleManager, whose step calls Simulate, and starts it if playOnAwake is set;
 * disabling clears and unregisters it. Simulate first updates the live particles, then walks the
 * elapsed time through emission cycles and passes what is due to EmitNow, which Emit also uses and
 * which keeps to the cap. Positions and velocities are held in the simulation space, so that
 * setting decides when the object's transform is applied: at birth for world space, on reading for
 * local space.
 */
#include "engine/fx/particle_effect.h"

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/fx/particle_manager.h"

#include <algorithm>
#include <cmath>

namespace sk {
namespace {

constexpr Vec3 kGravity{0.0f, -9.81f, 0.0f};
// Room reserved up front; a larger cap still works, the array just grows past it once.
constexpr int kReserveLimit = 4096;

// Works in the emitter's local space; EmitNow converts the result for world-space effects. A type
// outside the three cases falls through to the origin, facing forward.
void SampleShape(const ParticleShapeSettings& s, Vec3& position, Vec3& direction) {
  switch (s.type) {
    case ParticleShape::Sphere: {
      direction = Random::Effects().OnUnitSphere();
      // The cube root spreads the starts evenly through the volume instead of crowding the centre.
      position = direction * (std::max(0.0f, s.radius) * std::cbrt(Random::Effects().Value()));
      return;
    }
    case ParticleShape::Cone: {
      Vec2 d = Random::Effects().InsideUnitCircle();
      position = Vec3(d * std::max(0.0f, s.radius), 0.0f);
      float len = glm::length(d);
      // The tilt grows with the distance from the axis: with angle 25, a start halfway out leans
      // 12.5 degrees and one at the rim 25.
      float tilt = Clamp(s.angle, 0.0f, 90.0f) * kDeg2Rad * len;
      Vec2 out = len > kEpsilon ? d / len : Vec2(0.0f);
      direction = Vec3(out * std::sin(tilt), std::cos(tilt));
      return;
    }
    case ParticleShape::Box: {
      Vec3 u(Random::Effects().Value(), Random::Effects().Value(), Random::Effects().Value());
      position = (u - Vec3(0.5f)) * s.boxSize;
      direction = kVec3Forward;
      return;
    }
  }
  position = kVec3Zero;
  direction = kVec3Forward;
}

Color ColorAt(const ColorOverLifetime& c, const Particle& p) {
  if (!c.enabled) return p.startColor;
  float t = p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f;
  return p.startColor * c.gradient.Evaluate(t);
}

}  // namespace

void ParticleSettings::Reflect(FieldVisitor& v) {
  v.Field("playOnAwake", playOnAwake);
  v.Field("looping", looping);
  v.Field("duration", duration);
  v.Field("maxParticles", maxParticles);
  v.Field("startLifetime", startLifetime);
  v.Field("startSpeed", startSpeed);
  v.Field("startSize", startSize);
  v.Field("startColor", startColor);
  v.Field("gravityModifier", gravityModifier);
  v.Field("simulationSpace", simulationSpace);
  v.Field("rateOverTime", rateOverTime);
  v.Field("bursts", bursts);
  v.Field("shape", shape);
  v.Field("colorOverLifetime", colorOverLifetime);
  v.Field("flat", flat);
}

size_t ParticleSettings::Cap() const { return static_cast<size_t>(Clamp(maxParticles, 0, kParticleLimit)); }

ParticleEffect::~ParticleEffect() { Leave(); }

void ParticleEffect::Reflect(FieldVisitor& v) { settings_.Reflect(v); }

void ParticleEffect::OnEnable() {
  Join();
  if (settings_.playOnAwake) PlaySelf();
}

void ParticleEffect::OnDisable() {
  // An inactive effect shows nothing; coming back it starts afresh rather than resuming frozen particles.
  StopSelf(ParticleStopBehavior::StopEmittingAndClear);
  Leave();
}

void ParticleEffect::OnDestroy() { Leave(); }

void ParticleEffect::Join() {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return;
  manager_ = &engine->System<ParticleManager>();
  manager_->Add(this);
}

// Reached from disable, destroy and the destructor; clearing the pointer makes the repeats do
// nothing.
void ParticleEffect::Leave() {
  if (manager_) manager_->Remove(this);
  manager_ = nullptr;
}

template <class Fn>
static void ForEffects(ParticleEffect& self, bool withChildren, Fn fn) {
  if (!withChildren) {
    fn(self);
    return;
  }
  std::vector<ParticleEffect*> all;
  self.GetObject().GetComponentsInChildren(all, /*includeInactive=*/true);
  for (ParticleEffect* e : all) fn(*e);
}

void ParticleEffect::Play(bool withChildren) {
  ForEffects(*this, withChildren, [](ParticleEffect& e) { e.PlaySelf(); });
}

void ParticleEffect::Stop(bool withChildren, ParticleStopBehavior behavior) {
  ForEffects(*this, withChildren, [behavior](ParticleEffect& e) { e.StopSelf(behavior); });
}

void ParticleEffect::Clear(bool withChildren) {
  ForEffects(*this, withChildren, [](ParticleEffect& e) { e.particles_.clear(); });
}

void ParticleEffect::PlaySelf() {
  if (emitting_) return;
  playing_ = true;
  emitting_ = true;
  time_ = 0.0f;
  emitCarry_ = 0.0f;
}

void ParticleEffect::StopSelf(ParticleStopBehavior behavior) {
  playing_ = false;
  emitting_ = false;
  emitCarry_ = 0.0f;
  if (behavior == ParticleStopBehavior::StopEmittingAndClear) particles_.clear();
}

Mat4 ParticleEffect::SimulationToWorld() const {
  if (settings_.simulationSpace == ParticleSpace::World) return Mat4(1.0f);
  return GetTransform().LocalToWorld();
}

Vec3 ParticleEffect::WorldPosition(const Particle& p) const {
  if (settings_.simulationSpace == ParticleSpace::World) return p.position;
  return GetTransform().TransformPoint(p.position);
}

void ParticleEffect::Emit(int count) { EmitNow(count); }

void ParticleEffect::EmitNow(int count) {
  if (count <= 0) return;
  const ParticleSettings& s = settings_;
  const size_t cap = s.Cap();
  if (particles_.size() >= cap) return;
  const size_t want = std::min(cap, static_cast<size_t>(kReserveLimit));
  if (particles_.capacity() < want) particles_.reserve(want);

  const bool world = s.simulationSpace == ParticleSpace::World;
  Mat4 toWorld(1.0f);
  Quat rotation = QuatIdentity();
  if (world) {
    toWorld = GetTransform().LocalToWorld();
    rotation = GetTransform().Rotation();
  }
  for (int i = 0; i < count && particles_.size() < cap; ++i) {
    Vec3 position, direction;
    SampleShape(s.shape, position, direction);
    Particle p;
    // All start values are drawn before the lifetime test, so a skipped particle takes the same
    // draws as a kept one and still uses up one of `count`.
    p.lifetime = s.startLifetime.Pick();
    const float speed = s.startSpeed.Pick();
    p.size = s.startSize.Pick();
    p.startColor = s.startColor.Pick();
    if (!(p.lifetime > 0.0f)) continue;  // would die before it is ever seen
    if (world) {
      position = Vec3(toWorld * Vec4(position, 1.0f));
      // Rotation only: scaling the object spreads the start points but leaves the particle speed
      // unchanged.
      direction = rotation * direction;
    }
    p.position = position;
    p.velocity = direction * speed;
    p.age = 0.0f;
    p.color = ColorAt(s.colorOverLifetime, p);
    particles_.push_back(p);
  }
}

void ParticleEffect::Simulate(float dt) {
  if (!(dt > 0.0f)) return;
  const ParticleSettings& s = settings_;

  Vec3 g = kGravity * s.gravityModifier;
  // Local velocities turn with the object, so world-down gravity is converted to local space; an
  // effect lying on its side still drops its particles downwards.
  if (s.gravityModifier != 0.0f && s.simulationSpace == ParticleSpace::Local)
    g = GetTransform().InverseTransformDirection(g);
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // Order is not kept: swapping in the last keeps removal constant-time and allocation-free.
      p = particles_.back();
      // The index stays put so that the particle swapped in is aged in this step as well.
      particles_.pop_back();
      continue;
    }
    p.velocity += g * dt;
    p.position += p.velocity * dt;
    p.color = ColorAt(s.colorOverLifetime, p);
    ++i;
  }

  // The minimum also bounds the loop below, since a full cycle then uses up at least 0.05 s of dt.
  const float duration = std::max(s.duration, ParticleSettings::kMinDuration);
  float remaining = dt;
  // Cycle by cycle, so a frame that crosses the end of a looping cycle fires the next cycle's bursts too.
  while (emitting_ && remaining > 0.0f) {
    // With a looping 5 s cycle at 4.99 and a dt of 0.016, the first pass steps 0.01 and ends the
    // cycle; the second spends the other 0.006 in the next one.
    const float left = std::max(0.0f, duration - time_);
    const bool cycleEnds = remaining >= left;
    const float step = cycleEnds ? left : remaining;
    const float t0 = time_;
    const float t1 = cycleEnds ? duration : time_ + step;

    double count = 0;
    // The window includes its start and excludes its end, so adjoining steps never fire a burst
    // twice in one cycle, and a burst at 0 fires in the first step. One timed at the duration or
    // later does not fire.
    for (const ParticleBurst& b : s.bursts)
      if (b.time >= t0 && b.time < t1 && b.count > 0) count += b.count;
    if (s.rateOverTime > 0.0f) {
      // At 10 per second and steps of 0.016 s the carry grows by 0.16; the seventh step reaches
      // 1.12, emits one and keeps 0.12.
      emitCarry_ += s.rateOverTime * step;
      const float whole = std::floor(emitCarry_);
      emitCarry_ -= whole;
      count += whole;
    }
    // Limiting to the cap before the cast keeps a huge rate or burst sum within the range of int.
    EmitNow(static_cast<int>(std::min(count, static_cast<double>(s.Cap()))));

    remaining -= step;
    time_ = t1;
    if (cycleEnds) {
      if (s.looping) {
        time_ = 0.0f;
      } else {
        emitting_ = false;
      }
    }
  }
  // Tested after emission, so particles born in the final step of a cycle keep the effect playing.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

SK_REGISTER_COMPONENT(ParticleEffect)

}  // namespace sk
