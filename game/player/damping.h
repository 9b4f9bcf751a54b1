// Critically damped approach of a value toward a goal, one step at a time, with no speed limit; the caller
// carries the velocity state between steps. When a step would carry past the goal it lands exactly on it
// with zero velocity. The movement and the camera keep this step of their own, rather than the engine's
// general helper, so that their feel never changes with that helper's speed limit or its zero-step rule.
#pragma once

#include "engine/core/math.h"

namespace sk {

// The guard compares signs per value: landing on the goal also when it is reached exactly or approached
// from above.
float SmoothDampStep(float current, float target, float& velocity, float smoothTime, float deltaTime);
// The guard tests the whole vector: a step that ends beyond the goal, seen from the start, lands on it.
Vec3 SmoothDampStep(Vec3 current, Vec3 goal, Vec3& velocity, float smoothTime, float deltaTime);

}  // namespace sk
