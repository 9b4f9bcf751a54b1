/*
 * Implements the scalar, vector and rotation helpers as functions without shared state; the one
 * value carried between calls is the velocity the caller hands to SmoothDamp. Larger helpers rest
 * on smaller ones: the angle functions wrap through Repeat, and most of the rotation code passes
 * its result through Normalized. Guards of the form !(x > 0) are deliberate, because a NaN fails
 * the comparison and takes the fallback too.
 */
#include "engine/core/math.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace sk {

// ---- scalars ----

float Clamp(float value, float lo, float hi) {
  if (value < lo) return lo;
  if (value > hi) return hi;
  return value;
}

int Clamp(int value, int lo, int hi) {
  if (value < lo) return lo;
  if (value > hi) return hi;
  return value;
}

float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float InverseLerp(float a, float b, float value) {
  if (a == b) return 0.0f;
  // A reversed range works as well: a = 10, b = 0, value = 2 gives -8 / -10 = 0.8.
  return Clamp01((value - a) / (b - a));
}

float Repeat(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  // floor, unlike fmod, wraps negative input upward: t = -30 with length 360 gives -30 + 360 =
  // 330. The clamp catches rounding that lands just outside the range.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  t = Repeat(t, length * 2.0f);
  // For t = 7 and length 5, the wrap over 10 leaves 7, and 5 - |7 - 5| gives 3, already on the way
  // back.
  return length - std::fabs(t - length);
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

bool Approximately(float a, float b) {
  // The floor of 1 makes the tolerance absolute for small numbers; near 1000 it grows to about
  // 0.001.
  float scale = std::max({1.0f, std::fabs(a), std::fabs(b)});
  return std::fabs(a - b) <= kEpsilon * scale;
}

float Sign(float value) { return value >= 0.0f ? 1.0f : -1.0f; }

float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  // From 10 to 350 the wrapped difference is 340, which becomes -20. Exactly 180 stays positive.
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowardsAngle(float current, float target, float maxDelta) {
  float delta = DeltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  // The result is not wrapped into one turn: 350 toward 10 by 15 gives 365.
  return MoveTowards(current, current + delta, maxDelta);
}

float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
  if (!(deltaTime > 0.0f)) return current;
  // The floor keeps omega finite when smoothTime is zero or negative.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  // Approximates exp(-x) without calling it; at x = 1 it gives about 0.3683 against 0.3679.
  float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  const float originalTarget = target;
  float maxChange = maxSpeed * smoothTime;
  float clamped = Clamp(change, -maxChange, maxChange);
  // Only a limited change moves the target; recomputing it otherwise would add a rounding error.
  if (clamped != change) {
    change = clamped;
    target = current - change;
  }
  float temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * k;
  float output = target + (change + temp) * k;
  // Compares with the caller's target, not the one shifted by the speed limit. Coming from below,
  // both sides are true once the output has passed it; from above, both are false once it has
  // reached or passed it.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    currentVelocity = 0.0f;
  }
  return output;
}

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& currentVelocity, float smoothTime, float maxSpeed,
                float deltaTime) {
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vec3 change = current - target;
  const Vec3 originalTarget = target;
  float maxChange = maxSpeed * smoothTime;
  float lengthSq = glm::dot(change, change);
  // The strict test on squared lengths also keeps a zero change out of the division below, even
  // when maxChange is 0.
  if (lengthSq > maxChange * maxChange) {
    change *= maxChange / std::sqrt(lengthSq);
    target = current - change;
  }
  Vec3 temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * k;
  Vec3 output = target + (change + temp) * k;
  // A positive dot means the output lies beyond the plane through the target, square to the
  // approach. Sideways drift from an earlier velocity therefore does not trigger the snap.
  if (glm::dot(originalTarget - current, output - originalTarget) > 0.0f) {
    output = originalTarget;
    currentVelocity = kVec3Zero;
  }
  return output;
}

// ---- vectors ----

Vec3 Vec3Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }

Vec3 Vec3LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

Vec3 Vec3MoveTowards(Vec3 current, Vec3 target, float maxDistanceDelta) {
  Vec3 delta = target - current;
  float length = glm::length(delta);
  // The separate zero test matters for a negative step, where the second test fails and the
  // division would be by zero.
  if (length == 0.0f || length <= maxDistanceDelta) return target;
  return current + delta / length * maxDistanceDelta;
}

float Vec3Angle(Vec3 from, Vec3 to) {
  // atan2 of |cross| and dot stays accurate near 0 and 180 degrees, where acos of the dot does not.
  float crossLength = glm::length(glm::cross(from, to));
  float dot = glm::dot(from, to);
  // Both values carry the same factor, the product of the two lengths, so it cancels in atan2 and
  // the inputs need not be unit vectors.
  if (crossLength == 0.0f && dot == 0.0f) return 0.0f;
  return std::atan2(crossLength, dot) * kRad2Deg;
}

float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
  // Sign gives 1 for zero, so opposite vectors yield +180 instead of losing their angle.
  return Vec3Angle(from, to) * Sign(glm::dot(axis, glm::cross(from, to)));
}

Vec3 ProjectOnPlane(Vec3 vector, Vec3 planeNormal) {
  float normalSq = glm::dot(planeNormal, planeNormal);
  if (normalSq < kEpsilon * kEpsilon) return vector;
  // Dividing by the squared length allows for a normal of any length: (3, 4, 0) with normal (0, 2,
  // 0) gives 8 / 4 = 2, removes (0, 4, 0) and leaves (3, 0, 0).
  return vector - planeNormal * (glm::dot(vector, planeNormal) / normalSq);
}

Vec3 ClampMagnitude(Vec3 vector, float maxLength) {
  float lengthSq = glm::dot(vector, vector);
  if (lengthSq > maxLength * maxLength) return vector * (maxLength / std::sqrt(lengthSq));
  return vector;
}

float Distance(Vec3 a, Vec3 b) { return glm::length(b - a); }

// ---- rotations ----

namespace {

// Into [0, 360), with -0 and values that round up to 360 reported as 0.
float WrapDegrees(double degrees) {
  double wrapped = std::fmod(degrees, 360.0);
  if (wrapped < 0.0) wrapped += 360.0;
  float result = static_cast<float>(wrapped);
  if (result >= 360.0f || result == 0.0f) result = 0.0f;
  return result;
}

Quat Normalized(Quat q) {
  float lengthSq = glm::dot(q, q);
  if (!(lengthSq > 0.0f) || !std::isfinite(lengthSq)) return QuatIdentity();
  return q * (1.0f / std::sqrt(lengthSq));
}

// Shortest turn from +z to the unit vector `to`; a half turn about up when `to` is -z.
Quat FromForward(Vec3 to) {
  float dot = to.z;
  // Near -z both the cross product and 1 + dot vanish, leaving no axis to normalise, so one is
  // fixed. Quat takes w first, making this a half turn about y.
  if (dot < -1.0f + 1e-6f) return Quat(0.0f, 0.0f, 1.0f, 0.0f);
  Vec3 axis = glm::cross(kVec3Forward, to);
  // The pair (1 + cos, sin * axis) is proportional to (cos, sin * axis) of half the angle, so
  // normalising is enough and no trigonometry is needed. Toward +x it is (1, 0, 1, 0), a quarter
  // turn about y.
  return Normalized(Quat(1.0f + dot, axis.x, axis.y, axis.z));
}

}  // namespace

Quat Euler(Vec3 degrees) {
  Quat qx = glm::angleAxis(degrees.x * kDeg2Rad, kVec3Right);
  Quat qy = glm::angleAxis(degrees.y * kDeg2Rad, kVec3Up);
  Quat qz = glm::angleAxis(degrees.z * kDeg2Rad, kVec3Forward);
  // The rightmost factor acts first on a vector, so this order is what gives z, then x, then y.
  return qy * qx * qz;
}

Quat Euler(float x, float y, float z) { return Euler(Vec3(x, y, z)); }

Vec3 EulerAngles(Quat rotation) {
  Quat q = Normalized(rotation);
  double w = q.w, x = q.x, y = q.y, z = q.z;
  // Entries of the rotation matrix R = Ry * Rx * Rz, by row and column.
  double r12 = 2.0 * (y * z - w * x);  // -sin(pitch)
  double r02 = 2.0 * (x * z + w * y);  // sin(yaw) cos(pitch)
  double r22 = 1.0 - 2.0 * (x * x + y * y);
  double r10 = 2.0 * (x * y + w * z);  // sin(roll) cos(pitch)
  double r11 = 1.0 - 2.0 * (x * x + z * z);
  double r20 = 2.0 * (x * z - w * y);
  double r00 = 1.0 - 2.0 * (y * y + z * z);
  // The root is never negative, so pitch comes out within -90 to 90 before wrapping; -30 is then
  // reported as 330.
  double cosPitch = std::sqrt(r10 * r10 + r11 * r11);
  double pitch = std::atan2(-r12, cosPitch);
  // Looking straight up or down, yaw and roll turn about the same axis; yaw then takes the whole turn.
  double yaw = cosPitch > 1e-6 ? std::atan2(r02, r22) : std::atan2(-r20, r00);
  // Roll is what remains once pitch and yaw are undone (first column of Rx^-1 Ry^-1 R), which stays
  // well-conditioned near the poles where reading it off two small entries would not.
  double sp = std::sin(pitch), cp = std::cos(pitch);
  double sy = std::sin(yaw), cy = std::cos(yaw);
  double roll = std::atan2(cp * r10 + sp * (sy * r00 + cy * r20), cy * r00 - sy * r20);
  constexpr double kToDegrees = 180.0 / 3.14159265358979323846;
  return Vec3(WrapDegrees(pitch * kToDegrees), WrapDegrees(yaw * kToDegrees), WrapDegrees(roll * kToDegrees));
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  float forwardLength = glm::length(forward);
  if (!(forwardLength > kEpsilon) || !std::isfinite(forwardLength)) return QuatIdentity();
  Vec3 f = forward / forwardLength;
  // The operand order sets the handedness: up × forward is +x here, and swapping them would point
  // right to the left.
  Vec3 right = glm::cross(up, f);
  float rightLength = glm::length(right);
  if (!(rightLength > kEpsilon) || !std::isfinite(rightLength)) return FromForward(f);
  right /= rightLength;
  Vec3 trueUp = glm::cross(f, right);
  glm::mat3 basis(right, trueUp, f);  // columns: the rotated x, y and z axes
  return Normalized(glm::quat_cast(basis));
}

Quat QuatSlerp(Quat a, Quat b, float t) { return Normalized(glm::slerp(a, b, Clamp01(t))); }

Quat QuatLerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  // q and -q are the same rotation; flipping one when the dot is negative blends along the shorter
  // arc.
  if (glm::dot(a, b) < 0.0f) b = -b;
  return Normalized(Quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                         a.z + (b.z - a.z) * t));
}

float QuatAngle(Quat a, Quat b) {
  Quat d = glm::conjugate(Normalized(a)) * Normalized(b);
  float sinHalf = glm::length(Vec3(d.x, d.y, d.z));
  // fabs folds the two signs of one rotation together. With w = -0.707 and sinHalf = 0.707 the
  // angle is 90 degrees, not 270.
  return 2.0f * std::atan2(sinHalf, std::fabs(d.w)) * kRad2Deg;
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
  float angle = QuatAngle(from, to);
  // Comes first so that the division below never sees a zero angle; it also means equal rotations
  // return `to` whatever maxDegrees is.
  if (angle == 0.0f) return to;
  if (!(maxDegrees > 0.0f)) return from;
  // A 90 degree gap with maxDegrees 30 gives t = 1/3. A fraction above 1 is clamped in QuatSlerp,
  // so the turn stops at `to`.
  return QuatSlerp(from, to, maxDegrees / angle);
}

Quat AngleAxis(float degrees, Vec3 axis) {
  float length = glm::length(axis);
  if (!(length > kEpsilon) || !std::isfinite(length)) return QuatIdentity();
  return glm::angleAxis(degrees * kDeg2Rad, axis / length);
}

Quat Inverse(Quat rotation) { return glm::inverse(rotation); }

Vec3 Forward(Quat rotation) { return rotation * kVec3Forward; }
Vec3 Right(Quat rotation) { return rotation * kVec3Right; }
Vec3 Up(Quat rotation) { return rotation * kVec3Up; }

Mat4 TRS(Vec3 translation, Quat rotation, Vec3 scale) {
  Mat4 m = glm::translate(Mat4(1.0f), translation) * glm::mat4_cast(rotation);
  // glm::scale multiplies on the right, so points are scaled before they are rotated and moved.
  return glm::scale(m, scale);
}

}  // namespace sk
