// Small numeric conveniences: the fractional part that is always in [0, 1), and a clamp of a point into
// the box between two corners given in either order.
#pragma once

#include "engine/core/math.h"

#include <algorithm>
#include <cmath>

namespace sk::MathExtensions {

// val minus the largest integer not above it: Frac(-0.25) is 0.75.
inline float Frac(float val) {
  float f = val - std::floor(val);
  // A tiny negative input rounds up to exactly 1 in float; the fraction must stay below 1.
  return f >= 1.0f ? std::nextafter(1.0f, 0.0f) : f;
}

inline Vec3 Clamp(Vec3 value, Vec3 topRightBorder, Vec3 bottomLeftBorder) {
  Vec3 out;
  for (int i = 0; i < 3; ++i) {
    float lo = std::min(topRightBorder[i], bottomLeftBorder[i]);
    float hi = std::max(topRightBorder[i], bottomLeftBorder[i]);
    out[i] = std::clamp(value[i], lo, hi);
  }
  return out;
}

}  // namespace sk::MathExtensions
