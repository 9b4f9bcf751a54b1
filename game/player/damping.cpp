/*
 * Advances a damped spring by one step, for single values and for vectors. Both overloads take
 * their factors from For and differ only in how they detect an overshoot.
 */
#include "game/player/damping.h"

#include <algorithm>

namespace sk {

namespace {

struct Damping {
  float omega;
  float decay;
};

Damping For(float smoothTime, float deltaTime) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.f / smoothTime;
  const float x = omega * deltaTime;
  return {omega, 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x)};
}

}  // namespace

float SmoothDampStep(float current, float target, float& velocity, float smoothTime, float deltaTime) {
  const Damping d = For(smoothTime, deltaTime);
  const float change = current - target;
  const float temp = (velocity + d.omega * change) * deltaTime;
  velocity = (velocity - d.omega * temp) * d.decay;
  float result = target + (change + temp) * d.decay;
  if ((target - current > 0.f) == (result > target)) {
    result = target;
    velocity = 0.f;
  }
  return result;
}

Vec3 SmoothDampStep(Vec3 current, Vec3 goal, Vec3& velocity, float smoothTime, float deltaTime) {
  const Damping d = For(smoothTime, deltaTime);
  const Vec3 change = current - goal;
  const Vec3 temp = (velocity + d.omega * change) * deltaTime;
  velocity = (velocity - d.omega * temp) * d.decay;
  Vec3 result = goal + (change + temp) * d.decay;
  if (glm::dot(goal - current, result - goal) > 0.f) {
    result = goal;
    velocity = Vec3(0.f);
  }
  return result;
}

}  // namespace sk
