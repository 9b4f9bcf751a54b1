// Critically damped approach of a value toward a goal, one step at a time, with no speed limit. The velocity
// state is carried by the caller between steps. The overshoot guard lands exactly on the goal (velocity zero)
// when a step would carry past it.
#pragma once

#include "engine/core/math.h"

namespace sk {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
Vec3 SmoothDamp(Vec3 current, Vec3 goal, Vec3& velocity, float smoothTime, float deltaTime);

}  // namespace sk
