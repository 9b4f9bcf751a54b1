// The generated primitives: each fills the size asked for, its normals are unit length and point out, its
// triangles face the way their normals say, and its texture coordinates stay within the image.
#include "engine/core/scene_object.h"
#include "engine/render/mesh_data.h"
#include "engine/render/mesh_shape.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace sk {
namespace {

struct PrimitiveCase {
  std::string name;
  std::function<MeshData()> make;
  glm::vec3 size;  // the box it must fill
  bool closed;     // a solid whose normals point away from its middle
};

std::vector<PrimitiveCase> Cases() {
  return {
      {"box", [] { return MeshData::Box({2, 1, 0.5f}); }, {2, 1, 0.5f}, true},
      {"plane", [] { return MeshData::Plane(4, 6, 3, 2); }, {4, 0, 6}, false},
      {"sphere", [] { return MeshData::Sphere(0.5f, 12); }, {1, 1, 1}, true},
      {"cylinder", [] { return MeshData::Cylinder(0.25f, 2, 10); }, {0.5f, 2, 0.5f}, true},
      {"cone", [] { return MeshData::Cone(1, 3, 10); }, {2, 3, 2}, true},
      {"capsule", [] { return MeshData::Capsule(0.3f, 1.8f, 12); }, {0.6f, 1.8f, 0.6f}, true},
      {"torus", [] { return MeshData::Torus(1, 0.25f, 16, 8); }, {2.5f, 0.5f, 2.5f}, false},
      {"rounded box", [] { return MeshData::RoundedBox({1, 2, 3}, 0.2f, 3); }, {1, 2, 3}, true},
      {"rounded box, radius too big", [] { return MeshData::RoundedBox({1, 1, 1}, 5, 2); }, {1, 1, 1}, true},
  };
}

TEST(MeshData, PrimitivesFillTheirSizeFaceOutAndMapInsideTheImage) {
  for (const PrimitiveCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const MeshData m = c.make();
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (std::uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
    const MeshBounds b = m.Bounds();
    for (int axis = 0; axis < 3; ++axis) {
      // Round shapes are polygons: their flats sit a little inside the circle.
      EXPECT_NEAR(b.max[axis] - b.min[axis], c.size[axis], c.size[axis] * 0.05f + 1e-4f) << "axis " << axis;
      EXPECT_NEAR(b.Center()[axis], 0.0f, 0.05f) << "axis " << axis;
    }
    for (const MeshVertex& v : m.vertices) {
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
      EXPECT_GE(v.uv.x, -1e-5f);
      EXPECT_LE(v.uv.x, 1 + 1e-5f);
      EXPECT_GE(v.uv.y, -1e-5f);
      EXPECT_LE(v.uv.y, 1 + 1e-5f);
      if (c.closed) { EXPECT_GE(glm::dot(v.normal, v.position), -1e-4f) << "an inward normal"; }
    }
    int against = 0;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
      const MeshVertex& a = m.vertices[m.indices[i]];
      const MeshVertex& p = m.vertices[m.indices[i + 1]];
      const MeshVertex& q = m.vertices[m.indices[i + 2]];
      const glm::vec3 face = glm::cross(p.position - a.position, q.position - a.position);
      if (glm::length(face) < 1e-7f) continue;  // the collapsed half of a quad at a pole
      if (glm::dot(face, a.normal + p.normal + q.normal) < 0) ++against;
    }
    EXPECT_EQ(against, 0) << "triangles wound against their normals";
  }
}

TEST(MeshData, ScaleKeepsNormalsPerpendicularToTheStretchedSurface) {
  MeshData m = MeshData::Sphere(1, 16);
  m.Scale({2, 1, 1});
  // On an ellipsoid x^2/4 + y^2 + z^2 = 1 the normal is along (x/4, y, z).
  for (const MeshVertex& v : m.vertices) {
    const glm::vec3 expected = glm::normalize(glm::vec3(v.position.x / 4, v.position.y, v.position.z));
    EXPECT_GT(glm::dot(v.normal, expected), 0.999f);
  }
}

TEST(MeshData, ComputedNormalsOfABuiltMeshFollowItsWinding) {
  MeshData m;
  const auto a = m.Add({0, 0, 0}, {}, {0, 0});
  const auto b = m.Add({1, 0, 0}, {}, {1, 0});
  const auto c = m.Add({0, 0, 1}, {}, {0, 1});
  m.Triangle(a, c, b);
  m.ComputeNormals();
  for (const MeshVertex& v : m.vertices) EXPECT_GT(v.normal.y, 0.999f);
}

TEST(MeshShape, IdenticalPrimitivesShareOneMeshAndAChangedFieldRebuildsIt) {
  MeshShape* shapes[2];
  auto owner = SceneObject::CreateDetached("a");
  auto other = SceneObject::CreateDetached("b");
  shapes[0] = owner->AddComponent<MeshShape>();
  shapes[1] = other->AddComponent<MeshShape>();
  for (MeshShape* s : shapes) s->SetPrimitive(MeshKind::Capsule, {0.4f, 1.8f, 0.4f});
  EXPECT_EQ(shapes[0]->Mesh(), shapes[1]->Mesh());
  const auto before = shapes[0]->Mesh();
  shapes[1]->SetPrimitive(MeshKind::Capsule, {0.4f, 1.6f, 0.4f});
  EXPECT_NE(shapes[1]->Mesh(), before);
  EXPECT_NEAR(shapes[1]->Mesh()->Bounds().max.y, 0.8f, 1e-4f);

  auto custom = std::make_shared<MeshData>(MeshData::Box({1, 1, 1}));
  shapes[0]->SetMesh(custom);
  EXPECT_EQ(shapes[0]->Kind(), MeshKind::Custom);
  EXPECT_EQ(shapes[0]->Mesh().get(), custom.get());
}

}  // namespace
}  // namespace sk
