#include "engine/core/noise.h"

#include <cmath>

#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>

namespace sk::Noise {
namespace {

// The generator's lattice repeats every 256 cells, so reducing the coordinate first changes no value; it keeps
// huge inputs out of the generator's float-to-int conversion, which would overflow. fmod is exact.
float IntoPeriod(float v) { return std::fabs(v) < 256.0f ? v : std::fmod(v, 256.0f); }

}  // namespace

float Perlin(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  const float n = stb_perlin_noise3(IntoPeriod(x), IntoPeriod(y), 0.0f, 0, 0, 0);
  const float v = (n + 1.0f) * 0.5f;
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

}  // namespace sk::Noise
