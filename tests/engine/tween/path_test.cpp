// Sampled paths: nodes are hit exactly, the walk is by length, and degenerate input stays defined.
#include "engine/tween/path.h"

#include <gtest/gtest.h>

#include <vector>

namespace sk {
namespace {

bool Near(Vec3 a, Vec3 b, float tol = 1e-4f) { return glm::length(a - b) <= tol; }

TEST(SampledPath, CatmullRomPassesThroughEveryWaypoint) {
  const Vec3 start{0, 5, 0};
  const std::vector<Vec3> waypoints = {{4, 6, 2}, {8, 5, -3}, {3, 7, -9}, {-2, 5, -4}};
  struct Case {
    const char* name;
    bool closed;
    int subdivisions;
  };
  for (const Case& c : {Case{"open", false, 10}, Case{"closed", true, 10}, Case{"coarse", false, 1}}) {
    SCOPED_TRACE(c.name);
    SampledPath path;
    path.BuildCatmullRom(start, waypoints, c.subdivisions, c.closed);
    const size_t segments = waypoints.size() + (c.closed ? 1 : 0);
    EXPECT_EQ(path.Samples().size(), 1 + segments * c.subdivisions);
    ASSERT_EQ(path.NodeCount(), segments + 1);
    EXPECT_TRUE(Near(path.PointAt(path.NodeFraction(0)), start));
    for (size_t i = 0; i < waypoints.size(); ++i)
      EXPECT_TRUE(Near(path.PointAt(path.NodeFraction(i + 1)), waypoints[i])) << "waypoint " << i;
    EXPECT_TRUE(Near(path.PointAt(1.f), c.closed ? start : waypoints.back()));
    // Node fractions rise through 0..1.
    for (size_t i = 1; i < path.NodeCount(); ++i) EXPECT_GT(path.NodeFraction(i), path.NodeFraction(i - 1));
  }
}

TEST(SampledPath, CatmullRomBendsSmoothlyBetweenWaypoints) {
  // A right angle: the spline swings wide before the corner instead of following the straight legs, and
  // leaves it along the bisector of the two legs.
  SampledPath path;
  const std::vector<Vec3> waypoints = {{10, 0, 0}, {10, 0, 10}};
  path.BuildCatmullRom({0, 0, 0}, waypoints, 10, false);
  const Vec3 before = path.PointAt(path.NodeFraction(1) - 0.05f);
  EXPECT_LT(before.z, -0.01f);
  const Vec3 p0{0, 0, 0}, p1 = waypoints[0], p2 = waypoints[1], p3 = 2.f * p2 - p1;
  const Vec3 leaving = glm::normalize(CatmullRomPoint(p0, p1, p2, p3, 1e-3f) - p1);
  EXPECT_NEAR(leaving.x, leaving.z, 1e-2f);
  EXPECT_TRUE(Near(path.Samples()[11], CatmullRomPoint(p0, p1, p2, p3, 0.1f)));
}

TEST(SampledPath, CubicBezierEndsAndLengthWalk) {
  SampledPath path;
  const Vec3 s{0, 0, 0}, p{3, 0, -2};
  const BezierSegment seg{s + Vec3(0, 0, -0.9f), p + Vec3(0, 0, 0.75f), p};
  path.BuildCubicBezier(s, std::span<const BezierSegment>(&seg, 1), 10);
  EXPECT_EQ(path.Samples().size(), 11u);
  EXPECT_TRUE(Near(path.PointAt(0.f), s));
  EXPECT_TRUE(Near(path.PointAt(1.f), p));
  // Every sample lies on the curve itself.
  for (int k = 0; k <= 10; ++k)
    EXPECT_TRUE(Near(path.Samples()[k], CubicBezierPoint(s, seg.control1, seg.control2, p, k / 10.f)));
  // A straight Bézier with uneven controls is still walked at constant speed.
  SampledPath line;
  const BezierSegment straight{{1, 0, 0}, {1.5f, 0, 0}, {10, 0, 0}};
  line.BuildCubicBezier({0, 0, 0}, std::span<const BezierSegment>(&straight, 1), 50);
  EXPECT_NEAR(line.Length(), 10.f, 1e-3f);
  EXPECT_NEAR(line.PointAt(0.5f).x, 5.f, 1e-3f);
}

TEST(SampledPath, DegenerateInputStaysDefined) {
  SampledPath empty;
  EXPECT_TRUE(Near(empty.PointAt(0.5f), kVec3Zero));
  SampledPath still;
  still.BuildCatmullRom({1, 2, 3}, {}, 10, false);
  EXPECT_TRUE(Near(still.PointAt(0.7f), {1, 2, 3}));
  SampledPath same;
  const std::vector<Vec3> repeated = {{1, 2, 3}, {1, 2, 3}};
  same.BuildCatmullRom({1, 2, 3}, repeated, 0, false);  // 0 subdivisions count as 1
  EXPECT_EQ(same.Length(), 0.f);
  EXPECT_TRUE(Near(same.PointAt(0.5f), {1, 2, 3}));
  EXPECT_EQ(same.NodeFraction(5), 1.f);
}

}  // namespace
}  // namespace sk
