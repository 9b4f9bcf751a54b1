/*
 * Holds requested poses until the physics world applies them. AddBody and RemoveBody set and clear
 * world_, which decides whether requests are taken.
 */
#include "engine/physics/physics_body.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_world.h"

#include <cmath>

namespace sk {

SK_REGISTER_COMPONENT(PhysicsBody)

PhysicsBody::~PhysicsBody() {
  // Covers a body freed without OnDisable; true avoids a walk through the object's children.
  if (world_) world_->RemoveBody(*this, true);
}

bool PhysicsBody::Accepting(const char* what) const {
  if (world_) return true;
  Log::Warning("PhysicsBody on '{}' is not enabled on an active object; {} ignored", GetObject().Path(), what);
  return false;
}

void PhysicsBody::MoveTo(Vec3 position) {
  if (!Accepting("MoveTo")) return;
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
    Log::Error("PhysicsBody on '{}': MoveTo needs a finite position, got ({}, {}, {})", GetObject().Path(), position.x,
               position.y, position.z);
    return;
  }
  pendingPosition_ = position;
}

void PhysicsBody::MoveRotation(Quat rotation) {
  if (!Accepting("MoveRotation")) return;
  // One length check catches zero, infinite and NaN rotations, and the same length then normalizes
  // the request.
  float len = glm::length(rotation);
  if (!std::isfinite(len) || len < 1e-6f) {
    Log::Error("PhysicsBody on '{}': MoveRotation needs a non-zero finite rotation", GetObject().Path());
    return;
  }
  pendingRotation_ = rotation / len;
}

void PhysicsBody::ApplyPendingMove() {
  Transform& t = GetTransform();
  if (pendingPosition_) t.SetPosition(*pendingPosition_);
  if (pendingRotation_) t.SetRotation(*pendingRotation_);
  // Clearing both makes a request land once; without it the body would be pulled back at each
  // step.
  pendingPosition_.reset();
  pendingRotation_.reset();
}

void PhysicsBody::OnEnable() { PhysicsWorld::Current().AddBody(*this); }

void PhysicsBody::OnDisable() {
  // An old request must not move the body when it is enabled again.
  pendingPosition_.reset();
  pendingRotation_.reset();
  if (world_) world_->RemoveBody(*this);
}

void PhysicsBody::OnDestroy() {
  if (world_) world_->RemoveBody(*this);
}

}  // namespace sk
