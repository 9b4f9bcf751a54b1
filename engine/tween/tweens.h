// The kinds of tween, made on the current engine's tween manager: plain values through a getter and a
// setter (floats, colours), transform positions, scales and rotations, a punch of scale or position, paths
// (cubic Bézier, Catmull-Rom), delayed calls and sequences. Every maker returns a playing handle with the
// default ease (OutQuad; a punch and a sequence run linearly) on scaled time; bad input gets an error line and
// an empty handle, or a corrected value where the line says so.
//
// Tweens of an object's properties take the object as their target: once it is destroyed the tween ends
// quietly, and neither the getter nor the setter is called again, so they may hold a plain pointer to it.
// A new kind of property (a material's float, a group's opacity) is one small function over TweenFloat or
// TweenColor.
#pragma once

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/tween/path.h"
#include "engine/tween/tween.h"

#include <span>
#include <utility>

namespace sk {

class Transform;

enum class RotateMode : uint8_t {
  Shortest,     // slerp from the current rotation to the target, the shorter way round
  EulerLinear,  // each Euler angle from its current reported value (0..360) straight to the target's
};

struct PathOptions {
  int subdivisions = 10;  // samples per segment
  float lookAhead = 0;    // above 0: face along the path, aiming this fraction of its length ahead
  Vec3 up = kVec3Up;      // the up kept while facing
  bool closed = false;    // Catmull-Rom: the path returns to where it started
  bool local = false;     // points in the parent's space instead of the world
};

namespace detail {
Tween MakeFloat(Object* target, InlineFn<void(void*)> get, InlineFn<void(const void*)> set, float from, float to,
                float duration, const char* what);
Tween MakeColor(Object* target, InlineFn<void(void*)> get, InlineFn<void(const void*)> set, Color to,
                float duration, const char* what);
Tween MakeDelayedCall(Object* target, float delay, InlineFn<void()> fn);

template <class T, class G>
InlineFn<void(void*)> WrapGetter(G&& get) {
  return [g = std::forward<G>(get)](void* out) mutable { *static_cast<T*>(out) = static_cast<T>(g()); };
}
template <class T, class S>
InlineFn<void(const void*)> WrapSetter(S&& set) {
  return [s = std::forward<S>(set)](const void* v) mutable { s(*static_cast<const T*>(v)); };
}
}  // namespace detail

// ---- values through a getter and a setter ----

// From the getter's value when the delay ends to `to`.
template <class G, class S>
Tween TweenFloat(Object* target, G&& get, S&& set, float to, float duration) {
  return detail::MakeFloat(target, detail::WrapGetter<float>(std::forward<G>(get)),
                           detail::WrapSetter<float>(std::forward<S>(set)), 0.f, to, duration, "TweenFloat");
}
template <class G, class S>
Tween TweenFloat(G&& get, S&& set, float to, float duration) {
  return TweenFloat(nullptr, std::forward<G>(get), std::forward<S>(set), to, duration);
}
// From a given value, with no getter.
template <class S>
Tween TweenFloatFromTo(Object* target, float from, float to, float duration, S&& set) {
  return detail::MakeFloat(target, {}, detail::WrapSetter<float>(std::forward<S>(set)), from, to, duration,
                           "TweenFloatFromTo");
}
template <class G, class S>
Tween TweenColor(Object* target, G&& get, S&& set, Color to, float duration) {
  return detail::MakeColor(target, detail::WrapGetter<Color>(std::forward<G>(get)),
                           detail::WrapSetter<Color>(std::forward<S>(set)), to, duration, "TweenColor");
}

// ---- transforms ----

Tween TweenPosition(Transform* transform, Vec3 to, float duration);
Tween TweenLocalPosition(Transform* transform, Vec3 to, float duration);
// The world height only; x and z stay free for others to move.
Tween TweenPositionY(Transform* transform, float y, float duration);
Tween TweenLocalScale(Transform* transform, Vec3 to, float duration);
// Shortest way, by quaternion.
Tween TweenRotation(Transform* transform, Quat to, float duration);
Tween TweenLocalRotation(Transform* transform, Quat to, float duration);
// To Euler angles in degrees, either the shortest way or linearly on the angles (which may turn the long way).
Tween TweenEulerAngles(Transform* transform, Vec3 degrees, float duration, RotateMode mode = RotateMode::Shortest);
Tween TweenLocalEulerAngles(Transform* transform, Vec3 degrees, float duration,
                            RotateMode mode = RotateMode::Shortest);
// Turns to face a world point (read when the delay ends), keeping `up` as close to up as it can.
Tween TweenLookAt(Transform* transform, Vec3 worldPoint, float duration, Vec3 up = kVec3Up);

// Swings the local scale out by `punch` and back, `vibrato` times with falling amplitude; `elasticity` (0..1)
// scales the swings back past the start. Ends exactly where it started.
Tween TweenPunchScale(Transform* transform, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.f);
Tween TweenPunchPosition(Transform* transform, Vec3 punch, float duration, int vibrato = 10,
                         float elasticity = 1.f);

// ---- paths, from the position where the delay ends, at constant speed ----

Tween TweenBezierPath(Transform* transform, std::span<const BezierSegment> segments, float duration,
                      const PathOptions& options = {});
// Passes through every waypoint.
Tween TweenCatmullRomPath(Transform* transform, std::span<const Vec3> waypoints, float duration,
                          const PathOptions& options = {});

// ---- calls and sequences ----

// Calls fn once after `delay` seconds (scaled; SetUpdate(true) for real time). With a target, nothing is
// called if the target is destroyed first.
template <class F>
Tween DelayedCall(float delay, F&& fn) {
  return detail::MakeDelayedCall(nullptr, delay, InlineFn<void()>(std::forward<F>(fn)));
}
template <class F>
Tween DelayedCall(Object* target, float delay, F&& fn) {
  return detail::MakeDelayedCall(target, delay, InlineFn<void()>(std::forward<F>(fn)));
}

// An empty sequence; fill it with Append, Join, Insert, AppendInterval and AppendCallback.
Tween TweenSequence();

}  // namespace sk
