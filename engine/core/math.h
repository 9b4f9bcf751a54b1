// Scalar, vector and rotation helpers on GLM, in the engine's conventions: x right, y up, z forward,
// Euler angles in degrees applied Z, then X, then Y. Degenerate input (zero vectors, lengths or time steps) gives a
// defined result, never a division by zero.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <limits>

namespace sk {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
// Tolerance of Approximately and the length under which a vector counts as zero.
inline constexpr float kEpsilon = 1e-6f;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

inline constexpr Vec3 kVec3Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 kVec3One{1.0f, 1.0f, 1.0f};
inline constexpr Vec3 kVec3Right{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kVec3Up{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kVec3Forward{0.0f, 0.0f, 1.0f};

inline Quat QuatIdentity() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

// ---- scalars ----

// Tests low first, so an inverted range yields `lo` for values below it.
float Clamp(float value, float lo, float hi);
int Clamp(int value, int lo, int hi);
float Clamp01(float value);
// t is clamped to 0..1.
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
// Where `value` lies between a and b, clamped to 0..1; 0 when a == b.
float InverseLerp(float a, float b, float value);
// Wraps t into [0, length]; 0 when length <= 0.
float Repeat(float t, float length);
// Bounces t between 0 and length; 0 when length <= 0.
float PingPong(float t, float length);
// Steps by at most maxDelta; lands exactly on target when within reach. A negative maxDelta moves away.
float MoveTowards(float current, float target, float maxDelta);
// Equal within kEpsilon, scaled up by the larger magnitude for big numbers.
bool Approximately(float a, float b);
// 1 for zero and positive values, -1 for negative ones.
float Sign(float value);

// Shortest signed difference target - current in degrees, in [-180, 180].
float DeltaAngle(float current, float target);
// Interpolates the shorter way round; t clamped to 0..1.
float LerpAngle(float a, float b, float t);
// MoveTowards the shorter way round; returns `target` itself once within maxDelta.
float MoveTowardsAngle(float current, float target, float maxDelta);

// Critically damped approach of `current` toward `target` over about `smoothTime` seconds. `currentVelocity` is
// the caller's state across calls. Pass kInfinity as maxSpeed for no limit. Never overshoots the target: when a
// step would, it lands on the target and the velocity becomes 0. deltaTime <= 0 returns current unchanged.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                 float deltaTime);
// The same on vectors; maxSpeed limits the length of the change, the overshoot guard uses the whole vector.
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& currentVelocity, float smoothTime, float maxSpeed,
                float deltaTime);

// ---- vectors ----

// t clamped to 0..1.
Vec3 Vec3Lerp(Vec3 a, Vec3 b, float t);
Vec3 Vec3LerpUnclamped(Vec3 a, Vec3 b, float t);
Vec3 Vec3MoveTowards(Vec3 current, Vec3 target, float maxDistanceDelta);
// Unsigned angle in degrees, 0..180; 0 when either vector is zero.
float Vec3Angle(Vec3 from, Vec3 to);
// Vec3Angle signed by the rotation sense about `axis`: AngleAxis(SignedAngle(a, b, n), n) turns a toward b.
// From forward to right about up is +90.
float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);
// Removes the component along `planeNormal` (need not be unit); a zero normal returns the vector.
Vec3 ProjectOnPlane(Vec3 vector, Vec3 planeNormal);
Vec3 ClampMagnitude(Vec3 vector, float maxLength);
float Distance(Vec3 a, Vec3 b);

// ---- rotations ----

// Rotation by the Euler angles in degrees: first z about forward, then x about right, then y about up.
Quat Euler(Vec3 degrees);
Quat Euler(float x, float y, float z);
// The Euler angles in degrees (each in [0, 360)) that Euler() turns back into the same rotation. At pitch
// ±90 the roll is reported as 0 and the yaw carries the whole turn.
Vec3 EulerAngles(Quat rotation);
// Rotation whose forward is `forward` and whose up is as close to `up` as possible. Identity for a zero
// forward; when forward is parallel to up (or up is zero) the shortest turn from +z to forward.
Quat LookRotation(Vec3 forward, Vec3 up = kVec3Up);
// Spherical, the shorter way round; t clamped to 0..1. Result normalised.
Quat QuatSlerp(Quat a, Quat b, float t);
// Normalised linear blend, the shorter way round; t clamped to 0..1.
Quat QuatLerp(Quat a, Quat b, float t);
// Angle in degrees, 0..180, of the rotation that takes a to b.
float QuatAngle(Quat a, Quat b);
// Turns from `from` toward `to` by at most maxDegrees (a non-positive value returns from).
Quat RotateTowards(Quat from, Quat to, float maxDegrees);
// Right-hand rule about the axis (need not be unit); a zero axis gives the identity.
Quat AngleAxis(float degrees, Vec3 axis);
Quat Inverse(Quat rotation);

Vec3 Forward(Quat rotation);
Vec3 Right(Quat rotation);
Vec3 Up(Quat rotation);

// translation * rotation * scale.
Mat4 TRS(Vec3 translation, Quat rotation, Vec3 scale);

}  // namespace sk
