// The exact shape tests: overlap for every pair of shapes, the capsule contact the mover relies on, and rays.
#include "engine/physics/shapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sk {
namespace {

// Checks the shape geometry functions against hand-worked numbers. The small builders turn
// centres, ends, half sizes and rotations into Shape values, which the tables feed to Overlap,
// BoundsOf, CapsuleContact and Raycast; SegmentBoxDistSq is called directly with a BoxShape. The
// table tests loop over named rows and attach the row's name to each check, so a failure says
// which row broke. The tests share no state, and a row can be added without touching the loop
// below its table.
Shape Sphere(Vec3 c, float r) { return SphereShape{c, r}; }
Shape Capsule(Vec3 a, Vec3 b, float r) { return CapsuleShape{a, b, r}; }
// The box is stored as a centre, half extents and three axes, and the axes are the unit vectors
// turned by `rot`. Half size {1, 1, 1} therefore means a cube 2 wide, and the default rotation
// leaves it aligned with the world.
Shape Box(Vec3 c, Vec3 half, Quat rot = QuatIdentity()) {
  BoxShape b;
  b.center = c;
  b.half = half;
  b.axes[0] = rot * Vec3(1, 0, 0);
  b.axes[1] = rot * Vec3(0, 1, 0);
  b.axes[2] = rot * Vec3(0, 0, 1);
  return b;
}

struct OverlapCase {
  std::string name;
  Shape a, b;
  bool overlaps;
};

TEST(Shapes, OverlapTablePerShapePair) {
  // Turned 45 degrees, a box of half size 1 points an edge along x and reaches sqrt(2), about
  // 1.414, instead of 1. A sphere at x = 2 with radius 0.6 starts at 1.4, so it meets the rotated
  // box and misses the unrotated one.
  const Quat z45 = AngleAxis(45, {0, 0, 1});
  // Used for a box beside an unrotated one whose face is at x = 1. Centred at 2.3 the turned box
  // reaches back to about 0.886 and overlaps; centred at 2.5 it stops at about 1.086 and does not.
  const Quat y45 = AngleAxis(45, {0, 1, 0});
  // Paired with the z45 box, this puts two ridges across each other: the lower box has its ridge
  // along z at y = 1.414, the upper one has its ridge along x at its centre minus 1.414. A centre
  // at 2.75 gives 1.336, which overlaps; 2.9 gives 1.486, which is clear.
  const Quat x45 = AngleAxis(45, {1, 0, 0});
  // Exact touching counts as overlap throughout the table: radii 1 and 1 at distance 2 are
  // expected to be true, while 2.01 is false. The corner rows bracket a diagonal gap: from (1.5,
  // 1.5) to the edge at (1, 1) is about 0.707, so radius 0.7 misses and 0.72 reaches.
  const std::vector<OverlapCase> cases = {
      // sphere - sphere
      {"spheres overlapping", Sphere({0, 0, 0}, 1), Sphere({1.5f, 0, 0}, 1), true},
      {"spheres touching", Sphere({0, 0, 0}, 1), Sphere({2, 0, 0}, 1), true},
      {"spheres apart", Sphere({0, 0, 0}, 1), Sphere({2.01f, 0, 0}, 1), false},
      {"sphere inside sphere", Sphere({0, 0, 0}, 3), Sphere({0.5f, 0, 0}, 0.1f), true},
      {"zero-radius sphere on a surface", Sphere({0, 0, 0}, 1), Sphere({0, 1, 0}, 0), true},
      // sphere - box
      {"sphere touching a box face", Sphere({2, 0, 0}, 1), Box({0, 0, 0}, {1, 1, 1}), true},
      {"sphere apart from a box face", Sphere({2.01f, 0, 0}, 1), Box({0, 0, 0}, {1, 1, 1}), false},
      {"sphere near a box corner, apart", Sphere({1.5f, 1.5f, 0}, 0.7f), Box({0, 0, 0}, {1, 1, 1}), false},
      {"sphere reaching a box corner", Sphere({1.5f, 1.5f, 0}, 0.72f), Box({0, 0, 0}, {1, 1, 1}), true},
      {"sphere centre inside a box", Sphere({0.2f, 0.3f, 0}, 0.1f), Box({0, 0, 0}, {1, 1, 1}), true},
      {"rotated box corner reaches the sphere", Sphere({2, 0, 0}, 0.6f), Box({0, 0, 0}, {1, 1, 1}, z45), true},
      {"box reaching the sphere (order swapped)", Box({0, 0, 0}, {1, 1, 1}, z45), Sphere({2, 0, 0}, 0.6f), true},
      {"unrotated box misses that sphere", Sphere({2, 0, 0}, 0.6f), Box({0, 0, 0}, {1, 1, 1}), false},
      // sphere - capsule
      {"sphere touching a capsule side", Sphere({1, 0, 0}, 0.5f), Capsule({0, -1, 0}, {0, 1, 0}, 0.5f), true},
      {"sphere beside a capsule end, apart", Sphere({1, 1.6f, 0}, 0.5f), Capsule({0, -1, 0}, {0, 1, 0}, 0.5f), false},
      {"sphere on a capsule end", Sphere({0.6f, 1.6f, 0}, 0.5f), Capsule({0, -1, 0}, {0, 1, 0}, 0.5f), true},
      {"capsule then sphere", Capsule({0, -1, 0}, {0, 1, 0}, 0.5f), Sphere({0.6f, 1.6f, 0}, 0.5f), true},
      // capsule - capsule
      {"parallel capsules touching", Capsule({0, 0, 0}, {0, 2, 0}, 0.5f), Capsule({1, 0, 0}, {1, 2, 0}, 0.5f), true},
      {"parallel capsules apart", Capsule({0, 0, 0}, {0, 2, 0}, 0.5f), Capsule({1.02f, 0, 0}, {1.02f, 2, 0}, 0.5f),
       false},
      {"crossed capsules overlapping", Capsule({-2, 0, 0}, {2, 0, 0}, 0.5f), Capsule({0, 0.9f, -2}, {0, 0.9f, 2}, 0.5f),
       true},
      {"crossed capsules apart", Capsule({-2, 0, 0}, {2, 0, 0}, 0.5f), Capsule({0, 1.1f, -2}, {0, 1.1f, 2}, 0.5f),
       false},
      {"capsules end to end, apart", Capsule({0, 0, 0}, {0, 1, 0}, 0.5f), Capsule({0, 2.1f, 0}, {0, 3, 0}, 0.5f), false},
      {"capsules end to end, touching", Capsule({0, 0, 0}, {0, 1, 0}, 0.5f), Capsule({0, 2, 0}, {0, 3, 0}, 0.5f), true},
      // box - box
      {"boxes face to face", Box({0, 0, 0}, {1, 1, 1}), Box({2, 0, 0}, {1, 1, 1}), true},
      {"boxes apart", Box({0, 0, 0}, {1, 1, 1}), Box({2.01f, 0, 0}, {1, 1, 1}), false},
      {"box rotated 45 reaches its neighbour", Box({0, 0, 0}, {1, 1, 1}), Box({2.3f, 0, 0}, {1, 1, 1}, y45), true},
      {"box rotated 45 stays short", Box({0, 0, 0}, {1, 1, 1}), Box({2.5f, 0, 0}, {1, 1, 1}, y45), false},
      {"crossed ridges overlapping", Box({0, 0, 0}, {1, 1, 1}, z45), Box({0, 2.75f, 0}, {1, 1, 1}, x45), true},
      // Only the cross product of the two ridge edges separates these: a faces-only test would say overlap.
      {"crossed ridges apart (edge axis)", Box({0, 0, 0}, {1, 1, 1}, z45), Box({0, 2.9f, 0}, {1, 1, 1}, x45), false},
      {"flat box (zero height) touching", Box({0, 0, 0}, {1, 0, 1}), Box({0, 1, 0}, {1, 1, 1}), true},
      // box - capsule
      {"capsule standing on a box", Capsule({0, 1.5f, 0}, {0, 3, 0}, 0.5f), Box({0, 0, 0}, {1, 1, 1}), true},
      {"capsule above a box", Capsule({0, 1.51f, 0}, {0, 3, 0}, 0.5f), Box({0, 0, 0}, {1, 1, 1}), false},
      {"capsule through a box", Capsule({-5, 0, 0}, {5, 0, 0}, 0.1f), Box({0, 0, 0}, {1, 1, 1}), true},
      {"capsule past a box corner, apart", Capsule({1.5f, 1.5f, -5}, {1.5f, 1.5f, 5}, 0.7f), Box({0, 0, 0}, {1, 1, 1}),
       false},
      {"capsule past a box corner, reaching", Capsule({1.5f, 1.5f, -5}, {1.5f, 1.5f, 5}, 0.72f),
       Box({0, 0, 0}, {1, 1, 1}), true},
      {"diagonal capsule grazing an edge", Capsule({0, 2.2f, 0}, {2.2f, 0, 0}, 0.3f), Box({0, 0, 0}, {1, 1, 1}), true},
      {"diagonal capsule clearing an edge", Capsule({0, 3.5f, 0}, {3.5f, 0, 0}, 0.3f), Box({0, 0, 0}, {1, 1, 1}),
       false},
      {"rotated box corner reaches a capsule", Box({0, 0, 0}, {1, 1, 1}, z45), Capsule({2, -1, 0}, {2, 1, 0}, 0.6f),
       true},
      {"unrotated box misses that capsule", Box({0, 0, 0}, {1, 1, 1}), Capsule({2, -1, 0}, {2, 1, 0}, 0.6f), false},
  };
  for (const OverlapCase& c : cases) {
    EXPECT_EQ(Overlap(c.a, c.b), c.overlaps) << c.name;
    // The answer must not depend on argument order, so each row also runs with its shapes
    // exchanged.
    EXPECT_EQ(Overlap(c.b, c.a), c.overlaps) << c.name << " (swapped)";
    // Bounds may be larger than the shape but never smaller, so overlapping shapes need
    // overlapping bounds. The reverse is not tested because it need not hold: the sphere of radius
    // 0.7 near the box corner is apart, yet its bounds start at 0.8, inside the box's 1.
    if (c.overlaps) { EXPECT_TRUE(BoundsOf(c.a).Overlaps(BoundsOf(c.b))) << c.name << ": bounds must agree"; }
  }
}

TEST(Shapes, BoundsCoverRotatedShapes) {
  // The turn about z widens the box to sqrt(2) in x and y and leaves z at 1. With the centre at x
  // = 1 the largest x is about 2.414.
  Aabb b = BoundsOf(Box({1, 0, 0}, {1, 1, 1}, AngleAxis(45, {0, 0, 1})));
  EXPECT_NEAR(b.max.x, 1 + std::sqrt(2.f), 1e-5f);
  EXPECT_NEAR(b.min.y, -std::sqrt(2.f), 1e-5f);
  EXPECT_NEAR(b.max.z, 1, 1e-5f);
  // A capsule's bounds are the smallest and largest end coordinates grown by the radius: x runs
  // from 0 - 0.5 to 2 + 0.5. These values are exact in binary floating point, so the comparison
  // can be exact too.
  Aabb c = BoundsOf(Capsule({0, 0, 0}, {2, 3, 0}, 0.5f));
  EXPECT_EQ(c.min, Vec3(-0.5f, -0.5f, -0.5f));
  EXPECT_EQ(c.max, Vec3(2.5f, 3.5f, 0.5f));
}

TEST(Shapes, SegmentBoxDistanceFindsTheClosestPoint) {
  BoxShape box = std::get<BoxShape>(Box({0, 0, 0}, {1, 1, 1}));
  // Filled by each call with the position of the closest point along the segment, 0 at the first
  // end and 1 at the second.
  float t;
  // Passing the edge x = 1, y = 1 diagonally: closest at the middle, sqrt(0.5) away.
  EXPECT_NEAR(SegmentBoxDistSq(box, {0, 3, 0}, {3, 0, 0}, t), 0.5f, 1e-5f);
  // Halfway along is (1.5, 1.5, 0), which is 0.5 from the edge in both x and y: 0.25 + 0.25 gives
  // the squared distance 0.5.
  EXPECT_NEAR(t, 0.5f, 1e-4f);
  // `t` is left unchecked here, since a whole stretch of the segment lies inside the box at
  // distance 0.
  EXPECT_NEAR(SegmentBoxDistSq(box, {-3, 0.5f, 0}, {3, 0.5f, 0}, t), 0.f, 1e-7f) << "crossing the box";
  // Both ends are equal, so the segment has no length or direction to work with. The nearest
  // corner is (1, 1, 0), giving 1 + 1 = 2.
  EXPECT_NEAR(SegmentBoxDistSq(box, {2, 2, 0}, {2, 2, 0}, t), 2.f, 1e-6f) << "a point";
}

TEST(Shapes, CapsuleContactPushesOutTheShortWay) {
  // `normal` is the direction that pushes the capsule out of `other`, and `depth` is how far it
  // must go along it. Both are ignored when `touching` is false.
  struct Case {
    std::string name;
    CapsuleShape capsule;
    Shape other;
    bool touching;
    Vec3 normal;
    float depth;
  };
  // Depth is the radius minus the gap between the capsule's core segment and the surface. Standing
  // at 1.4 on a top at 1 gives 0.5 - 0.4 = 0.1. When the core is already inside, the way out is
  // added instead: from 0.8 up to 1 is 0.2, plus 0.5 makes 0.7.
  const std::vector<Case> cases = {
      {"standing 0.1 deep in a box", {{0, 1.4f, 0}, {0, 3, 0}, 0.5f}, Box({0, 0, 0}, {5, 1, 5}), true, {0, 1, 0}, 0.1f},
      {"against a wall", {{-1.3f, 0, 0}, {-1.3f, 2, 0}, 0.5f}, Box({0, 0, 0}, {1, 5, 5}), true, {-1, 0, 0}, 0.2f},
      {"core inside a box, nearest the top", {{0, 0.8f, 0}, {0, 0.9f, 0}, 0.5f}, Box({0, 0, 0}, {5, 1, 5}), true,
       {0, 1, 0}, 0.7f},
      {"clear of a box", {{0, 1.6f, 0}, {0, 3, 0}, 0.5f}, Box({0, 0, 0}, {5, 1, 5}), false, {}, 0},
      {"on a sphere", {{0, 1.4f, 0}, {0, 3, 0}, 0.5f}, Sphere({0, 0, 0}, 1), true, {0, 1, 0}, 0.1f},
      {"beside a capsule", {{0.9f, 0, 0}, {0.9f, 2, 0}, 0.5f}, Capsule({0, 0, 0}, {0, 2, 0}, 0.5f), true, {1, 0, 0},
       0.1f},
  };
  for (const Case& c : cases) {
    ShapeContact contact;
    // ASSERT ends the test on a mismatch, so the normal and depth of a contact that was not
    // reported are never compared.
    ASSERT_EQ(CapsuleContact(c.capsule, c.other, contact), c.touching) << c.name;
    if (!c.touching) continue;
    EXPECT_NEAR(glm::length(contact.normal - c.normal), 0.f, 1e-4f) << c.name;
    EXPECT_NEAR(contact.depth, c.depth, 1e-4f) << c.name;
    // Moving out by the contact leaves the shapes just touching.
    CapsuleShape moved = c.capsule;
    // The extra 0.001 is needed because touching counts as overlap: pushed out by exactly the
    // depth, the shapes could still report true. Both ends move by the same amount, which keeps
    // the capsule's length and direction.
    moved.a += contact.normal * (contact.depth + 1e-3f);
    moved.b += contact.normal * (contact.depth + 1e-3f);
    EXPECT_FALSE(Overlap(moved, c.other)) << c.name;
  }
}

TEST(Shapes, RaycastTable) {
  // `distance` and `normal` describe the entry point and are read just for rows with `hits` set;
  // the others leave them empty.
  struct Case {
    std::string name;
    Shape shape;
    Vec3 origin, dir;
    float maxDistance;
    bool hits;
    float distance;
    Vec3 normal;
  };
  const Quat z45 = AngleAxis(45, {0, 0, 1});
  // The slanted face of the rotated box satisfies y - x = sqrt(2). At y = 0.3 the ray meets it at
  // x = 0.3 - 1.414 = -1.114, so from x = -5 the distance is about 3.886. The reach limit is
  // tested the same way: the sphere's surface is 4 away, so a maximum of 3.9 must miss.
  const std::vector<Case> cases = {
      {"sphere from outside", Sphere({0, 0, 0}, 1), {-5, 0, 0}, {1, 0, 0}, 100, true, 4, {-1, 0, 0}},
      {"sphere from inside is not hit", Sphere({0, 0, 0}, 1), {0, 0, 0}, {1, 0, 0}, 100, false, 0, {}},
      {"sphere out of reach", Sphere({0, 0, 0}, 1), {-5, 0, 0}, {1, 0, 0}, 3.9f, false, 0, {}},
      {"sphere behind the ray", Sphere({0, 0, 0}, 1), {5, 0, 0}, {1, 0, 0}, 100, false, 0, {}},
      {"sphere missed to the side", Sphere({0, 0, 0}, 1), {-5, 1.1f, 0}, {1, 0, 0}, 100, false, 0, {}},
      {"box top, looking down", Box({0, 0, 0}, {2, 1, 2}), {0.5f, 5, 0.5f}, {0, -1, 0}, 100, true, 4, {0, 1, 0}},
      {"box from inside is not hit", Box({0, 0, 0}, {2, 1, 2}), {0, 0, 0}, {0, -1, 0}, 100, false, 0, {}},
      {"box parallel to a face, missing", Box({0, 0, 0}, {1, 1, 1}), {-5, 1.5f, 0}, {1, 0, 0}, 100, false, 0, {}},
      {"rotated box hit on its slanted face", Box({0, 0, 0}, {1, 1, 1}, z45), {-5, 0.3f, 0}, {1, 0, 0}, 100, true,
       5 + 0.3f - std::sqrt(2.f), glm::normalize(Vec3(-1, 1, 0))},
      {"capsule side", Capsule({0, -1, 0}, {0, 1, 0}, 0.5f), {-5, 0.5f, 0}, {1, 0, 0}, 100, true, 4.5f, {-1, 0, 0}},
      {"capsule cap from above", Capsule({0, -1, 0}, {0, 1, 0}, 0.5f), {0, 5, 0}, {0, -1, 0}, 100, true, 3.5f,
       {0, 1, 0}},
      {"capsule from inside is not hit", Capsule({0, -1, 0}, {0, 1, 0}, 0.5f), {0, 0.2f, 0}, {1, 0, 0}, 100, false, 0,
       {}},
  };
  for (const Case& c : cases) {
    ShapeRayHit hit;
    ASSERT_EQ(Raycast(c.shape, c.origin, c.dir, c.maxDistance, hit), c.hits) << c.name;
    if (!c.hits) continue;
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.name;
    EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.f, 1e-4f) << c.name;
    // The directions in the table have unit length, so origin plus direction times distance is the
    // hit point. This ties the reported point to the reported distance.
    EXPECT_NEAR(glm::length(hit.point - (c.origin + c.dir * c.distance)), 0.f, 1e-4f) << c.name;
  }
}

}  // namespace
}  // namespace sk
