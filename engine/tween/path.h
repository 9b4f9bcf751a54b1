// Curves for path tweens: cubic Bézier segments and Catmull-Rom splines through waypoints, sampled into a
// polyline that is walked at constant speed by a fraction of its length. Every node of the curve (the start,
// each waypoint, each segment end) is a sample, so the walk passes through it exactly.
#pragma once

#include "engine/core/math.h"

#include <span>
#include <vector>

namespace sk {

// One cubic Bézier segment, starting where the previous one (or the path's start) ends.
struct BezierSegment {
  Vec3 control1;
  Vec3 control2;
  Vec3 end;
};

// Point of a cubic Bézier curve at t in 0..1.
Vec3 CubicBezierPoint(Vec3 p0, Vec3 c1, Vec3 c2, Vec3 p3, float t);
// Point of a uniform Catmull-Rom segment from p1 (t = 0) to p2 (t = 1), with neighbours p0 and p3.
Vec3 CatmullRomPoint(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t);

class SampledPath {
 public:
  // Each rebuilds the path in place, reusing its storage. Subdivisions below 1 count as 1.
  // The spline runs start, waypoints[0], ...; the end tangents mirror the neighbouring point. A closed
  // spline returns to the start and its tangents wrap around.
  void BuildCatmullRom(Vec3 start, std::span<const Vec3> waypoints, int subdivisions, bool closed);
  void BuildCubicBezier(Vec3 start, std::span<const BezierSegment> segments, int subdivisions);
  void Clear();

  // The point at a fraction of the length (clamped to 0..1). An empty path gives the origin.
  Vec3 PointAt(float fraction) const;
  float Length() const { return length_; }
  std::span<const Vec3> Samples() const { return points_; }
  // Nodes are the start and each waypoint or segment end, in order (a closed spline ends with the start again).
  size_t NodeCount() const { return nodes_.size(); }
  // The fraction of the length at which the walk reaches node i (1 past the end).
  float NodeFraction(size_t i) const;

 private:
  void Finish();

  std::vector<Vec3> points_;
  std::vector<float> distance_;  // distance along the path at each sample
  std::vector<uint32_t> nodes_;  // sample index of each node
  float length_ = 0;
};

}  // namespace sk
