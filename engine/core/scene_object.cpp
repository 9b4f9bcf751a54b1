/*
 * Builds and changes trees of objects and their components. Changes to an object in a scene go
 * through the engine, which can run the lifecycle they call for, while a detached object only has
 * its own fields and lists updated. Behaviours reach the routine scheduler through the engine too,
 * and Scene::Find starts at the roots and leaves the rest of a path to their Transforms.
 */
#include "engine/core/scene_object.h"

#include "engine/core/engine.h"
#include "engine/core/engine_internal.h"
#include "engine/core/log.h"

namespace sk {

SK_REGISTER_COMPONENT(Transform)

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {
  // Added by hand, because AddComponent refuses a Transform.
  auto t = std::make_unique<Transform>();
  t->owner_ = this;
  transform_ = t.get();
  components_.push_back(std::move(t));
}

SceneObject::~SceneObject() {
  // Children first, then components, so nothing is freed while something below still points at it.
  children_.clear();
  components_.clear();
}

std::unique_ptr<SceneObject> SceneObject::CreateDetached(std::string name) {
  return std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // An object being removed takes the plain path too: its flag changes without the engine being
  // asked.
  if (scene_ && !removing_) {
    detail::EngineInternal::SetObjectActive(Engine::Current(), *this, active);
  } else {
    activeSelf_ = active;
  }
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
  if (&type == &TypeOf<Transform>()) {
    Log::Error("object '{}' already has its Transform", Path());
    return transform_;
  }
  if (removing_) {
    Log::Warning("component '{}' not added: object '{}' is being removed", type.name, Path());
    return nullptr;
  }
  std::unique_ptr<Component> c = type.create();
  c->owner_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  // The component is already owned and listed when the engine hears of it, so it can be found
  // through its object from then on.
  if (scene_) detail::EngineInternal::OnComponentAdded(Engine::Current(), *raw);
  return raw;
}

SceneObject* SceneObject::AddChild(std::unique_ptr<SceneObject> child) {
  if (!child) return nullptr;
  if (scene_) return Engine::Current().Adopt(std::move(child), transform_);
  SceneObject* raw = child.get();
  raw->parent_ = this;
  raw->GetTransform().MarkSubtreeStale();
  children_.push_back(std::move(child));
  return raw;
}

std::string SceneObject::Path() const {
  if (!parent_) return name_;
  return parent_->Path() + "/" + name_;
}

// ---- Component / Behaviour ----

Transform& Component::GetTransform() const { return owner_->GetTransform(); }
const std::string& Component::Name() const { return owner_->Name(); }

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  if (GetObject().GetScene() && !GetObject().IsBeingRemoved()) {
    detail::EngineInternal::SetBehaviourEnabled(Engine::Current(), *this, enabled);
  } else {
    enabled_ = enabled;
  }
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  // A refused routine never runs at all: its body is suspended from the start, and its frame is
  // destroyed with the parameter.
  if (!GetObject().ActiveInHierarchy() || !IsAlive()) {
    Log::Warning("routine not started: object '{}' is inactive", GetObject().Path());
    return {};
  }
  return Engine::Current().Routines().Start(this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) {
  // CurrentOrNull lets this be called when there is no engine, where it does nothing.
  if (Engine* e = Engine::CurrentOrNull()) e->Routines().Stop(handle);
}

void Behaviour::StopAllRoutines() {
  if (Engine* e = Engine::CurrentOrNull()) e->Routines().StopAllOf(this);
}

// ---- Scene ----

SceneObject* Scene::Find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (auto& r : roots_) {
    if (r->Name() != head) continue;
    if (slash == std::string_view::npos) return r.get();
    // For "Beach/Crab" the root must be named Beach, and its Transform looks up "Crab". When that
    // fails the loop goes on, as another root may share the name.
    if (Transform* t = r->GetTransform().Find(path.substr(slash + 1))) return &t->GetObject();
  }
  return nullptr;
}

}  // namespace sk
