// Random numbers: xoshiro256** seeded through splitmix64, with our own mapping to numbers, so a seed gives
// the same sequence on every compiler and standard library. Two generators: the rules' (the static calls of
// Random: what decides play) and the effects' (Random::Effects(): particles and other looks), so how much an
// effect draws never shifts what the rules draw. Seeding seeds both, the effects' from a value derived from
// the seed, so a seed replays the looks too. Both start from fixed seeds, so runs repeat unless seeded
// otherwise. Not thread-safe: they belong to the frame loop's thread.
#pragma once

#include "engine/core/math.h"

#include <array>
#include <cstdint>

namespace sk {

// A snapshot of a generator, to replay a sequence.
struct RandomState {
  std::array<std::uint64_t, 4> words{};
  bool operator==(const RandomState&) const = default;
};

class RandomGenerator {
 public:
  explicit RandomGenerator(std::uint64_t seed) { Seed(seed); }

  void Seed(std::uint64_t seed);
  RandomState State() const { return state_; }
  // An all-zero state would make the generator return zeros forever; it is refused with an error line and
  // the generator is reseeded with `fallbackSeed` instead.
  void SetState(const RandomState& state, std::uint64_t fallbackSeed);

  // 64 raw bits; every other draw is built on these.
  std::uint64_t NextBits();
  // In [0, 1], both ends included: 2^24 evenly spaced values.
  float Value();
  // In [minInclusive, maxExclusive), uniform without modulo bias. Returns minInclusive without drawing when
  // maxExclusive <= minInclusive.
  int Range(int minInclusive, int maxExclusive);
  // Between the two bounds, both included, in either order. Always draws once.
  float Range(float a, float b);
  // Uniform inside (or on) the unit circle / ball, and uniform on the unit sphere.
  Vec2 InsideUnitCircle();
  Vec3 InsideUnitSphere();
  Vec3 OnUnitSphere();

 private:
  RandomState state_;
};

class Random {
 public:
  static constexpr std::uint64_t kDefaultSeed = 0x53554E4B49535321ull;

  // Seeds the rules' generator with `seed` and the effects' with a value made from it.
  static void Seed(std::uint64_t seed);
  // The rules' generator only.
  static RandomState State();
  static void SetState(const RandomState& state);

  // The rules' generator.
  static std::uint64_t NextBits();
  static float Value();
  static int Range(int minInclusive, int maxExclusive);
  static float Range(float a, float b);
  static Vec2 InsideUnitCircle();
  static Vec3 InsideUnitSphere();
  static Vec3 OnUnitSphere();

  // The effects' generator: draws for looks only, never for anything that can change play.
  static RandomGenerator& Effects();
};

}  // namespace sk
