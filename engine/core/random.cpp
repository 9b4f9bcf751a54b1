#include "engine/core/random.h"

#include "engine/core/log.h"

#include <cmath>

namespace sk {
namespace {

std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

constexpr std::uint64_t RotateLeft(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// The effects' seed differs from the rules' for every seed, so the two never run the same sequence.
constexpr std::uint64_t EffectsSeedOf(std::uint64_t seed) { return seed ^ 0x4546464543545321ull; }

RandomGenerator& Rules() {
  static RandomGenerator generator(Random::kDefaultSeed);
  return generator;
}

}  // namespace

void RandomGenerator::Seed(std::uint64_t seed) {
  for (std::uint64_t& word : state_.words) word = SplitMix64(seed);
}

void RandomGenerator::SetState(const RandomState& state, std::uint64_t fallbackSeed) {
  if (state == RandomState{}) {
    Log::Error("Random::SetState: an all-zero state is not a valid generator state; reseeded with the default seed");
    Seed(fallbackSeed);
    return;
  }
  state_ = state;
}

std::uint64_t RandomGenerator::NextBits() {
  auto& s = state_.words;
  const std::uint64_t result = RotateLeft(s[1] * 5, 7) * 9;
  const std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = RotateLeft(s[3], 45);
  return result;
}

float RandomGenerator::Value() {
  // The top 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 rather than 2^24 makes 1 reachable.
  const std::uint32_t bits = static_cast<std::uint32_t>(NextBits() >> 40);
  return static_cast<float>(bits) / 16777215.0f;
}

int RandomGenerator::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const std::uint64_t span =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - static_cast<std::int64_t>(minInclusive));
  // Rejecting the lowest (2^64 mod span) values leaves a whole number of copies of [0, span).
  const std::uint64_t reject = (0 - span) % span;
  std::uint64_t bits = NextBits();
  while (bits < reject) bits = NextBits();
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(bits % span));
}

float RandomGenerator::Range(float a, float b) {
  const float lo = a < b ? a : b;
  const float hi = a < b ? b : a;
  const float t = Value();
  // Weighted sum rather than lo + (hi - lo) * t: hits both ends exactly and cannot overflow for huge bounds.
  const float value = lo * (1.0f - t) + hi * t;
  return Clamp(value, lo, hi);
}

Vec2 RandomGenerator::InsideUnitCircle() {
  for (;;) {
    Vec2 p(Value() * 2.0f - 1.0f, Value() * 2.0f - 1.0f);
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec3 RandomGenerator::InsideUnitSphere() {
  for (;;) {
    Vec3 p(Value() * 2.0f - 1.0f, Value() * 2.0f - 1.0f, Value() * 2.0f - 1.0f);
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec3 RandomGenerator::OnUnitSphere() {
  for (;;) {
    Vec3 p = InsideUnitSphere();
    const float lengthSq = glm::dot(p, p);
    // Points too near the centre would amplify rounding when normalised.
    if (lengthSq > 1e-4f) return p / std::sqrt(lengthSq);
  }
}

RandomGenerator& Random::Effects() {
  static RandomGenerator generator(EffectsSeedOf(kDefaultSeed));
  return generator;
}

void Random::Seed(std::uint64_t seed) {
  Rules().Seed(seed);
  Effects().Seed(EffectsSeedOf(seed));
}

RandomState Random::State() { return Rules().State(); }
void Random::SetState(const RandomState& state) { Rules().SetState(state, kDefaultSeed); }
std::uint64_t Random::NextBits() { return Rules().NextBits(); }
float Random::Value() { return Rules().Value(); }
int Random::Range(int minInclusive, int maxExclusive) { return Rules().Range(minInclusive, maxExclusive); }
float Random::Range(float a, float b) { return Rules().Range(a, b); }
Vec2 Random::InsideUnitCircle() { return Rules().InsideUnitCircle(); }
Vec3 Random::InsideUnitSphere() { return Rules().InsideUnitSphere(); }
Vec3 Random::OnUnitSphere() { return Rules().OnUnitSphere(); }

}  // namespace sk
