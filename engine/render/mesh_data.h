// A triangle mesh in memory: positions, normals and texture coordinates per vertex, three indices per
// triangle. The generated primitives are centred on the origin and sized by their arguments; code may also
// build a mesh vertex by vertex. Meshes are plain data: the renderer uploads each once and shares it.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace sk {

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
};

struct MeshBounds {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
  glm::vec3 Center() const { return (min + max) * 0.5f; }
  glm::vec3 Extents() const { return (max - min) * 0.5f; }
};

class MeshData {
 public:
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;

  // Appends a vertex and gives its index.
  std::uint32_t Add(glm::vec3 position, glm::vec3 normal, glm::vec2 uv);
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
  // Two triangles a-b-c and a-c-d, counter-clockwise seen from the front.
  void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
  // Scales positions and corrects normals (they scale by the inverse), so an ellipsoid stays lit right.
  void Scale(glm::vec3 factor);
  // Face normals averaged per vertex from the triangles, for meshes built without them.
  void ComputeNormals();
  MeshBounds Bounds() const;
  std::size_t TriangleCount() const { return indices.size() / 3; }

  // The primitives; `segments` is the number of steps around (clamped to a sensible range).
  static MeshData Box(glm::vec3 size);
  static MeshData Plane(float width, float depth, int divisionsX = 1, int divisionsZ = 1);  // y = 0, facing +y
  static MeshData Sphere(float radius, int segments = 16);
  static MeshData Cylinder(float radius, float height, int segments = 16);
  static MeshData Cone(float radius, float height, int segments = 16);  // apex up
  static MeshData Capsule(float radius, float height, int segments = 16);  // height end to end
  static MeshData Torus(float ringRadius, float tubeRadius, int segments = 24, int tubeSegments = 12);  // around y
  static MeshData RoundedBox(glm::vec3 size, float cornerRadius, int cornerSegments = 3);
};

}  // namespace sk
