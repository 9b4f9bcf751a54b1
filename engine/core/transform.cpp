/*
 * Works out world placement lazily from local values and tells one change log per engine what was
 * written. A write clears the kept world values down the subtree and, on the first write since the
 * last take, queues the transform's handle; a later read rebuilds what it needs by recursing up
 * through the parents. The log's owner then takes the topmost changed transforms, which lowers
 * their flags so that they can be queued again. The flag on the transform and its entry in the log
 * must change together, or writes would be lost or listed twice.
 */
#include "engine/core/transform.h"

#include "engine/core/engine.h"
#include "engine/core/engine_internal.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace sk {

// ---- change log ----

namespace {
// Holds plain pointers without owning them: an accepted log adds itself when built and removes
// itself when destroyed.
struct LogRegistry {
  std::vector<TransformChangeLog*> logs;
  // The last answer for the engine in use: writes come in bursts on one engine, and the lookup is on the path
  // of every first write of a transform per step. Cleared whenever a log comes or goes.
  Engine* cachedEngine = nullptr;
  TransformChangeLog* cachedLog = nullptr;
  bool cacheValid = false;
};
LogRegistry& Registry() {
  static LogRegistry r;
  return r;
}
}  // namespace

TransformChangeLog::TransformChangeLog(Engine& engine) : engine_(&engine) {
  LogRegistry& r = Registry();
  for (TransformChangeLog* other : r.logs)
    if (other->engine_ == engine_ && other->active_) {
      Log::Error("a second transform change log for one engine was refused; it stays empty");
      return;
    }
  active_ = true;
  r.logs.push_back(this);
  r.cacheValid = false;
}

TransformChangeLog::~TransformChangeLog() {
  // A refused log was never registered and has nothing pending, so there is nothing to undo.
  if (!active_) return;
  // Transforms still listed must be free to be noted again by a later log.
  for (ObjectHandle h : pending_)
    if (auto* t = static_cast<Transform*>(HandleTable::Resolve(h))) t->changeNoted_ = false;
  LogRegistry& r = Registry();
  std::erase(r.logs, this);
  r.cacheValid = false;
}

TransformChangeLog* TransformChangeLog::ForCurrentEngine() {
  LogRegistry& r = Registry();
  Engine* e = Engine::CurrentOrNull();
  // A null answer is kept too, which is why validity has its own flag: without a log, repeated
  // writes still skip the search.
  if (r.cacheValid && r.cachedEngine == e) return r.cachedLog;
  TransformChangeLog* found = nullptr;
  for (TransformChangeLog* l : r.logs)
    if (l->engine_ == e) found = l;
  r.cachedEngine = e;
  r.cachedLog = found;
  r.cacheValid = true;
  return found;
}

void TransformChangeLog::TakeChangedRoots(std::vector<Transform*>& out) {
  out.clear();
  live_.clear();
  // Handles are resolved only now, since an object may have been destroyed after its write; those
  // resolve to null and drop out.
  for (ObjectHandle h : pending_)
    if (auto* t = static_cast<Transform*>(HandleTable::Resolve(h))) live_.push_back(t);
  pending_.clear();
  // A changed ancestor's subtree holds this one already; the flags are still up while this runs.
  for (Transform* t : live_) {
    // With A above B above C, and A and C noted, the walk from C passes the unnoted B and reaches
    // A, so only A is handed out.
    bool covered = false;
    for (const SceneObject* o = t->GetObject().Parent(); o && !covered; o = o->Parent())
      covered = o->GetTransform().changeNoted_;
    if (!covered) out.push_back(t);
  }
  // Lowered in a pass of its own: if A's flag fell inside the loop above, a C handled later would
  // no longer see it and would be handed out as well.
  for (Transform* t : live_) t->changeNoted_ = false;
}

void Transform::QueueChange() {
  if (!GetObject().scene_) return;  // a detached tree: whatever joins a world is read whole when it joins
  TransformChangeLog* log = TransformChangeLog::ForCurrentEngine();
  // The flag stays down here, so a write made once a log exists is still queued.
  if (!log) return;
  changeNoted_ = true;
  log->pending_.push_back(Handle());
}

void Transform::SetLocalRotation(glm::quat q) {
  float len = glm::length(q);
  // A quaternion of almost no length has no direction to keep and dividing by it would give huge
  // or invalid values, so it becomes the identity.
  SetLocalRotationExact(len > 1e-12f ? q / len : glm::quat(1, 0, 0, 0));
}

void Transform::SetLocalRotationExact(glm::quat q) {
  if (q == localRotation_) return;
  localRotation_ = q;
  NoteChange();
}

glm::vec3 Transform::LocalEulerAngles() const { return sk::EulerAngles(localRotation_); }
void Transform::SetLocalEulerAngles(glm::vec3 d) {
  SetLocalRotationExact(sk::Euler(d));
}

void Transform::MarkSubtreeStale() {
  // Cleared before going down; each child then checks its own bits, so branches that keep nothing
  // are skipped.
  kept_ = 0;
  for (const auto& child : GetObject().Children()) child->GetTransform().MarkWorldStale();
}

glm::mat4 Transform::LocalToWorld() const {
  if (kept_ & kWorld) return world_;
  // Scale applies first, then rotation, then translation: with position (1,0,0), scale 2 and no
  // rotation, the local point (1,0,0) lands at (3,0,0) in the parent.
  glm::mat4 local = glm::translate(glm::mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(glm::mat4(1.f), localScale_);
  if (Transform* p = Parent()) world_ = p->LocalToWorld() * local;
  else world_ = local;
  kept_ |= kWorld;
  return world_;
}

glm::mat4 Transform::WorldToLocal() const {
  if (kept_ & kInverse) return worldInverse_;
  // Going through LocalToWorld also sets the matrix bit here and in the parents, so a kept inverse
  // never stands above a chain that looks stale to MarkWorldStale.
  worldInverse_ = glm::inverse(LocalToWorld());
  kept_ |= kInverse;
  return worldInverse_;
}

glm::vec3 Transform::Position() const {
  // The local position is a point in the parent's space, so the parent's matrix is enough and this
  // transform's own need not be rebuilt.
  if (Transform* p = Parent()) return p->TransformPoint(localPosition_);
  return localPosition_;
}

void Transform::SetPosition(glm::vec3 world) {
  if (Transform* p = Parent()) {
    SetLocalPosition(p->InverseTransformPoint(world));
  } else {
    SetLocalPosition(world);
  }
}

// A root keeps its values too: a kept value below it means one kept here, which is what lets a write stop
// its walk at the first transform that keeps nothing.
glm::quat Transform::Rotation() const {
  if (kept_ & kRotation) return worldRotation_;
  // Normalised at each level so that rounding errors do not build up down a deep chain.
  if (Transform* p = Parent()) worldRotation_ = glm::normalize(p->Rotation() * localRotation_);
  else worldRotation_ = localRotation_;
  kept_ |= kRotation;
  return worldRotation_;
}

void Transform::SetRotation(glm::quat world) {
  world = glm::normalize(world);
  if (Transform* p = Parent()) {
    // Solves parent * local = world for local, hence the inverse of the parent on the left.
    SetLocalRotationExact(glm::normalize(glm::inverse(p->Rotation()) * world));
  } else {
    SetLocalRotationExact(world);
  }
}

glm::vec3 Transform::EulerAngles() const { return sk::EulerAngles(Rotation()); }
void Transform::SetEulerAngles(glm::vec3 d) { SetRotation(Euler(d)); }

glm::vec3 Transform::LossyScale() const {
  if (kept_ & kScale) return lossyScale_;
  // A plain product per axis: a parent scale of 2 and a local scale of 3 give 6, whatever
  // rotations lie between.
  if (Transform* p = Parent()) lossyScale_ = p->LossyScale() * localScale_;
  else lossyScale_ = localScale_;
  kept_ |= kScale;
  return lossyScale_;
}

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
  // The fourth component of 1 lets the translation apply; TransformVector passes 0 to leave it
  // out.
  return glm::vec3(LocalToWorld() * glm::vec4(local, 1.f));
}
glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
  return glm::vec3(WorldToLocal() * glm::vec4(world, 1.f));
}
glm::vec3 Transform::TransformDirection(glm::vec3 local) const { return Rotation() * local; }
glm::vec3 Transform::InverseTransformDirection(glm::vec3 world) const { return glm::inverse(Rotation()) * world; }
glm::vec3 Transform::TransformVector(glm::vec3 local) const {
  return glm::vec3(LocalToWorld() * glm::vec4(local, 0.f));
}

glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }
void Transform::SetForward(glm::vec3 f) { SetRotation(LookRotation(f, {0, 1, 0})); }

void Transform::Translate(glm::vec3 d, Space space) {
  // Turned by the rotation only, so a scaled object still moves by the length given.
  if (space == Space::Self) d = TransformDirection(d);
  SetPosition(Position() + d);
}

void Transform::Rotate(glm::vec3 e, Space space) {
  glm::quat q = Euler(e);
  if (space == Space::Self) {
    // Multiplying on the right turns about the object's own axes; the world case below multiplies
    // on the left to turn about the world's.
    SetLocalRotationExact(glm::normalize(localRotation_ * q));
  } else {
    SetRotation(q * Rotation());
  }
}

void Transform::LookAt(glm::vec3 target, glm::vec3 up) {
  glm::vec3 d = target - Position();
  // This is a squared length, so targets nearer than about 1e-6 units give no usable direction and
  // the rotation is left alone.
  if (glm::dot(d, d) < 1e-12f) return;
  SetRotation(LookRotation(d, up));
}

Transform* Transform::Parent() const {
  SceneObject* p = GetObject().Parent();
  return p ? &p->GetTransform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  SceneObject& self = GetObject();
  // IsChildOf is true for the transform itself, so making it its own parent is refused here too.
  if (parent && parent->IsChildOf(this)) {
    Log::Error("object '{}' cannot become a child of '{}', which lies below it", self.Path(),
               parent->GetObject().Path());
    return;
  }
  if (parent == Parent()) return;
  // Read before the move, while the old parent chain still defines the world pose.
  glm::vec3 pos = Position();
  glm::quat rot = Rotation();
  glm::vec3 scale = LossyScale();
  SceneObject* newParent = parent ? &parent->GetObject() : nullptr;
  size_t index = newParent ? newParent->Children().size() : SIZE_MAX;
  if (self.GetScene() || (newParent && newParent->GetScene())) {
    detail::EngineInternal::Reparent(Engine::Current(), self, newParent, index);
  } else {
    // Both detached: a plain move of ownership between parents; nothing is alive to be told.
    SceneObject* old = self.Parent();
    if (!old || !newParent) {
      Log::Error("object '{}' is detached without a parent; build trees with AddChild", self.Path());
      return;
    }
    auto& v = old->children_;
    for (auto it = v.begin(); it != v.end(); ++it)
      if (it->get() == &self) {
        // Ownership leaves the slot before the erase, which then destroys only an empty pointer.
        // The loop must end after this, as the erase invalidates its iterator.
        auto owned = std::move(*it);
        v.erase(it);
        newParent->AddChild(std::move(owned));
        break;
      }
  }
  // If the object did not end up under the requested parent, its local values must stay as they
  // were.
  if (self.Parent() != newParent) return;
  NoteChange();  // the world pose follows the new parent unless the local values below make up for it
  if (worldPositionStays) {
    SetPosition(pos);
    SetRotation(rot);
    glm::vec3 ps = parent ? parent->LossyScale() : glm::vec3(1.f);
    auto safe = [](float s) { return std::abs(s) < 1e-12f ? 1.f : s; };
    // Divides the parent's scale out: a world scale of 6 under a parent scale of 2 becomes 3
    // locally. A parent axis near zero counts as 1 to avoid dividing by zero. The change was noted
    // above, so only the kept world values need clearing after this direct write.
    localScale_ = scale / glm::vec3(safe(ps.x), safe(ps.y), safe(ps.z));
    MarkWorldStale();
  }
}

size_t Transform::ChildCount() const { return GetObject().Children().size(); }

Transform* Transform::GetChild(size_t index) const {
  auto& c = GetObject().Children();
  return index < c.size() ? &c[index]->GetTransform() : nullptr;
}

size_t Transform::SiblingIndex() const {
  const SceneObject& self = GetObject();
  // Objects without a parent are ordered among the scene's roots; a detached one has no list and
  // reports 0.
  const auto* list = self.Parent() ? &self.Parent()->Children() : (self.GetScene() ? &self.GetScene()->Roots() : nullptr);
  if (!list) return 0;
  for (size_t i = 0; i < list->size(); ++i)
    if ((*list)[i].get() == &self) return i;
  return 0;
}

void Transform::SetSiblingIndex(size_t index) {
  SceneObject& self = GetObject();
  std::vector<std::unique_ptr<SceneObject>>* list =
      self.Parent() ? &self.Parent()->children_ : (self.GetScene() ? &self.GetScene()->roots_ : nullptr);
  if (!list) return;
  size_t from = SiblingIndex();
  auto owned = std::move((*list)[from]);
  list->erase(list->begin() + from);
  // The index counts positions after the removal: moving A to 2 in A, B, C, D leaves B, C, D and
  // inserts before D, giving B, C, A, D. Larger values, such as SIZE_MAX, are cut to the end. No
  // change is noted, as sibling order does not affect world poses.
  index = std::min(index, list->size());
  list->insert(list->begin() + index, std::move(owned));
}

void Transform::SetAsLastSibling() { SetSiblingIndex(SIZE_MAX); }

Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty() && t) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Empty steps are skipped, so "/Arm//Hand" finds the same as "Arm/Hand".
    if (name.empty()) continue;
    const Transform* next = nullptr;
    // The first child of that name wins, and the search does not come back to try a later namesake
    // if a deeper step fails.
    for (auto& c : t->GetObject().Children())
      if (c->Name() == name) {
        next = &c->GetTransform();
        break;
      }
    t = next;
  }
  // Still being at the start means the path held no names, which counts as not found.
  return const_cast<Transform*>(t == this ? nullptr : t);
}

Transform* Transform::Root() const {
  const SceneObject* o = &GetObject();
  while (o->Parent()) o = o->Parent();
  return &o->GetTransform();
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  if (!ancestor) return false;
  for (const SceneObject* o = &GetObject(); o; o = o->Parent())
    if (&o->GetTransform() == ancestor) return true;
  return false;
}

void Transform::Reflect(FieldVisitor& v) {
  // The visitor gets the fields directly, past the setters and their comparisons, so the change is
  // noted whether or not a value ends up different.
  NoteChange();
  v.Field("localPosition", localPosition_);
  v.Field("localRotation", localRotation_);
  v.Field("localScale", localScale_);
}

}  // namespace sk
