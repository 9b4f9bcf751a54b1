// Shared set-up of the tween tests: an engine on the headless 1/60 s clock and helpers to make objects.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/tween_manager.h"
#include "engine/tween/tweens.h"

#include <gtest/gtest.h>

namespace sk::tween_test {

// Gives the tests an engine that moves forward just when a test steps it, so tween progress is
// counted in frames: Frames(30) at the default step is 0.5 s of unscaled time.
inline constexpr double kFrame = 1.0 / 60.0;

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetStderr(false); }
  void TearDown() override { Log::SetStderr(true); }
  void Frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }
  Transform* Make(const char* name = "T", Transform* parent = nullptr) {
    return &engine.CreateObject(name, parent)->GetTransform();
  }
  TweenManager& Manager() { return engine.System<TweenManager>(); }

  // Destroyed after TearDown has run, so tweens still pending at the end of a test go away with
  // it.
  Engine engine;
};

// Compares the straight-line distance, not each axis; a NaN distance fails because the comparison
// is then false.
inline ::testing::AssertionResult Near(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
  if (glm::length(a - b) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not within "
                                       << tolerance << " of (" << b.x << ", " << b.y << ", " << b.z << ")";
}

}  // namespace sk::tween_test
