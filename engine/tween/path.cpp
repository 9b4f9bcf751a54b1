#include "engine/tween/path.h"

#include <algorithm>

namespace sk {

Vec3 CubicBezierPoint(Vec3 p0, Vec3 c1, Vec3 c2, Vec3 p3, float t) {
  float u = 1.f - t;
  return u * u * u * p0 + 3.f * u * u * t * c1 + 3.f * u * t * t * c2 + t * t * t * p3;
}

Vec3 CatmullRomPoint(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
  float t2 = t * t, t3 = t2 * t;
  return 0.5f * ((2.f * p1) + (-p0 + p2) * t + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * t2 +
                 (-p0 + 3.f * p1 - 3.f * p2 + p3) * t3);
}

void SampledPath::Clear() {
  points_.clear();
  distance_.clear();
  nodes_.clear();
  length_ = 0;
}

void SampledPath::BuildCatmullRom(Vec3 start, std::span<const Vec3> waypoints, int subdivisions, bool closed) {
  Clear();
  const int n = std::max(subdivisions, 1);
  // The knots: start, the waypoints, and for a closed spline the start again.
  auto knot = [&](long i) -> Vec3 {
    const long count = static_cast<long>(waypoints.size()) + 1;
    if (closed) {
      i = ((i % count) + count) % count;
      return i == 0 ? start : waypoints[i - 1];
    }
    if (i < 0) return 2.f * start - (waypoints.empty() ? start : waypoints[0]);  // mirrored end tangent
    if (i >= count) {
      Vec3 last = waypoints.empty() ? start : waypoints.back();
      Vec3 before = count >= 2 ? (count == 2 ? start : waypoints[waypoints.size() - 2]) : start;
      return 2.f * last - before;
    }
    return i == 0 ? start : waypoints[i - 1];
  };
  const long segments = static_cast<long>(waypoints.size()) + (closed && !waypoints.empty() ? 1 : 0);
  points_.push_back(start);
  nodes_.push_back(0);
  for (long s = 0; s < segments; ++s) {
    Vec3 p0 = knot(s - 1), p1 = knot(s), p2 = knot(s + 1), p3 = knot(s + 2);
    for (int k = 1; k < n; ++k) points_.push_back(CatmullRomPoint(p0, p1, p2, p3, static_cast<float>(k) / n));
    points_.push_back(p2);  // the node itself, exactly
    nodes_.push_back(static_cast<uint32_t>(points_.size() - 1));
  }
  Finish();
}

void SampledPath::BuildCubicBezier(Vec3 start, std::span<const BezierSegment> segments, int subdivisions) {
  Clear();
  const int n = std::max(subdivisions, 1);
  points_.push_back(start);
  nodes_.push_back(0);
  Vec3 from = start;
  for (const BezierSegment& s : segments) {
    for (int k = 1; k < n; ++k)
      points_.push_back(CubicBezierPoint(from, s.control1, s.control2, s.end, static_cast<float>(k) / n));
    points_.push_back(s.end);
    nodes_.push_back(static_cast<uint32_t>(points_.size() - 1));
    from = s.end;
  }
  Finish();
}

void SampledPath::Finish() {
  distance_.resize(points_.size());
  float d = 0;
  for (size_t i = 0; i < points_.size(); ++i) {
    if (i > 0) d += glm::length(points_[i] - points_[i - 1]);
    distance_[i] = d;
  }
  length_ = d;
}

Vec3 SampledPath::PointAt(float fraction) const {
  if (points_.empty()) return kVec3Zero;
  if (!(length_ > 0.f)) return fraction >= 1.f ? points_.back() : points_.front();
  if (!(fraction > 0.f)) return points_.front();
  if (fraction >= 1.f) return points_.back();
  const float d = fraction * length_;
  // First sample at or beyond d; the point lies on the piece that ends there.
  size_t hi = static_cast<size_t>(std::lower_bound(distance_.begin(), distance_.end(), d) - distance_.begin());
  if (hi == 0) return points_.front();
  if (hi >= points_.size()) return points_.back();
  const float a = distance_[hi - 1], b = distance_[hi];
  const float t = b > a ? (d - a) / (b - a) : 1.f;
  return points_[hi - 1] + (points_[hi] - points_[hi - 1]) * t;
}

float SampledPath::NodeFraction(size_t i) const {
  if (i >= nodes_.size()) return 1.f;
  if (!(length_ > 0.f)) return i == 0 ? 0.f : 1.f;
  return distance_[nodes_[i]] / length_;
}

}  // namespace sk
