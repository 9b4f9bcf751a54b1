/*
 * Turns a collider's local fields and its object's matrix into a world-space shape, and tells the
 * physics world when that shape may have changed. Enabling checks the fields and then joins the
 * world; setters refuse bad values and refresh at once, while a reflection visit queues a re-read
 * for the next sync. Disabling, destroying and freeing all end in Remove. Each ShapeFor builds on
 * FrameOf and SafeSize, so it copes with flattened objects and with fields that were written
 * unchecked.
 */
#include "engine/physics/collider.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

namespace sk {

SK_REGISTER_COMPONENT(BoxCollider)
SK_REGISTER_COMPONENT(SphereCollider)
SK_REGISTER_COMPONENT(CapsuleCollider)

namespace detail {

float SafeSize(float v) { return std::isfinite(v) ? std::abs(v) : 0.f; }

// Keeps the first usable column's direction, makes the second perpendicular to it and gets the
// third from a cross product, so shear in a parent chain still ends in an orthonormal frame.
WorldFrame FrameOf(const Mat4& m) {
  WorldFrame f;
  f.origin = Vec3(m[3]);
  Vec3 c[3] = {Vec3(m[0]), Vec3(m[1]), Vec3(m[2])};
  bool ok[3];
  for (int i = 0; i < 3; ++i) {
    // A column's length has no sign, so mirroring does not show in the scale; it ends up in the
    // axes.
    f.scale[i] = glm::length(c[i]);
    if (!std::isfinite(f.scale[i])) f.scale[i] = 0.f;
    ok[i] = f.scale[i] > 1e-12f;
  }
  int first = -1;
  for (int i = 0; i < 3 && first < 0; ++i)
    if (ok[i]) first = i;
  if (first < 0) {
    f.axes[0] = {1, 0, 0};
    f.axes[1] = {0, 1, 0};
    f.axes[2] = {0, 0, 1};
    return f;
  }
  f.axes[first] = c[first] / f.scale[first];
  int second = -1;
  for (int k = 1; k < 3 && second < 0; ++k) {
    int i = (first + k) % 3;
    if (!ok[i]) continue;
    // Removes the part along the first axis: (1, 1, 0) against (1, 0, 0) leaves (0, 1, 0).
    Vec3 v = c[i] - glm::dot(c[i], f.axes[first]) * f.axes[first];
    float len = glm::length(v);
    // The limit is relative to the column's own length, so small objects keep their axes while a
    // column nearly parallel to the first is passed over.
    if (len > 1e-6f * f.scale[i]) {
      f.axes[i] = v / len;
      second = i;
    }
  }
  if (second < 0) {
    // Only one usable axis: any two perpendicular directions complete the frame.
    second = (first + 1) % 3;
    Vec3 u = f.axes[first];
    // The helper must not be near parallel to u, or the cross product would shrink towards zero
    // and could not be normalized.
    Vec3 helper = std::abs(u.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    f.axes[second] = glm::normalize(glm::cross(u, helper));
  }
  // The three indices add up to 3, so first 0 and second 2 leave 1.
  int third = 3 - first - second;
  f.axes[third] = glm::cross(f.axes[first], f.axes[second]);
  // The cross product can point against the matrix column, through mirroring or just the index
  // order, as x cross z is -y. Turning it keeps the frame facing the way the object does.
  if (ok[third] && glm::dot(f.axes[third], c[third]) < 0) f.axes[third] = -f.axes[third];
  return f;
}

CapsuleShape MakeCapsule(Vec3 center, Vec3 axis, float radius, float height) {
  // A height below the diameter gives a half segment of zero, and so a sphere: radius 0.5 with
  // height 0.8 does, while height 2 gives 0.5.
  float half = std::max(0.f, 0.5f * height - radius);
  return {center - axis * half, center + axis * half, radius};
}

}  // namespace detail

// ---- Collider ----

Collider::~Collider() {
  // Engine teardown frees objects without callbacks; the world must not keep a pointer to this one.
  if (world_) world_->Remove(*this);
}

void Collider::SetCenter(Vec3 center) {
  _center = center;
  ShapeChanged();
}

Shape Collider::WorldShape() const { return ShapeFor(GetTransform().LocalToWorld()); }

Behaviour* Collider::AttachedBody() const {
  return world_ ? world_->BodyOf(*this) : PhysicsWorld::FindBody(*this);
}

void Collider::OnEnable() {
  // Has to come before Add, which builds the shape from these fields straight away.
  CheckFields();
  PhysicsWorld::Current().Add(*this);
}

void Collider::OnDisable() {
  if (world_) world_->Remove(*this);
}

void Collider::OnDestroy() {
  // Does nothing after OnDisable, because Remove has cleared world_ by then.
  if (world_) world_->Remove(*this);
}

void Collider::Reflect(FieldVisitor& v) {
  // A visit hands out the fields themselves and may write them; the world re-reads them before it uses them.
  if (world_) world_->RefreshAtSync(*this);
  v.Field("_center", _center);
  v.Field("_isTrigger", _isTrigger);
}

void Collider::ShapeChanged() {
  if (world_) world_->Refresh(*this);
}

bool Collider::CheckSize(const char* field, float value) const {
  if (std::isfinite(value) && value >= 0) return true;
  Log::Error("{} on '{}': {} must be a non-negative number, got {}", Type().name, GetObject().Path(), field, value);
  return false;
}

// ---- shapes ----

void BoxCollider::SetSize(Vec3 size) {
  // All parts are checked before the assignment, so one bad part leaves the whole old size in
  // place.
  if (!CheckSize("_size.x", size.x) || !CheckSize("_size.y", size.y) || !CheckSize("_size.z", size.z)) return;
  _size = size;
  ShapeChanged();
}

void BoxCollider::CheckFields() {
  for (int i = 0; i < 3; ++i)
    if (!CheckSize("_size", _size[i])) _size[i] = detail::SafeSize(_size[i]);
}

Shape BoxCollider::ShapeFor(const Mat4& m) const {
  detail::WorldFrame f = detail::FrameOf(m);
  BoxShape box;
  box.center = Vec3(m * Vec4(_center, 1.f));
  for (int i = 0; i < 3; ++i) {
    box.axes[i] = f.axes[i];
    // The size is a full edge and the shape wants half: size 2 at scale 3 gives 3.
    box.half[i] = 0.5f * detail::SafeSize(_size[i]) * f.scale[i];
  }
  return box;
}

void BoxCollider::Reflect(FieldVisitor& v) {
  Collider::Reflect(v);
  v.Field("_size", _size);
}

void SphereCollider::SetRadius(float radius) {
  if (!CheckSize("_radius", radius)) return;
  _radius = radius;
  ShapeChanged();
}

void SphereCollider::CheckFields() {
  // Unlike the setter, which keeps the old value, this has no earlier good value to keep and so
  // repairs the one it finds.
  if (!CheckSize("_radius", _radius)) _radius = detail::SafeSize(_radius);
}

Shape SphereCollider::ShapeFor(const Mat4& m) const {
  detail::WorldFrame f = detail::FrameOf(m);
  float scale = std::max({f.scale.x, f.scale.y, f.scale.z});
  return SphereShape{Vec3(m * Vec4(_center, 1.f)), detail::SafeSize(_radius) * scale};
}

void SphereCollider::Reflect(FieldVisitor& v) {
  Collider::Reflect(v);
  v.Field("_radius", _radius);
}

void CapsuleCollider::SetRadius(float radius) {
  if (!CheckSize("_radius", radius)) return;
  _radius = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  if (!CheckSize("_height", height)) return;
  _height = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  if (axis < 0 || axis > 2) {
    Log::Error("CapsuleCollider on '{}': _direction must be 0 (x), 1 (y) or 2 (z), got {}; kept as it was",
               GetObject().Path(), axis);
    return;
  }
  _direction = axis;
  ShapeChanged();
}

void CapsuleCollider::CheckFields() {
  if (!CheckSize("_radius", _radius)) _radius = detail::SafeSize(_radius);
  if (!CheckSize("_height", _height)) _height = detail::SafeSize(_height);
  if (_direction < 0 || _direction > 2) {
    Log::Error("CapsuleCollider on '{}': _direction must be 0 (x), 1 (y) or 2 (z), got {}; using 1", GetObject().Path(),
               _direction);
    _direction = 1;
  }
}

Shape CapsuleCollider::ShapeFor(const Mat4& m) const {
  detail::WorldFrame f = detail::FrameOf(m);
  // Reflection can write the field after CheckFields has run, so an out-of-range direction falls
  // back to y here rather than index past the axes.
  int k = _direction >= 0 && _direction <= 2 ? _direction : 1;
  // The two axes across the capsule: for direction 2 these are 0 and 1.
  float radial = std::max(f.scale[(k + 1) % 3], f.scale[(k + 2) % 3]);
  return detail::MakeCapsule(Vec3(m * Vec4(_center, 1.f)), f.axes[k], detail::SafeSize(_radius) * radial,
                             detail::SafeSize(_height) * f.scale[k]);
}

void CapsuleCollider::Reflect(FieldVisitor& v) {
  Collider::Reflect(v);
  v.Field("_radius", _radius);
  v.Field("_height", _height);
  v.Field("_direction", _direction);
}

}  // namespace sk
