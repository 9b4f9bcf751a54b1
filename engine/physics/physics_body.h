// A kinematic body: it moves only when told to. MoveTo and MoveRotation ask for a pose; the move lands inside
// the next physics step, after the behaviours' OnPhysicsStep calls and before contacts are computed, so that
// step's contacts see the body where it went. Colliders on the body's object and below it move with it and
// count as belonging to a body for contact pairs.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <optional>

namespace sk {

class PhysicsWorld;

class PhysicsBody final : public Behaviour {
  SK_COMPONENT(PhysicsBody)
 public:
  ~PhysicsBody() override;

  // World position and rotation for the next physics step; the last request before the step wins. A body
  // that is not enabled on an active object ignores requests (with a warning).
  void MoveTo(Vec3 position);
  void MoveRotation(Quat rotation);
  bool HasPendingMove() const { return pendingPosition_.has_value() || pendingRotation_.has_value(); }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  void ApplyPendingMove();
  bool Accepting(const char* what) const;

  std::optional<Vec3> pendingPosition_;
  std::optional<Quat> pendingRotation_;
  PhysicsWorld* world_ = nullptr;
};

}  // namespace sk
