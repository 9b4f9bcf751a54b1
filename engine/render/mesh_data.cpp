/*
 * Generates primitive meshes as indexed triangles, wound counter-clockwise seen from outside, with
 * normals and texture coordinates. Sphere, Cylinder, Cone, Capsule and Torus describe a profile
 * and let Revolve sweep it around y, with Disc closing flat ends; Box, Plane and RoundedBox lay
 * out their own grids. All of them append through Add and Quad or Triangle, so parts can share one
 * mesh provided their indices start from the vertices already there. Vertices are repeated
 * wherever normals or texture coordinates must differ, as at seams and cap rims. Scale,
 * ComputeNormals and Bounds then work on whatever the two vectors hold.
 */
#include "engine/render/mesh_data.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace sk {
namespace {

constexpr float kPi = glm::pi<float>();

// The lower limit also keeps the callers' divisions by the step count away from zero: a sphere
// asked for with 0 segments gets 3.
int Steps(int segments, int lowest) { return std::clamp(segments, lowest, 256); }

// A surface of revolution around y from a profile of (radius, y, normal radius, normal y) points.
struct ProfilePoint {
  // The normal need not be unit length, as Revolve normalizes it, but it must not be zero. `v`
  // goes unchanged into the texture coordinate.
  float r, y, nr, ny, v;
};

// Emits segments + 1 columns of one vertex per profile point. The last column repeats the first
// position with u = 1, so the texture does not run backwards across the seam. Where a row has
// radius 0, one triangle of each quad collapses to no area.
void Revolve(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
  const std::uint32_t base = static_cast<std::uint32_t>(m.vertices.size());
  const int rows = static_cast<int>(profile.size());
  for (int i = 0; i <= segments; ++i) {
    const float u = static_cast<float>(i) / segments;
    const float a = u * 2.0f * kPi;
    const float s = std::sin(a), c = std::cos(a);
    for (const ProfilePoint& p : profile) {
      // cos(-pi/2) is a hair below zero: a pole must not turn its ring inside out.
      const float r = std::max(p.r, 0.0f);
      m.Add({r * s, p.y, r * c}, glm::normalize(glm::vec3(p.nr * s, p.ny, p.nr * c)), {u, p.v});
    }
  }
  for (int i = 0; i < segments; ++i)
    for (int j = 0; j + 1 < rows; ++j) {
      // Vertices are stored column by column. With base 0 and 3 rows, i = 1 and j = 0 give a = 3
      // and b = 6, hence the quad 3, 6, 7, 4.
      const std::uint32_t a = base + i * rows + j, b = base + (i + 1) * rows + j;
      // Profile rows run bottom to top; going round is +angle (from +z towards +x).
      m.Quad(a, b, b + 1, a + 1);
    }
}

// Has its own rim vertices, because sharing the side's would blend the two normals and round off
// the edge. The texture coordinates are a circle inscribed in the unit square.
void Disc(MeshData& m, float radius, float y, bool up, int segments) {
  const glm::vec3 n(0, up ? 1.0f : -1.0f, 0);
  const std::uint32_t centre = m.Add({0, y, 0}, n, {0.5f, 0.5f});
  for (int i = 0; i <= segments; ++i) {
    const float a = static_cast<float>(i) / segments * 2.0f * kPi;
    m.Add({radius * std::sin(a), y, radius * std::cos(a)}, n, {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
  }
  for (int i = 0; i < segments; ++i) {
    const std::uint32_t a = centre + 1 + i, b = a + 1;
    // Angles run from +z towards +x, which is counter-clockwise seen from above; the underside
    // needs the reverse order.
    if (up) m.Triangle(centre, a, b);
    else m.Triangle(centre, b, a);
  }
}

}  // namespace

std::uint32_t MeshData::Add(glm::vec3 position, glm::vec3 normal, glm::vec2 uv) {
  vertices.push_back({position, normal, uv});
  return static_cast<std::uint32_t>(vertices.size() - 1);
}

void MeshData::Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  indices.insert(indices.end(), {a, b, c});
}

void MeshData::Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  Triangle(a, b, c);
  Triangle(a, c, d);
}

void MeshData::Scale(glm::vec3 factor) {
  // A zero factor gets the inverse 0 instead of a division by zero. For a factor of (2, 1, 1), the
  // normal (0.707, 0.707, 0) becomes (0.354, 0.707, 0), then (0.447, 0.894, 0) at unit length.
  const glm::vec3 inverse(factor.x != 0 ? 1.0f / factor.x : 0.0f, factor.y != 0 ? 1.0f / factor.y : 0.0f,
                          factor.z != 0 ? 1.0f / factor.z : 0.0f);
  for (MeshVertex& v : vertices) {
    v.position *= factor;
    const glm::vec3 n = v.normal * inverse;
    const float length = glm::length(n);
    // A normal that vanished entirely keeps its old value.
    if (length > 1e-12f) v.normal = n / length;
  }
}

// Vertices shared between triangles come out smooth; repeated ones keep a hard edge. Each index
// must refer to an existing vertex.
void MeshData::ComputeNormals() {
  for (MeshVertex& v : vertices) v.normal = glm::vec3(0.0f);
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    MeshVertex& a = vertices[indices[i]];
    MeshVertex& b = vertices[indices[i + 1]];
    MeshVertex& c = vertices[indices[i + 2]];
    // Left unnormalized on purpose: its length is twice the triangle's area, so large triangles
    // weigh more in the average.
    const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    a.normal += n;
    b.normal += n;
    c.normal += n;
  }
  for (MeshVertex& v : vertices) {
    const float length = glm::length(v.normal);
    // Vertices without a usable sum, such as those in no triangle, get +y rather than a division
    // by zero.
    v.normal = length > 1e-12f ? v.normal / length : glm::vec3(0, 1, 0);
  }
}

MeshBounds MeshData::Bounds() const {
  if (vertices.empty()) return {};
  // Starting from a real vertex rather than from zero keeps the origin out of the box of an
  // off-centre mesh.
  MeshBounds b{vertices.front().position, vertices.front().position};
  for (const MeshVertex& v : vertices) {
    b.min = glm::min(b.min, v.position);
    b.max = glm::max(b.max, v.position);
  }
  return b;
}

MeshData MeshData::Box(glm::vec3 size) {
  MeshData m;
  const glm::vec3 h = size * 0.5f;
  // Each face: its normal and two axes spanning it, chosen so that u x v = n (counter-clockwise from outside).
  const struct { glm::vec3 n, u, v; } faces[] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  for (const auto& f : faces) {
    // Works on a cube from -1 to 1 and then scales by the half size. For size (2, 4, 6), the first
    // corner of the +x face is (1, -1, 1) * (1, 2, 3) = (1, -2, 3).
    auto corner = [&](float su, float sv) { return (f.n + f.u * su + f.v * sv) * h; };
    const std::uint32_t a = m.Add(corner(-1, -1), f.n, {0, 1});
    const std::uint32_t b = m.Add(corner(1, -1), f.n, {1, 1});
    const std::uint32_t c = m.Add(corner(1, 1), f.n, {1, 0});
    const std::uint32_t d = m.Add(corner(-1, 1), f.n, {0, 0});
    m.Quad(a, b, c, d);
  }
  return m;
}

MeshData MeshData::Plane(float width, float depth, int divisionsX, int divisionsZ) {
  MeshData m;
  const int nx = Steps(divisionsX, 1), nz = Steps(divisionsZ, 1);
  for (int j = 0; j <= nz; ++j)
    for (int i = 0; i <= nx; ++i) {
      const float u = static_cast<float>(i) / nx, v = static_cast<float>(j) / nz;
      m.Add({(u - 0.5f) * width, 0, (v - 0.5f) * depth}, {0, 1, 0}, {u, 1.0f - v});
    }
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i) {
      // x cross z points down, so the corners go a, d, c, b to face +y. With nx = 2 the first cell
      // is 0, 3, 4, 1.
      const std::uint32_t a = j * (nx + 1) + i, b = a + 1, c = a + (nx + 1) + 1, d = a + (nx + 1);
      m.Quad(a, d, c, b);
    }
  return m;
}

MeshData MeshData::Sphere(float radius, int segments) {
  MeshData m;
  // Half as many rings as steps around gives equal angles both ways: 16 segments make 8 rings,
  // 22.5 degrees each.
  const int around = Steps(segments, 3), rings = std::max(2, around / 2);
  std::vector<ProfilePoint> profile;
  for (int j = 0; j <= rings; ++j) {
    const float t = static_cast<float>(j) / rings;  // 0 at the bottom pole
    const float a = -0.5f * kPi + t * kPi;
    profile.push_back({radius * std::cos(a), radius * std::sin(a), std::cos(a), std::sin(a), 1.0f - t});
  }
  Revolve(m, profile, around);
  return m;
}

MeshData MeshData::Cylinder(float radius, float height, int segments) {
  MeshData m;
  const int around = Steps(segments, 3);
  const float h = height * 0.5f;
  Revolve(m, {{radius, -h, 1, 0, 1}, {radius, h, 1, 0, 0}}, around);
  Disc(m, radius, h, true, around);
  Disc(m, radius, -h, false, around);
  return m;
}

MeshData MeshData::Cone(float radius, float height, int segments) {
  MeshData m;
  const int around = Steps(segments, 3);
  const float h = height * 0.5f;
  // The side's normal leans up by the slope; the apex row repeats it so each face keeps its own.
  const glm::vec2 n = glm::normalize(glm::vec2(height, radius));
  // Radius 3 and height 4 give the normal (0.8, 0.6), perpendicular to the side's direction (-3,
  // 4).
  Revolve(m, {{radius, -h, n.x, n.y, 1}, {0, h, n.x, n.y, 0}}, around);
  Disc(m, radius, -h, false, around);
  return m;
}

MeshData MeshData::Capsule(float radius, float height, int segments) {
  MeshData m;
  const int around = Steps(segments, 4);
  const int cap = std::max(2, around / 4);
  // The height includes both caps, so the radius is limited to half of it. Radius 0.5 with height
  // 0.8 becomes 0.4 with no straight part, a sphere; with height 3 the straight part runs from -1
  // to 1.
  radius = std::max(0.0f, std::min(radius, height * 0.5f));
  const float half = std::max(0.0f, height * 0.5f - radius);
  std::vector<ProfilePoint> profile;
  // Taken from the real height rather than the row number, so the texture is not squeezed into the
  // closely spaced cap rows.
  auto v = [&](float y) { return height > 0 ? 0.5f - y / height : 0.0f; };
  for (int j = 0; j <= cap; ++j) {
    const float a = -0.5f * kPi + 0.5f * kPi * j / cap;
    const float y = -half + radius * std::sin(a);
    profile.push_back({radius * std::cos(a), y, std::cos(a), std::sin(a), v(y)});
  }
  // Starts with a second horizontal row; the strip between it and the last row of the lower cap is
  // the straight side.
  for (int j = 0; j <= cap; ++j) {
    const float a = 0.5f * kPi * j / cap;
    const float y = half + radius * std::sin(a);
    profile.push_back({radius * std::cos(a), y, std::cos(a), std::sin(a), v(y)});
  }
  Revolve(m, profile, around);
  return m;
}

MeshData MeshData::Torus(float ringRadius, float tubeRadius, int segments, int tubeSegments) {
  MeshData m;
  const int sides = Steps(tubeSegments, 3);
  std::vector<ProfilePoint> profile;
  for (int j = 0; j <= sides; ++j) {
    const float a = -kPi + 2.0f * kPi * j / sides;  // from the outer rim, over the top, through the hole and back
    // For ring 2 and tube 0.5 the radius goes 2.5, 2, 1.5, 2 and back to 2.5. The last point
    // repeats the first so that v can end at 1.
    profile.push_back({ringRadius - tubeRadius * std::cos(a), -tubeRadius * std::sin(a), -std::cos(a),
                       -std::sin(a), static_cast<float>(j) / sides});
  }
  Revolve(m, profile, Steps(segments, 3));
  return m;
}

// Lays a flat grid over each face of the full box, then pulls each point onto the rounded surface
// around a smaller inner box.
MeshData MeshData::RoundedBox(glm::vec3 size, float cornerRadius, int cornerSegments) {
  MeshData m;
  const glm::vec3 h = glm::max(size * 0.5f, glm::vec3(0.0f));
  // A larger radius would turn the inner box inside out. Size (4, 2, 2) with radius 5 gives r = 1
  // and inner (1, 0, 0).
  const float r = std::clamp(cornerRadius, 0.0f, std::min({h.x, h.y, h.z}));
  const glm::vec3 inner = h - r;
  const int steps = Steps(cornerSegments, 1);
  // Coordinates along one axis: the rounded start, the flat middle, the rounded end.
  auto axis = [&](float innerHalf) {
    // With r = 1 and one step, innerHalf = 1 gives -2, -1, 1, 2 and innerHalf = 0 gives -1, 0, 1.
    std::vector<float> c;
    for (int k = 0; k <= steps; ++k) c.push_back(-innerHalf - r * std::cos(0.5f * kPi * k / steps));
    // With no flat middle the two halves meet at 0: one coordinate there, not a strip of zero width.
    for (int k = innerHalf > 1e-6f ? 0 : 1; k <= steps; ++k) c.push_back(innerHalf + r * std::sin(0.5f * kPi * k / steps));
    return c;
  };
  const struct { int nAxis; float sign; int uAxis, vAxis; } faces[] = {
      {0, 1, 2, 1}, {0, -1, 2, 1}, {1, 1, 0, 2}, {1, -1, 0, 2}, {2, 1, 0, 1}, {2, -1, 0, 1},
  };
  for (const auto& f : faces) {
    const std::vector<float> us = axis(inner[f.uAxis]), vs = axis(inner[f.vAxis]);
    const int nu = static_cast<int>(us.size()), nv = static_cast<int>(vs.size());
    const std::uint32_t base = static_cast<std::uint32_t>(m.vertices.size());
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nu; ++i) {
        glm::vec3 p(0.0f);
        p[f.nAxis] = f.sign * h[f.nAxis];
        p[f.uAxis] = us[i];
        p[f.vAxis] = vs[j];
        // The nearest point of the inner box. With h = (2, 1, 1) and inner (1, 0, 0), p = (2, 1,
        // 0) has core (1, 0, 0) and moves to (1.707, 0.707, 0). The +x and +y faces both start
        // from this p, so their edges meet.
        const glm::vec3 core = glm::clamp(p, -inner, inner);
        const glm::vec3 d = p - core;
        const float length = glm::length(d);
        glm::vec3 n(0.0f);
        n[f.nAxis] = f.sign;
        // With radius 0 there is no direction to take, and the face normal set above stays.
        if (length > 1e-6f) n = d / length;
        m.Add(r > 0 ? core + n * r : p, n,
              {static_cast<float>(i) / (nu - 1), 1.0f - static_cast<float>(j) / (nv - 1)});
      }
    // u x v points along +n for some faces and -n for others: wind each face so it faces out.
    glm::vec3 uDir(0.0f), vDir(0.0f), nDir(0.0f);
    uDir[f.uAxis] = 1;
    vDir[f.vAxis] = 1;
    nDir[f.nAxis] = f.sign;
    const bool outward = glm::dot(glm::cross(uDir, vDir), nDir) > 0;
    for (int j = 0; j + 1 < nv; ++j)
      for (int i = 0; i + 1 < nu; ++i) {
        const std::uint32_t a = base + j * nu + i, b = a + 1, c = a + nu + 1, d = a + nu;
        if (outward) m.Quad(a, b, c, d);
        else m.Quad(a, d, c, b);
      }
  }
  return m;
}

}  // namespace sk
