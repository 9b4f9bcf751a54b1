// Colliders: the volumes the physics world tests for contacts. A collider follows its object's world transform
// (position, rotation and scale) and takes part only while it is enabled on an active object: it joins the
// world in OnEnable and leaves it in OnDisable or OnDestroy, dropping its contact pairs without exit calls.
// Changes made through the setters take effect at once; transform changes (of the object or of any parent)
// and fields written through reflection while in the world are read at the next physics step or query.
#pragma once

#include "engine/core/component.h"
#include "engine/physics/shapes.h"

#include <cstdint>

namespace sk {

class PhysicsWorld;

class Collider : public Behaviour {
 public:
  ~Collider() override;

  Vec3 Center() const { return _center; }  // in the object's local space
  void SetCenter(Vec3 center);
  // A trigger reports contacts and never blocks a character mover.
  bool IsTrigger() const { return _isTrigger; }
  void SetIsTrigger(bool isTrigger) {
    _isTrigger = isTrigger;
    ShapeChanged();
  }

  // The shape in world space for the object's transform now.
  Shape WorldShape() const;
  // The shape for a given object-to-world matrix; scale is read per axis from the matrix.
  virtual Shape ShapeFor(const Mat4& localToWorld) const = 0;
  // The body this collider moves with: an enabled PhysicsBody or CharacterMover on its object or, failing
  // that, on the nearest parent that has one. Null for a static collider.
  Behaviour* AttachedBody() const;
  bool IsInWorld() const { return world_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Reflect(FieldVisitor& v) override;

 protected:
  // Setters call this so that the world sees the new size before the next step.
  void ShapeChanged();
  PhysicsWorld* World() const { return world_; }
  // Logs and returns false for a negative or non-finite size field.
  bool CheckSize(const char* field, float value) const;
  // Repairs fields that data loaded out of range, with an error line for each, before joining the world.
  virtual void CheckFields() {}

  Vec3 _center{0.f};
  bool _isTrigger = false;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  uint32_t slot_ = 0;
};

// An oriented box: `_size` is the full edge length along each local axis.
class BoxCollider final : public Collider {
  SK_COMPONENT(BoxCollider)
 public:
  Vec3 Size() const { return _size; }
  void SetSize(Vec3 size);
  Shape ShapeFor(const Mat4& localToWorld) const override;
  void Reflect(FieldVisitor& v) override;

 protected:
  void CheckFields() override;

 private:
  Vec3 _size{1.f};
};

// A sphere; its world radius scales with the largest axis scale of the object.
class SphereCollider final : public Collider {
  SK_COMPONENT(SphereCollider)
 public:
  float Radius() const { return _radius; }
  void SetRadius(float radius);
  Shape ShapeFor(const Mat4& localToWorld) const override;
  void Reflect(FieldVisitor& v) override;

 protected:
  void CheckFields() override;

 private:
  float _radius = 0.5f;
};

// A capsule along local axis `_direction` (0 x, 1 y, 2 z); `_height` is its full length, caps included, and
// never counts as less than the diameter. The radius scales with the larger of the two other axis scales.
class CapsuleCollider final : public Collider {
  SK_COMPONENT(CapsuleCollider)
 public:
  float Radius() const { return _radius; }
  void SetRadius(float radius);
  float Height() const { return _height; }
  void SetHeight(float height);
  int Direction() const { return _direction; }
  void SetDirection(int axis);
  Shape ShapeFor(const Mat4& localToWorld) const override;
  void Reflect(FieldVisitor& v) override;

 protected:
  void CheckFields() override;

 private:
  float _radius = 0.5f;
  float _height = 2.f;
  int _direction = 1;
};

namespace detail {
// The orthonormal frame and per-axis scale of an object-to-world matrix; axes of zero scale are rebuilt from
// the others so that a flattened object still has a valid frame.
struct WorldFrame {
  Vec3 origin;
  Vec3 axes[3];
  Vec3 scale;
};
WorldFrame FrameOf(const Mat4& m);
// A capsule of full height `height` and radius `radius` around `center`, along the unit `axis`.
CapsuleShape MakeCapsule(Vec3 center, Vec3 axis, float radius, float height);
// Non-finite sizes count as zero; negative ones by their magnitude.
float SafeSize(float v);
}  // namespace detail

}  // namespace sk
