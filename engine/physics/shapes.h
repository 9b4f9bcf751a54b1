// World-space collision shapes (sphere, capsule, oriented box), their bounds and the exact tests between them:
// overlap, the contact that pushes a capsule out of a shape, and ray casts. Shapes that only touch overlap;
// every overlap test is symmetric. Degenerate sizes (zero radius, flat boxes) are valid shapes.
#pragma once

#include "engine/core/math.h"

#include <variant>

namespace sk {

struct Aabb {
  Vec3 min{0.f};
  Vec3 max{0.f};
  bool Overlaps(const Aabb& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y && min.z <= o.max.z &&
           o.min.z <= max.z;
  }
  Aabb Expanded(float by) const { return {min - Vec3(by), max + Vec3(by)}; }
};

struct SphereShape {
  Vec3 center{0.f};
  float radius = 0.f;
};

// The points within `radius` of the segment a-b.
struct CapsuleShape {
  Vec3 a{0.f};
  Vec3 b{0.f};
  float radius = 0.f;
};

// `axes` are orthonormal; `half` holds the non-negative half extents along them.
struct BoxShape {
  Vec3 center{0.f};
  Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vec3 half{0.f};
};

using Shape = std::variant<SphereShape, CapsuleShape, BoxShape>;

Aabb BoundsOf(const Shape& shape);
bool Overlap(const Shape& a, const Shape& b);

// The way out of an overlap: moving the capsule by normal * depth makes it just touch the other shape.
struct ShapeContact {
  Vec3 normal{0.f, 1.f, 0.f};  // unit, from the other shape toward the capsule
  float depth = 0.f;           // positive while they overlap
  Vec3 point{0.f};             // the touching point on the other shape
};
// False when they do not overlap.
bool CapsuleContact(const CapsuleShape& capsule, const Shape& other, ShapeContact& out);

struct ShapeRayHit {
  float distance = 0.f;
  Vec3 point{0.f};
  Vec3 normal{0.f};
};
// `direction` must be unit length. A ray that starts inside a shape does not hit it, so a ground check cast
// from inside the caster's own volume sees only what lies beyond.
bool Raycast(const Shape& shape, Vec3 origin, Vec3 direction, float maxDistance, ShapeRayHit& hit);

// ---- building blocks, exposed for the tests and the character mover ----

// Parameter in [0, 1] of the point of segment a-b closest to p.
float ClosestOnSegment(Vec3 p, Vec3 a, Vec3 b);
// Closest points of two segments, as parameters s (on p1-q1) and t (on p2-q2); returns the squared distance.
float SegmentSegmentDistSq(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, float& s, float& t);
Vec3 ClosestOnBox(const BoxShape& box, Vec3 p);
// Squared distance of segment a-b to the box and the parameter of its closest point (0 when it crosses it).
float SegmentBoxDistSq(const BoxShape& box, Vec3 a, Vec3 b, float& t);

}  // namespace sk
