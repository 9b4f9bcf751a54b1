// Placement of a scene object: local position, rotation and scale relative to the parent, and the world
// values derived from the chain of parents. The hierarchy itself (parent, ordered children) lives on the
// scene object; Transform offers it in placement terms, including re-parenting that keeps the world pose.
// Every placement write and re-parenting of an object in a scene is noted, once until taken, in the change log
// of the engine in use when one exists, so a system can revisit only what moved. The world values (matrix,
// its inverse, rotation, scale) are kept once worked out and worked out again only after a write or a new
// parent above; a reflection visit counts as a write, so values written through its fields must land before
// the next read.
#pragma once

#include "engine/core/component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace sk {

enum class Space { Self, World };

class Engine;
class Transform;

// The transforms of one engine whose local position, rotation, scale or parent changed since the last take.
// A system that keeps world poses (the physics world) owns one and takes it each step instead of reading every
// pose; transforms are noted only while a log exists for the engine in use. One log per engine: a second one
// for the same engine is refused with an error line and stays empty. A transform is listed once until taken;
// removed ones are dropped at the take.
class TransformChangeLog {
 public:
  explicit TransformChangeLog(Engine& engine);
  ~TransformChangeLog();
  TransformChangeLog(const TransformChangeLog&) = delete;
  TransformChangeLog& operator=(const TransformChangeLog&) = delete;

  // The changed transforms that have no changed ancestor: each is the top of a subtree whose world poses may
  // all have moved. Clears the log.
  void TakeChangedRoots(std::vector<Transform*>& out);
  size_t PendingCount() const { return pending_.size(); }
  bool IsActive() const { return active_; }

 private:
  friend class Transform;
  static TransformChangeLog* ForCurrentEngine();

  Engine* engine_;
  bool active_ = false;
  std::vector<ObjectHandle> pending_;
  std::vector<Transform*> live_;  // scratch of a take
};

class Transform final : public Component {
  SK_COMPONENT(Transform)
 public:
  glm::vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(glm::vec3 p) {
    if (p == localPosition_) return;  // game code often writes the pose it already has
    localPosition_ = p;
    NoteChange();
  }
  glm::quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(glm::quat q);
  glm::vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(glm::vec3 s) {
    if (s == localScale_) return;
    localScale_ = s;
    NoteChange();
  }
  glm::vec3 LocalEulerAngles() const;
  void SetLocalEulerAngles(glm::vec3 degrees);

  glm::vec3 Position() const;
  void SetPosition(glm::vec3 world);
  glm::quat Rotation() const;
  void SetRotation(glm::quat world);
  glm::vec3 EulerAngles() const;
  void SetEulerAngles(glm::vec3 degrees);
  // World scale, exact without rotation in the chain, approximate (per axis) with it.
  glm::vec3 LossyScale() const;

  glm::mat4 LocalToWorld() const;
  glm::mat4 WorldToLocal() const;
  glm::vec3 TransformPoint(glm::vec3 local) const;
  glm::vec3 InverseTransformPoint(glm::vec3 world) const;
  glm::vec3 TransformDirection(glm::vec3 local) const;  // rotation only
  glm::vec3 InverseTransformDirection(glm::vec3 world) const;
  glm::vec3 TransformVector(glm::vec3 local) const;  // rotation and scale

  glm::vec3 Forward() const;  // +z of the object in the world
  glm::vec3 Right() const;    // +x
  glm::vec3 Up() const;       // +y
  void SetForward(glm::vec3 forward);

  void Translate(glm::vec3 delta, Space space = Space::Self);
  void Rotate(glm::vec3 eulerDegrees, Space space = Space::Self);
  void LookAt(glm::vec3 worldTarget, glm::vec3 worldUp = {0, 1, 0});

  // Hierarchy, through the owning object.
  Transform* Parent() const;
  // With worldPositionStays the world pose is kept and the local values change; without, the local values
  // are kept. A parent inside this object's own subtree is refused with an error line.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  size_t ChildCount() const;
  Transform* GetChild(size_t index) const;
  size_t SiblingIndex() const;
  void SetSiblingIndex(size_t index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // A child by path of names below this one, "Arm/Hand"; null when any step is missing.
  Transform* Find(std::string_view path) const;
  Transform* Root() const;
  bool IsChildOf(const Transform* ancestor) const;  // true for itself too

  // Reflection hands out the fields themselves, so a visit counts as a change.
  void Reflect(FieldVisitor& v) override;

 private:
  friend class TransformChangeLog;
  friend class Engine;
  friend class SceneObject;
  void NoteChange() {
    MarkWorldStale();
    if (!changeNoted_) QueueChange();
  }
  // The kept world values of this transform and all below it are out of date. A transform whose values are
  // all out of date has none kept below it either (each is worked out from its parent's), so the walk stops
  // there.
  void MarkWorldStale() {
    if (kept_) MarkSubtreeStale();
  }
  void MarkSubtreeStale();
  void QueueChange();
  void SetLocalRotationExact(glm::quat q);  // already normalised

  bool changeNoted_ = false;  // listed in a change log, not yet taken
  enum : uint8_t { kWorld = 1, kInverse = 2, kRotation = 4, kScale = 8 };
  mutable uint8_t kept_ = 0;  // which of the world values below are up to date
  mutable glm::mat4 world_{1.f};
  mutable glm::mat4 worldInverse_{1.f};
  mutable glm::quat worldRotation_{1.f, 0.f, 0.f, 0.f};
  mutable glm::vec3 lossyScale_{1.f};
  glm::vec3 localPosition_{0.f};
  glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
  glm::vec3 localScale_{1.f};
};

}  // namespace sk

SK_ENUM(sk::Space, Self, World)
