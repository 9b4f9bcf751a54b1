/*
 * Turns a shape's kind and dimensions into a mesh, built when first asked for and shared by
 * identical shapes. The setters only store fields; Mesh compares them with those of its last build
 * and, when they differ, goes to PrimitiveMesh, which searches a process-wide cache before Build
 * generates anything. The cache holds weak pointers, so a mesh lives only while someone else owns
 * it. Custom meshes bypass all of this.
 */
#include "engine/render/mesh_shape.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace sk {
namespace {

MeshData Build(MeshKind kind, Vec3 size, float radius, int segments) {
  const Vec3 s = glm::max(size, Vec3(0.0f));
  switch (kind) {
    case MeshKind::Box: return MeshData::Box(s);
    case MeshKind::Plane: {
      // Cells of at most 20 m: a single quad a kilometre long loses depth precision where it is clipped, and
      // a shade disc 2 cm above it disappears into it.
      auto cells = [](float metres) { return std::clamp(static_cast<int>(std::ceil(metres / 20.0f)), 1, 128); };
      // 50 m gives 3 cells and a zero width still gives 1; beyond 2560 m the limit of 128 lets
      // cells grow past 20 m.
      return MeshData::Plane(s.x, s.z, cells(s.x), cells(s.z));
    }
    case MeshKind::RoundedBox: return MeshData::RoundedBox(s, radius, std::max(1, segments / 6));
    case MeshKind::Sphere: {
      MeshData m = MeshData::Sphere(0.5f, segments);
      m.Scale(s);
      return m;
    }
    case MeshKind::Cylinder: {
      MeshData m = MeshData::Cylinder(0.5f, 1.0f, segments);
      m.Scale(s);
      return m;
    }
    case MeshKind::Cone: {
      MeshData m = MeshData::Cone(0.5f, 1.0f, segments);
      m.Scale(s);
      return m;
    }
    case MeshKind::Capsule: {
      // Round ends stay round: the capsule is built at its true radius and only stretched across in z.
      const float r = s.x * 0.5f;
      MeshData m = MeshData::Capsule(r, s.y, segments);
      // Size (1, 2, 0.5) gives radius 0.5 and a z factor of 0.5; the test avoids dividing by zero.
      if (s.x > 0) m.Scale({1.0f, 1.0f, s.z / s.x});
      return m;
    }
    case MeshKind::Torus: {
      // A quarter of the width is where the hole closes: for size.x = 2 the tube stops at 0.5,
      // with the ring radius also 0.5.
      const float tube = std::clamp(radius, 0.0f, s.x * 0.25f);
      MeshData m = MeshData::Torus(s.x * 0.5f - tube, tube, segments, std::max(3, segments / 2));
      if (s.x > 0) m.Scale({1.0f, 1.0f, s.z / s.x});
      return m;
    }
    case MeshKind::Custom: break;
  }
  return {};
}

}  // namespace

std::shared_ptr<const MeshData> PrimitiveMesh(MeshKind kind, Vec3 size, float radius, int segments) {
  // Clamped before the key is made, so requests for 0 and 3 segments share an entry.
  segments = std::clamp(segments, 3, 128);
  using Key = std::tuple<int, float, float, float, float, int>;
  static std::mutex mutex;
  static std::map<Key, std::weak_ptr<const MeshData>> cache;
  const Key key{static_cast<int>(kind), size.x, size.y, size.z, radius, segments};
  // Held during the build too, so two threads wanting the same shape do not both make it.
  std::lock_guard lock(mutex);
  if (auto it = cache.find(key); it != cache.end())
    if (auto alive = it->second.lock()) return alive;
  auto made = std::make_shared<const MeshData>(Build(kind, size, radius, segments));
  // Also replaces an entry whose mesh has expired.
  cache[key] = made;
  return made;
}

void MeshShape::SetPrimitive(MeshKind kind, Vec3 size, float radius) {
  kind_ = kind;
  size_ = size;
  radius_ = radius;
}

void MeshShape::SetMesh(std::shared_ptr<const MeshData> mesh) {
  custom_ = std::move(mesh);
  kind_ = MeshKind::Custom;
}

// Returns a reference to a member or to a static empty mesh; a caller that must outlast a change
// of shape should copy the pointer.
const std::shared_ptr<const MeshData>& MeshShape::Mesh() const {
  if (kind_ == MeshKind::Custom) {
    if (!custom_) {
      static const std::shared_ptr<const MeshData> empty = std::make_shared<const MeshData>();
      return empty;
    }
    return custom_;
  }
  // Comparing values catches fields written through Reflect, which bypasses the setters.
  if (!mesh_ || builtKind_ != kind_ || builtSize_ != size_ || builtRadius_ != radius_ || builtSegments_ != segments_) {
    mesh_ = PrimitiveMesh(kind_, size_, radius_, segments_);
    builtKind_ = kind_;
    builtSize_ = size_;
    builtRadius_ = radius_;
    builtSegments_ = segments_;
  }
  return mesh_;
}

Mat4 MeshShape::LocalMatrix() const {
  // Points are rotated first and then moved, so the offset itself is not turned.
  Mat4 m = glm::translate(Mat4(1.0f), offset_);
  if (rotation_ != Vec3(0.0f)) m *= glm::toMat4(Euler(rotation_));
  return m;
}

void MeshShape::Reflect(FieldVisitor& v) {
  v.Field("kind", kind_);
  v.Field("size", size_);
  v.Field("radius", radius_);
  v.Field("segments", segments_);
  v.Field("offset", offset_);
  v.Field("rotation", rotation_);
  v.Field("shadow", shadow_);
}

SK_REGISTER_COMPONENT(MeshShape)

}  // namespace sk
