// An offscreen GL context for a render test, or a skip naming why none could be opened on this machine.
#pragma once

#include "engine/platform/offscreen_gl_context.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sk::testing {

#define SK_OPEN_GL_OR_SKIP(var, w, h)                                           \
  std::string var##Error;                                                       \
  auto var = ::sk::OffscreenGlContext::Open((w), (h), var##Error);              \
  if (!var) GTEST_SKIP() << "no offscreen GL context: " << var##Error

struct Rgba {
  std::uint8_t r, g, b, a;
};

inline Rgba PixelAt(const std::vector<std::uint8_t>& pixels, int width, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
  return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

// Within `tolerance` on each of r, g, b.
inline bool Near(Rgba a, Rgba b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& os, Rgba c) {
  return os << "rgba(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}

}  // namespace sk::testing
