/*
 * Closest-point and distance helpers at the heart of this code reduce spheres and capsules to a
 * point or a segment with a radius, so the overlap and contact tests mostly compare a core
 * distance with a reach. Two boxes are compared by separating axes instead, and rays are solved
 * against each surface directly. Nothing is kept between calls. Box axes must be unit length and
 * perpendicular, and ray directions unit length, because the formulas leave out the divisions that
 * other lengths would need.
 */
#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>

namespace sk {
namespace {

// Shapes closer than this count as touching, so exact contacts survive rounding in rotated poses.
constexpr float kTouch = 1e-5f;

float Sq(float v) { return v * v; }
// Compares squares to spare a root. The limit is inclusive: a reach of 1 accepts squared distances
// up to about 1.00002.
bool Within(float distSq, float reach) { return distSq <= Sq(reach + kTouch); }

Vec3 AnyNormalTo(Vec3 axis) {
  // Falls back on world up, the most useful push for a mover whose core touches another core exactly.
  Vec3 n = glm::cross(axis, Vec3(0, 0, 1));
  // A zero-length axis has no perpendicular to prefer, so it takes the fixed fallback before the
  // second cross product.
  if (glm::dot(axis, axis) < 1e-12f) return Vec3(0, 1, 0);
  if (glm::dot(n, n) < 1e-12f) n = glm::cross(axis, Vec3(1, 0, 0));
  // Crossing again leaves the part of the helper direction perpendicular to the axis: a vertical
  // axis gives +z, and an axis along z, which needed the x helper, gives +x.
  n = glm::cross(n, axis);
  float len = glm::length(n);
  return len > 1e-6f ? n / len : Vec3(0, 1, 0);
}

// Separating-axis test over 15 directions: three face normals of each box and nine edge cross
// products. One gap proves the boxes apart; only when none shows one do they overlap. Aligned
// boxes of half size 1 with centres 2 apart still count as touching, while 2.001 apart they do
// not.
bool BoxBox(const BoxShape& a, const BoxShape& b) {
  float r[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Component of b's axis j along a's axis i, so everything below can be worked out in a's
      // frame.
      r[i][j] = glm::dot(a.axes[i], b.axes[j]);
      // The epsilon keeps near-parallel edge pairs from producing a meaningless cross axis.
      absR[i][j] = std::abs(r[i][j]) + 1e-6f;
    }
  Vec3 d = b.center - a.center;
  float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
  // Indexing from x relies on the three components lying next to each other in memory.
  const float* ah = &a.half.x;
  const float* bh = &b.half.x;
  for (int i = 0; i < 3; ++i) {
    float rb = bh[0] * absR[i][0] + bh[1] * absR[i][1] + bh[2] * absR[i][2];
    if (std::abs(t[i]) > ah[i] + rb + kTouch) return false;
  }
  for (int j = 0; j < 3; ++j) {
    float ra = ah[0] * absR[0][j] + ah[1] * absR[1][j] + ah[2] * absR[2][j];
    // The centre offset is already split along a's axes in t, so its projection on b's axis is a
    // sum over that column of r.
    float proj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::abs(proj) > ra + bh[j] + kTouch) return false;
  }
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      float ra = ah[i1] * absR[i2][j] + ah[i2] * absR[i1][j];
      float rb = bh[j1] * absR[i][j2] + bh[j2] * absR[i][j1];
      // The cross product of the two edges is not normalised: its length is the sine of their
      // angle. The fixed tolerance therefore weighs more for near-parallel edges, which can only
      // make this test slower to report a gap.
      float proj = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::abs(proj) > ra + rb + kTouch) return false;
    }
  }
  return true;
}

bool SphereOverlap(const SphereShape& s, const Shape& other) {
  if (auto* o = std::get_if<SphereShape>(&other)) {
    Vec3 d = s.center - o->center;
    return Within(glm::dot(d, d), s.radius + o->radius);
  }
  if (auto* c = std::get_if<CapsuleShape>(&other)) {
    float t = ClosestOnSegment(s.center, c->a, c->b);
    Vec3 d = s.center - (c->a + t * (c->b - c->a));
    return Within(glm::dot(d, d), s.radius + c->radius);
  }
  const auto& box = std::get<BoxShape>(other);
  // A centre inside the box is its own closest point, so the distance is zero and the shapes
  // overlap whatever the radius.
  Vec3 d = s.center - ClosestOnBox(box, s.center);
  return Within(glm::dot(d, d), s.radius);
}

bool CapsuleOverlap(const CapsuleShape& c, const Shape& other) {
  // This cannot bounce back and forth, since SphereOverlap handles capsules itself.
  if (auto* s = std::get_if<SphereShape>(&other)) return SphereOverlap(*s, Shape(c));
  if (auto* o = std::get_if<CapsuleShape>(&other)) {
    float s, t;
    return Within(SegmentSegmentDistSq(c.a, c.b, o->a, o->b, s, t), c.radius + o->radius);
  }
  float t;
  return Within(SegmentBoxDistSq(std::get<BoxShape>(other), c.a, c.b, t), c.radius);
}

// Solves t² + 2bt + c = 0 for a unit d. From 5 away, aimed at the centre of a sphere of radius 1,
// b is -5, c is 24 and t is 4. A start inside gives t = 0 and true, so callers rule that out
// first.
bool RaySphere(Vec3 center, float radius, Vec3 o, Vec3 d, float& t) {
  Vec3 m = o - center;
  float b = glm::dot(m, d);
  float c = glm::dot(m, m) - radius * radius;
  // Outside the sphere and heading away from it: both roots would lie behind the start.
  if (c > 0 && b > 0) return false;
  float disc = b * b - c;
  if (disc < 0) return false;
  t = std::max(0.f, -b - std::sqrt(disc));
  return true;
}

}  // namespace

float ClosestOnSegment(Vec3 p, Vec3 a, Vec3 b) {
  Vec3 ab = b - a;
  float len2 = glm::dot(ab, ab);
  // A segment shrunk to a point answers with its first end instead of dividing by nearly zero.
  if (len2 < 1e-12f) return 0.f;
  return std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f);
}

// Minimises over both segments at once; s and t receive the closest positions as fractions of the
// first and second segment. Segments shrunk to points are split off first because their squared
// length is a divisor.
float SegmentSegmentDistSq(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, float& s, float& t) {
  Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  constexpr float kTiny = 1e-12f;
  if (a <= kTiny && e <= kTiny) {
    s = t = 0;
  } else if (a <= kTiny) {
    s = 0;
    t = std::clamp(f / e, 0.f, 1.f);
  } else {
    float c = glm::dot(d1, r);
    if (e <= kTiny) {
      t = 0;
      s = std::clamp(-c / a, 0.f, 1.f);
    } else {
      float b = glm::dot(d1, d2);
      float denom = a * e - b * b;
      // The threshold scales with both lengths, so it judges the angle alone. Parallel segments
      // have many closest pairs; s starts at 0 and the steps below correct it if needed.
      s = denom > kTiny * a * e ? std::clamp((b * f - c * e) / denom, 0.f, 1.f) : 0.f;
      t = (b * s + f) / e;
      // Once t is clamped to an end, s must be solved again for that end. For (0,0,0)-(2,0,0) and
      // (3,1,0)-(5,1,0), s = 0 gives t = -1.5; t becomes 0 and s becomes 1, for a squared distance
      // of 2.
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.f, 1.f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.f, 1.f);
      }
    }
  }
  Vec3 diff = (p1 + d1 * s) - (p2 + d2 * t);
  return glm::dot(diff, diff);
}

// Clamps each coordinate in the box's frame separately, which is exact because the axes are
// perpendicular. A point inside comes back unchanged, apart from rounding.
Vec3 ClosestOnBox(const BoxShape& box, Vec3 p) {
  Vec3 d = p - box.center;
  Vec3 q = box.center;
  for (int i = 0; i < 3; ++i) q += std::clamp(glm::dot(d, box.axes[i]), -box.half[i], box.half[i]) * box.axes[i];
  return q;
}

float SegmentBoxDistSq(const BoxShape& box, Vec3 a, Vec3 b, float& tOut) {
  // In the box's frame the squared distance along the segment is a piecewise quadratic whose pieces change
  // where the segment crosses a face plane; the minimum of each piece is exact.
  Vec3 la, ld;
  for (int i = 0; i < 3; ++i) {
    la[i] = glm::dot(a - box.center, box.axes[i]);
    ld[i] = glm::dot(b - box.center, box.axes[i]) - la[i];
  }
  // Room for both ends of the segment plus at most two face crossings on each of three axes.
  float breaks[8];
  int n = 0;
  breaks[n++] = 0.f;
  for (int i = 0; i < 3; ++i) {
    // No movement along this axis means no crossing to record, and the division below would blow
    // up.
    if (std::abs(ld[i]) < 1e-12f) continue;
    for (float side : {-box.half[i], box.half[i]}) {
      float t = (side - la[i]) / ld[i];
      if (t > 0.f && t < 1.f) breaks[n++] = t;
    }
  }
  breaks[n++] = 1.f;
  std::sort(breaks, breaks + n);

  auto distSqAt = [&](float t) {
    float s = 0;
    for (int i = 0; i < 3; ++i) {
      float v = la[i] + t * ld[i];
      float excess = v > box.half[i] ? v - box.half[i] : (v < -box.half[i] ? v + box.half[i] : 0.f);
      s += excess * excess;
    }
    return s;
  };

  float best = distSqAt(0.f);
  tOut = 0.f;
  for (int k = 0; k + 1 < n; ++k) {
    float t0 = breaks[k], t1 = breaks[k + 1];
    // No face plane is crossed within a piece, so its midpoint tells which side of each slab the
    // whole piece is on.
    float mid = 0.5f * (t0 + t1);
    float qa = 0, qb = 0;  // the piece is qa t^2 + qb t + const
    for (int i = 0; i < 3; ++i) {
      float v = la[i] + mid * ld[i];
      float offset;
      if (v > box.half[i]) offset = la[i] - box.half[i];
      else if (v < -box.half[i]) offset = la[i] + box.half[i];
      else continue;
      qa += ld[i] * ld[i];
      qb += 2.f * offset * ld[i];
    }
    // The parabola's lowest point, held inside the piece; a piece without curvature goes by its
    // slope. With half size 1 and a segment from x = -3 to x = 1 through the centre, the first
    // piece has qa = 16 and qb = -16, giving t = 0.5, where it meets the face.
    float t = qa > 1e-12f ? std::clamp(-qb / (2.f * qa), t0, t1) : (qb > 0 ? t0 : t1);
    for (float cand : {t, t1}) {
      float d = distSqAt(cand);
      // Strictly less, so among equal distances the earliest position on the segment is kept.
      if (d < best) {
        best = d;
        tOut = cand;
      }
    }
  }
  return best;
}

Aabb BoundsOf(const Shape& shape) {
  if (auto* s = std::get_if<SphereShape>(&shape)) return {s->center - Vec3(s->radius), s->center + Vec3(s->radius)};
  if (auto* c = std::get_if<CapsuleShape>(&shape))
    return {glm::min(c->a, c->b) - Vec3(c->radius), glm::max(c->a, c->b) + Vec3(c->radius)};
  const auto& b = std::get<BoxShape>(shape);
  // Each rotated half edge adds its absolute reach along every world axis. A box of half size 1
  // turned 45 degrees about z reaches about 1.414 in x and y.
  Vec3 e = glm::abs(b.axes[0]) * b.half.x + glm::abs(b.axes[1]) * b.half.y + glm::abs(b.axes[2]) * b.half.z;
  return {b.center - e, b.center + e};
}

// The order of cases leaves each mixed pair to one routine; swapping the arguments is harmless
// because overlap is symmetric.
bool Overlap(const Shape& a, const Shape& b) {
  if (auto* s = std::get_if<SphereShape>(&a)) return SphereOverlap(*s, b);
  if (auto* c = std::get_if<CapsuleShape>(&a)) return CapsuleOverlap(*c, b);
  const auto& box = std::get<BoxShape>(a);
  if (auto* ob = std::get_if<BoxShape>(&b)) return BoxBox(box, *ob);
  if (auto* s = std::get_if<SphereShape>(&b)) return SphereOverlap(*s, a);
  return CapsuleOverlap(std::get<CapsuleShape>(b), a);
}

// The normal points from the other shape towards the capsule, and depth is the push along it that
// parts them. When this returns false, out has not been written.
bool CapsuleContact(const CapsuleShape& cap, const Shape& other, ShapeContact& out) {
  Vec3 axis = cap.b - cap.a;
  auto fromPoints = [&](Vec3 onCapsule, Vec3 onOther, float reach) {
    Vec3 d = onCapsule - onOther;
    float len2 = glm::dot(d, d);
    // Strict and without the touch tolerance, so shapes that Overlap reports as just touching may
    // give no contact here.
    if (len2 >= reach * reach) return false;
    float len = std::sqrt(len2);
    out.normal = len > 1e-6f ? d / len : AnyNormalTo(axis);
    out.depth = reach - len;
    out.point = onOther;
    return true;
  };
  if (auto* s = std::get_if<SphereShape>(&other)) {
    float t = ClosestOnSegment(s->center, cap.a, cap.b);
    if (!fromPoints(cap.a + t * axis, s->center, cap.radius + s->radius)) return false;
    // Replaces the sphere's centre, stored by fromPoints, with a point on its surface; this needs
    // the normal that call computed. With radii 0.5 and 1 and cores 1.2 apart, depth is 0.3.
    out.point = s->center + out.normal * s->radius;
    return true;
  }
  if (auto* c = std::get_if<CapsuleShape>(&other)) {
    float s, t;
    SegmentSegmentDistSq(cap.a, cap.b, c->a, c->b, s, t);
    if (!fromPoints(cap.a + s * axis, c->a + t * (c->b - c->a), cap.radius + c->radius)) return false;
    out.point = c->a + t * (c->b - c->a) + out.normal * c->radius;
    return true;
  }
  const auto& box = std::get<BoxShape>(other);
  float t;
  float distSq = SegmentBoxDistSq(box, cap.a, cap.b, t);
  if (distSq >= cap.radius * cap.radius) return false;
  // Below this the core is within about 1e-5 of the box, too close for the difference of the two
  // points to give a reliable direction.
  if (distSq > 1e-10f) {
    Vec3 p = cap.a + t * axis;
    return fromPoints(p, ClosestOnBox(box, p), cap.radius);
  }
  // The core line reaches into the box: leave through the face that needs the shortest push.
  float best = kInfinity;
  for (int i = 0; i < 3; ++i)
    for (float sign : {1.f, -1.f}) {
      Vec3 dir = sign * box.axes[i];
      float pa = glm::dot(cap.a - box.center, dir), pb = glm::dot(cap.b - box.center, dir);
      float lowest = std::min(pa, pb);
      // The end furthest behind the face must clear it by the radius. With half size 1, lowest 0.8
      // and radius 0.5, the push is 0.7.
      float depth = box.half[i] - lowest + cap.radius;
      if (depth < best) {
        best = depth;
        out.normal = dir;
        out.point = (pa <= pb ? cap.a : cap.b) + dir * (box.half[i] - lowest);
      }
    }
  out.depth = best;
  return true;
}

// A start strictly inside the shape returns false, while one on the surface counts as outside. The
// hit is written only on the way to returning true.
bool Raycast(const Shape& shape, Vec3 o, Vec3 d, float maxDistance, ShapeRayHit& hit) {
  if (auto* s = std::get_if<SphereShape>(&shape)) {
    Vec3 m = o - s->center;
    if (glm::dot(m, m) < s->radius * s->radius) return false;
    float t;
    if (!RaySphere(s->center, s->radius, o, d, t) || t > maxDistance) return false;
    hit.distance = t;
    hit.point = o + t * d;
    Vec3 n = hit.point - s->center;
    float len = glm::length(n);
    hit.normal = len > 1e-6f ? n / len : -d;
    return true;
  }
  if (auto* c = std::get_if<CapsuleShape>(&shape)) {
    Vec3 axis = c->b - c->a;
    float tc = ClosestOnSegment(o, c->a, c->b);
    Vec3 offset = o - (c->a + tc * axis);
    if (glm::dot(offset, offset) < c->radius * c->radius) return false;
    float best = kInfinity;
    Vec3 normal(0.f);
    // A capsule is the union of two end spheres and a cylinder side, so each part offers a
    // candidate and the smallest distance is kept.
    for (Vec3 end : {c->a, c->b}) {
      float t;
      if (RaySphere(end, c->radius, o, d, t) && t < best) {
        best = t;
        normal = o + t * d - end;
      }
    }
    float len = glm::length(axis);
    if (len > 1e-6f) {
      Vec3 u = axis / len;
      Vec3 m = o - c->a;
      float md = glm::dot(m, u), dd = glm::dot(d, u);
      // Removing the parts along the axis turns the side into a flat ray-against-circle problem.
      Vec3 mp = m - md * u, dp = d - dd * u;
      float qa = glm::dot(dp, dp), qb = glm::dot(mp, dp), qc = glm::dot(mp, mp) - c->radius * c->radius;
      float disc = qb * qb - qa * qc;
      if (qa > 1e-12f && disc >= 0) {
        float t = std::max(0.f, (-qb - std::sqrt(disc)) / qa);
        float along = md + t * dd;
        // The quadratic describes an endless cylinder; positions past either end of the core
        // belong to the end spheres.
        if (along >= 0 && along <= len && t < best) {
          best = t;
          normal = mp + t * dp;
        }
      }
    }
    if (best > maxDistance) return false;
    hit.distance = best;
    hit.point = o + best * d;
    float nl = glm::length(normal);
    hit.normal = nl > 1e-6f ? normal / nl : -d;
    return true;
  }
  const auto& box = std::get<BoxShape>(shape);
  // Narrows the range of distances in which the ray is between both faces on every axis; starting
  // tmax at maxDistance applies the range limit too.
  float tmin = 0.f, tmax = maxDistance;
  int entryAxis = -1;
  float entrySign = 0;
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    float lo = glm::dot(o - box.center, box.axes[i]);
    float ld = glm::dot(d, box.axes[i]);
    if (lo <= -box.half[i] || lo >= box.half[i]) inside = false;
    if (std::abs(ld) < 1e-12f) {
      // A ray parallel to this pair of faces stays at its starting offset, so starting outside
      // them rules out a hit.
      if (lo < -box.half[i] || lo > box.half[i]) return false;
      continue;
    }
    float t1 = (-box.half[i] - lo) / ld, t2 = (box.half[i] - lo) / ld;
    float sign = -1.f;  // entering through the -axis face
    if (t1 > t2) {
      std::swap(t1, t2);
      sign = 1.f;
    }
    // The last slab entered decides the face hit. The equality case lets a start exactly on a
    // face, where t1 is 0, still record that face. From -5 with half size 1 and ld = 1, t1 is 4
    // and the normal is the negative axis.
    if (t1 > tmin || (t1 == tmin && entryAxis < 0)) {
      tmin = t1;
      entryAxis = i;
      entrySign = sign;
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  // No entry axis is recorded when the ray starts on a face and leaves or slides along it, so that
  // is not a hit.
  if (inside || entryAxis < 0) return false;
  hit.distance = tmin;
  hit.point = o + tmin * d;
  hit.normal = entrySign * box.axes[entryAxis];
  return true;
}

}  // namespace sk
