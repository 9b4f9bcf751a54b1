// The one shared random generator: xoshiro256** seeded through splitmix64, with our own mapping to numbers,
// so a seed gives the same sequence on every compiler and standard library. Starts from a fixed seed, so runs
// repeat unless seeded otherwise. Not thread-safe: it belongs to the frame loop's thread.
#pragma once

#include "engine/core/math.h"

#include <array>
#include <cstdint>

namespace sk {

// A snapshot of the generator, to replay a sequence.
struct RandomState {
  std::array<std::uint64_t, 4> words{};
  bool operator==(const RandomState&) const = default;
};

class Random {
 public:
  static constexpr std::uint64_t kDefaultSeed = 0x53554E4B49535321ull;

  static void Seed(std::uint64_t seed);
  static RandomState State();
  // An all-zero state would make the generator return zeros forever; it is refused with an error line and
  // the generator is reseeded with kDefaultSeed instead.
  static void SetState(const RandomState& state);

  // 64 raw bits; every other draw is built on these.
  static std::uint64_t NextBits();
  // In [0, 1], both ends included: 2^24 evenly spaced values.
  static float Value();
  // In [minInclusive, maxExclusive), uniform without modulo bias. Returns minInclusive without drawing when
  // maxExclusive <= minInclusive.
  static int Range(int minInclusive, int maxExclusive);
  // Between the two bounds, both included, in either order. Always draws once.
  static float Range(float a, float b);
  // Uniform inside (or on) the unit circle / ball, and uniform on the unit sphere.
  static Vec2 InsideUnitCircle();
  static Vec3 InsideUnitSphere();
  static Vec3 OnUnitSphere();
};

}  // namespace sk
