// The character-movement controller: an upright capsule moved by displacements. Move slides it along
// non-trigger colliders, climbs steps up to the step offset and reports what stopped it; IsGrounded says
// whether the last Move was stopped from below by a surface no steeper than the slope limit. The capsule is
// also a collider for triggers, and the mover counts as a body for contact pairs.
#pragma once

#include "engine/physics/collider.h"

#include <cstdint>

namespace sk {

enum class CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr bool HasFlag(CollisionFlags set, CollisionFlags flag) { return (set & flag) == flag; }

class CharacterMover final : public Collider {
  SK_COMPONENT(CharacterMover)
 public:
  ~CharacterMover() override;

  // Moves by `displacement` (world space) now, and returns what the capsule touched on the way: Below for a
  // walkable surface under it, Above for something over it, Sides for the rest (walls, steep slopes).
  CollisionFlags Move(Vec3 displacement);
  bool IsGrounded() const { return grounded_; }
  CollisionFlags Flags() const { return flags_; }
  // Distance actually moved by the last Move over that frame's time.
  Vec3 Velocity() const { return velocity_; }

  float Radius() const { return _radius; }
  void SetRadius(float radius);
  float Height() const { return _height; }  // full height, caps included
  void SetHeight(float height);
  float StepOffset() const { return _stepOffset; }
  void SetStepOffset(float height);
  float SlopeLimit() const { return _slopeLimit; }  // degrees from level, 0 to 90
  void SetSlopeLimit(float degrees);
  // A thin shell kept free around the capsule; contacts inside it count as touching.
  float SkinWidth() const { return _skinWidth; }
  void SetSkinWidth(float width);

  Shape ShapeFor(const Mat4& localToWorld) const override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Reflect(FieldVisitor& v) override;

 protected:
  void CheckFields() override;

 private:
  struct Geometry {  // the capsule at a world position of the object
    Vec3 centerOffset;
    float radius, height, skin, cosSlope, maxStep;
  };
  struct Outcome {
    Vec3 position;
    CollisionFlags flags;
  };
  Geometry Measure() const;
  CapsuleShape CapsuleAt(const Geometry& g, Vec3 position) const;
  Outcome Slide(const Geometry& g, Vec3 from, Vec3 displacement);
  void Resolve(const Geometry& g, Vec3& position, Vec3& remaining, CollisionFlags& flags);
  // How far to lift the capsule to stand on the edge it touches, when that edge tops a step no higher than
  // the step offset above where this Move began; false when it is no such step.
  bool StepLift(const Geometry& g, const CapsuleShape& capsule, const ShapeContact& contact, const Shape& other,
                float& lift) const;

  float _radius = 0.5f;
  float _height = 2.f;
  float _stepOffset = 0.3f;
  float _slopeLimit = 45.f;
  float _skinWidth = 0.02f;

  float stepTopLimit_ = 0.f;  // during a Move: the highest step top it may climb onto
  bool grounded_ = false;
  CollisionFlags flags_ = CollisionFlags::None;
  Vec3 velocity_{0.f};
};

}  // namespace sk
