// The shape an object is drawn with: a generated primitive sized by its fields, or a mesh built by code.
// The object's Renderer gives the materials; an object needs both to be drawn. Identical primitives share one
// mesh, so a crowd of the same shape and material is drawn instanced. `offset` and `rotation` place the shape
// within its object, so one object can carry a shape that is not centred on it.
//
// Sizes: a box, sphere, cylinder, cone and capsule fill `size` (x and z across, y up); a plane lies flat,
// size.x by size.z; a torus rings the y axis, size.x across, with a tube of `radius`; a rounded box is `size`
// with corners of `radius`.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/mesh_data.h"

#include <memory>

namespace sk {

enum class MeshKind { Box, Sphere, Capsule, Cylinder, Cone, Torus, Plane, RoundedBox, Custom };

class MeshShape final : public Component {
  SK_COMPONENT(MeshShape)
 public:
  MeshKind Kind() const { return kind_; }
  Vec3 Size() const { return size_; }
  float Radius() const { return radius_; }
  int Segments() const { return segments_; }
  Vec3 Offset() const { return offset_; }
  Vec3 Rotation() const { return rotation_; }
  // A soft round shadow on the ground under the object.
  bool CastsShadow() const { return shadow_; }

  void SetPrimitive(MeshKind kind, Vec3 size, float radius = 0.1f);
  void SetOffset(Vec3 offset) { offset_ = offset; }
  void SetRotation(Vec3 eulerDegrees) { rotation_ = eulerDegrees; }
  void SetCastsShadow(bool on) { shadow_ = on; }
  // A mesh built by code; the kind becomes Custom. It is not a field: a copy made by Instantiate or a file
  // has the kind but no mesh, and draws nothing until code gives it one.
  void SetMesh(std::shared_ptr<const MeshData> mesh);

  // The mesh to draw, built on first use (primitives come from a cache shared by identical shapes).
  const std::shared_ptr<const MeshData>& Mesh() const;
  // Shape within the object: offset, then rotation.
  Mat4 LocalMatrix() const;

  void Reflect(FieldVisitor& v) override;

 private:
  MeshKind kind_ = MeshKind::Box;
  Vec3 size_{1.0f};
  float radius_ = 0.1f;
  int segments_ = 16;
  Vec3 offset_{0.0f};
  Vec3 rotation_{0.0f};
  bool shadow_ = false;
  // The built mesh and the fields it was built from; a field changed by data or code rebuilds it.
  mutable std::shared_ptr<const MeshData> mesh_;
  mutable MeshKind builtKind_ = MeshKind::Custom;
  mutable Vec3 builtSize_{0.0f};
  mutable float builtRadius_ = 0.0f;
  mutable int builtSegments_ = 0;
  std::shared_ptr<const MeshData> custom_;
};

// The shared primitive for these dimensions (segments clamped); the same arguments give the same mesh.
std::shared_ptr<const MeshData> PrimitiveMesh(MeshKind kind, Vec3 size, float radius, int segments);

}  // namespace sk

SK_ENUM(sk::MeshKind, Box, Sphere, Capsule, Cylinder, Cone, Torus, Plane, RoundedBox, Custom)
