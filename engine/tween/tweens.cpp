/*
 * Builds tweens by checking a maker's arguments, then asking the current engine's TweenManager for
 * a record and filling it in. The public functions pick a kind, a channel and an axis mask and go
 * through a shared helper, which does its checks before Make, so refused input never leaves a
 * half-filled record behind. Make yields a handle paired with a record pointer, and the pointer is
 * null when no tween was made. Kind-specific fields are written through that pointer before the
 * handle goes back to the caller.
 */
#include "engine/tween/tweens.h"

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_manager.h"
#include "engine/tween/tween_record.h"

#include <cmath>

namespace sk {

using detail::TweenChannel;
using detail::TweenKind;
using detail::TweenRecord;

namespace {

// Callers test the record pointer and not the handle before writing: without a manager both come
// back empty, and the handle can be returned as it is.
std::pair<Tween, TweenRecord*> Make(TweenKind kind, float duration, const char* what) {
  TweenManager* m = TweenManager::ForCurrentEngine(what);
  if (!m) return {Tween(), nullptr};
  return m->Create(kind, duration, what);
}

bool Usable(const Transform* t, const char* what) {
  if (!t) {
    Log::Error("{}: no transform given; no tween made", what);
    return false;
  }
  if (!t->IsAlive()) {
    Log::Error("{}: the transform's object has been destroyed; no tween made", what);
    return false;
  }
  return true;
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool FiniteValue(Vec3 v, const char* what) {
  if (Finite(v)) return true;
  Log::Error("{}: the target value ({}, {}, {}) is not a finite vector; no tween made", what, v.x, v.y, v.z);
  return false;
}

std::pair<Tween, TweenRecord*> TransformRecord(TweenKind kind, Transform* t, TweenChannel channel, uint8_t mask,
                                              Vec4 to, float duration, const char* what) {
  // Usable runs first and short-circuits, so a null transform logs one line and not two. Vec3(to)
  // drops w, which the callers pass as 0.
  if (!Usable(t, what) || !FiniteValue(Vec3(to), what)) return {Tween(), nullptr};
  auto [h, r] = Make(kind, duration, what);
  if (!r) return {h, nullptr};
  r->target = t->Handle();
  r->subject = t->Handle();
  r->channel = channel;
  r->axisMask = mask;
  r->to = to;
  return {h, r};
}

Tween TransformTween(TweenKind kind, Transform* t, TweenChannel channel, uint8_t mask, Vec4 to, float duration,
                     const char* what) {
  return TransformRecord(kind, t, channel, mask, to, duration, what).first;
}

Tween Punch(Transform* t, TweenChannel channel, Vec3 punch, float duration, int vibrato, float elasticity,
            const char* what) {
  if (vibrato < 1) {
    Log::Error("{}: vibrato must be 1 or more (got {}); using 1", what, vibrato);
    vibrato = 1;
  }
  // Written as a negated range so that NaN, which fails both comparisons, is caught too: 1.5
  // becomes 1, while -0.2 and NaN become 0.
  if (!(elasticity >= 0.f && elasticity <= 1.f)) {
    const float fixed = elasticity > 1.f ? 1.f : 0.f;
    Log::Error("{}: elasticity must be within 0..1 (got {}); using {}", what, elasticity, fixed);
    elasticity = fixed;
  }
  auto [h, r] = TransformRecord(TweenKind::Punch, t, channel, 7, Vec4(punch, 0.f), duration, what);
  // What aux means depends on the kind: swing count and elasticity here, up and look-ahead for a
  // path, the up vector for a look-at.
  if (r) r->aux = Vec4(static_cast<float>(vibrato), elasticity, 0.f, 0.f);
  return h;
}

Tween PathTween(Transform* t, std::span<const Vec3> control, bool bezier, float duration, const PathOptions& o,
                const char* what) {
  if (!Usable(t, what)) return {};
  for (const Vec3& p : control)
    if (!Finite(p)) {
      Log::Error("{}: a path point ({}, {}, {}) is not a finite vector; no tween made", what, p.x, p.y, p.z);
      return {};
    }
  int subdivisions = o.subdivisions;
  if (subdivisions < 1) {
    Log::Error("{}: subdivisions must be 1 or more (got {}); using 1", what, subdivisions);
    subdivisions = 1;
  }
  float lookAhead = o.lookAhead;
  // The upper bound is open, so 1 is refused as well as NaN; falling back to 0 leaves the facing
  // flag off below, and the tween is still made.
  if (!(lookAhead >= 0.f && lookAhead < 1.f)) {
    Log::Error("{}: lookAhead must be within 0..1 (got {}); not facing along the path", what, lookAhead);
    lookAhead = 0.f;
  }
  auto [h, r] = Make(TweenKind::Path, duration, what);
  if (!r) return h;
  r->target = t->Handle();
  r->subject = t->Handle();
  r->channel = o.local ? TweenChannel::LocalPosition : TweenChannel::Position;
  r->subdivisions = subdivisions;
  // The points are copied, so the caller's array need only live until this returns.
  r->control.assign(control.begin(), control.end());
  if (bezier) r->flags |= detail::kFlagBezier;
  // `closed` is dropped for Bézier paths and applies to Catmull-Rom ones alone.
  if (o.closed && !bezier) r->flags |= detail::kFlagClosedPath;
  if (lookAhead > 0.f) {
    r->flags |= detail::kFlagFacePath;
    r->aux = Vec4(o.up, lookAhead);
  }
  return h;
}

}  // namespace

namespace detail {

// The getter may be empty: TweenFloatFromTo passes none and gives its start in `from`, whereas
// TweenFloat passes a getter with 0 as a filler.
Tween MakeFloat(Object* target, InlineFn<void(void*)> get, InlineFn<void(const void*)> set, float from, float to,
                float duration, const char* what) {
  if (!set) {
    Log::Error("{}: no setter given; no tween made", what);
    return {};
  }
  if (!std::isfinite(to) || !std::isfinite(from)) {
    Log::Error("{}: the values must be finite (from {}, to {}); no tween made", what, from, to);
    return {};
  }
  auto [h, r] = Make(TweenKind::Float, duration, what);
  if (!r) return h;
  if (target) r->target = target->Handle();
  r->get = std::move(get);
  r->set = std::move(set);
  r->from.x = from;
  r->to.x = to;
  return h;
}

Tween MakeColor(Object* target, InlineFn<void(void*)> get, InlineFn<void(const void*)> set, Color to,
                float duration, const char* what) {
  if (!set || !get) {
    Log::Error("{}: a getter and a setter are needed; no tween made", what);
    return {};
  }
  auto [h, r] = Make(TweenKind::Color, duration, what);
  if (!r) return h;
  if (target) r->target = target->Handle();
  r->get = std::move(get);
  r->set = std::move(set);
  r->to = Vec4(to.r, to.g, to.b, to.a);
  return h;
}

// The delay becomes the duration of a tween that moves nothing, and fn its completion callback: a
// delay of 2 is an empty 2-second tween.
Tween MakeDelayedCall(Object* target, float delay, InlineFn<void()> fn) {
  auto [h, r] = Make(TweenKind::None, delay, "DelayedCall");
  if (!r) return h;
  if (target) r->target = target->Handle();
  h.OnComplete(std::move(fn));
  return h;
}

}  // namespace detail

Tween TweenPosition(Transform* t, Vec3 to, float duration) {
  return TransformTween(TweenKind::Vec3, t, TweenChannel::Position, 7, Vec4(to, 0.f), duration, "TweenPosition");
}

Tween TweenLocalPosition(Transform* t, Vec3 to, float duration) {
  return TransformTween(TweenKind::Vec3, t, TweenChannel::LocalPosition, 7, Vec4(to, 0.f), duration,
                        "TweenLocalPosition");
}

// Mask 2 is binary 010, y alone, where the whole-vector makers pass 7 (111) for all three axes;
// the zeros for x and z are only fillers.
Tween TweenPositionY(Transform* t, float y, float duration) {
  return TransformTween(TweenKind::Vec3, t, TweenChannel::Position, 2, Vec4(0.f, y, 0.f, 0.f), duration,
                        "TweenPositionY");
}

Tween TweenLocalScale(Transform* t, Vec3 to, float duration) {
  return TransformTween(TweenKind::Vec3, t, TweenChannel::LocalScale, 7, Vec4(to, 0.f), duration,
                        "TweenLocalScale");
}

namespace {
Tween QuatTween(Transform* t, TweenChannel channel, Quat to, float duration, const char* what) {
  // A near-zero length has no direction to normalise, so it is refused before the division; (0, 0,
  // 0, 2) passes and is stored as (0, 0, 0, 1).
  if (!(std::isfinite(to.x) && std::isfinite(to.y) && std::isfinite(to.z) && std::isfinite(to.w)) ||
      glm::length(to) < kEpsilon) {
    Log::Error("{}: the target rotation is not a finite, non-zero quaternion; no tween made", what);
    return {};
  }
  to = glm::normalize(to);
  if (!Usable(t, what)) return {};
  auto [h, r] = Make(TweenKind::Quat, duration, what);
  if (!r) return h;
  r->target = t->Handle();
  r->subject = t->Handle();
  r->channel = channel;
  r->to = Vec4(to.x, to.y, to.z, to.w);
  return h;
}
}  // namespace

Tween TweenRotation(Transform* t, Quat to, float duration) {
  return QuatTween(t, TweenChannel::Rotation, to, duration, "TweenRotation");
}

Tween TweenLocalRotation(Transform* t, Quat to, float duration) {
  return QuatTween(t, TweenChannel::LocalRotation, to, duration, "TweenLocalRotation");
}

// From y = 10 to y = 350, EulerLinear turns 340 degrees forward, while Shortest goes through a
// quaternion and turns 20 degrees back.
Tween TweenEulerAngles(Transform* t, Vec3 degrees, float duration, RotateMode mode) {
  if (mode == RotateMode::EulerLinear)
    return TransformTween(TweenKind::Vec3, t, TweenChannel::Euler, 7, Vec4(degrees, 0.f), duration,
                          "TweenEulerAngles");
  // Checked before the conversion so the error line shows the angles the caller gave, not a
  // quaternion made from them.
  if (!FiniteValue(degrees, "TweenEulerAngles")) return {};
  return QuatTween(t, TweenChannel::Rotation, Euler(degrees), duration, "TweenEulerAngles");
}

Tween TweenLocalEulerAngles(Transform* t, Vec3 degrees, float duration, RotateMode mode) {
  if (mode == RotateMode::EulerLinear)
    return TransformTween(TweenKind::Vec3, t, TweenChannel::LocalEuler, 7, Vec4(degrees, 0.f), duration,
                          "TweenLocalEulerAngles");
  if (!FiniteValue(degrees, "TweenLocalEulerAngles")) return {};
  return QuatTween(t, TweenChannel::LocalRotation, Euler(degrees), duration, "TweenLocalEulerAngles");
}

Tween TweenLookAt(Transform* t, Vec3 worldPoint, float duration, Vec3 up) {
  if (!FiniteValue(up, "TweenLookAt")) return {};
  // The world point travels in `to`, where QuatTween keeps a quaternion; kFlagLookAt tells the two
  // apart, so it must be set whenever a record exists.
  auto [h, r] = TransformRecord(TweenKind::Quat, t, TweenChannel::Rotation, 7, Vec4(worldPoint, 0.f), duration,
                                "TweenLookAt");
  if (r) {
    r->flags |= detail::kFlagLookAt;
    r->aux = Vec4(up, 0.f);
  }
  return h;
}

Tween TweenPunchScale(Transform* t, Vec3 punch, float duration, int vibrato, float elasticity) {
  return Punch(t, TweenChannel::LocalScale, punch, duration, vibrato, elasticity, "TweenPunchScale");
}

Tween TweenPunchPosition(Transform* t, Vec3 punch, float duration, int vibrato, float elasticity) {
  return Punch(t, TweenChannel::LocalPosition, punch, duration, vibrato, elasticity, "TweenPunchPosition");
}

Tween TweenBezierPath(Transform* t, std::span<const BezierSegment> segments, float duration,
                      const PathOptions& options) {
  static_assert(sizeof(BezierSegment) == 3 * sizeof(Vec3), "segments are stored as point triples");
  // Two segments are viewed as six points without copying; the assertion above rules out padding,
  // and PathTween copies them before returning.
  std::span<const Vec3> points(reinterpret_cast<const Vec3*>(segments.data()), segments.size() * 3);
  return PathTween(t, points, true, duration, options, "TweenBezierPath");
}

Tween TweenCatmullRomPath(Transform* t, std::span<const Vec3> waypoints, float duration,
                          const PathOptions& options) {
  return PathTween(t, waypoints, false, duration, options, "TweenCatmullRomPath");
}

Tween TweenSequence() {
  auto [h, r] = Make(TweenKind::Sequence, 0.f, "TweenSequence");
  return h;
}

}  // namespace sk
