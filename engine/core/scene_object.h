// A scene object: a name, an active flag, a Transform (always its first component) and further components,
// in the order they were added. Objects own their children; scenes own their root objects. An object that is
// not in a loaded scene (a prefab template, or a tree being built) is never active in the hierarchy, so none
// of its behaviours is called.
#pragma once

#include "engine/core/component.h"
#include "engine/core/transform.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace sk {

class Scene;
namespace detail {
struct FaultInjection;
}

class SceneObject final : public Object {
 public:
  // A detached object, for building trees before they join a scene (the loader, prefabs, tests).
  static std::unique_ptr<SceneObject> CreateDetached(std::string name);
  ~SceneObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  // Deactivating calls OnDisable at once on every enabled behaviour that goes inactive and stops their
  // routines; activating calls OnCreate (the first time) and OnEnable.
  void SetActive(bool active);
  bool IsBeingRemoved() const { return removing_; }

  Transform& GetTransform() const { return *transform_; }
  Scene* GetScene() const { return scene_; }
  SceneObject* Parent() const { return parent_; }
  const std::vector<std::unique_ptr<SceneObject>>& Children() const { return children_; }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // On a live active object the new behaviour gets OnCreate and OnEnable before this returns.
  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(TypeOf<T>()));
  }
  Component* AddComponent(const TypeInfo& type);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) return t;
    return nullptr;
  }
  // For a final type: its type record tells it apart with one pointer comparison instead of a cast, which
  // counts where whole trees are walked every frame (layout, hit testing).
  template <class T>
  T* GetComponentExact() const {
    static_assert(std::is_final_v<T>, "only a final type is found by its exact type");
    for (auto& c : components_)
      if (&c->Type() == &TypeOf<T>() && c->IsAlive()) return static_cast<T*>(c.get());
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) out.push_back(t);
  }
  // Depth first, this object first; inactive objects are skipped unless asked for.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !IsActiveForSearch()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !IsActiveForSearch()) return;
    GetComponents(out);
    for (auto& ch : children_) ch->GetComponentsInChildren(out, includeInactive);
  }
  // This object, then its parent, and so on up.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const SceneObject* o = this; o; o = o->parent_) {
      if (!includeInactive && !o->IsActiveForSearch()) continue;
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }

  // Puts a child at the end of this object's children. On a detached object this only builds the tree; on a
  // live one the child joins the world with its creation lifecycle. Returns the child.
  SceneObject* AddChild(std::unique_ptr<SceneObject> child);

  // Path of names from the root of its tree: "Beach/Crab/Claw".
  std::string Path() const;

 private:
  friend class Engine;
  friend class Transform;
  friend class Scene;
  friend struct detail::FaultInjection;  // the checks' tests break the structure on purpose
  explicit SceneObject(std::string name);
  // A detached tree counts as active for searches by its own flags, so builders can look things up.
  bool IsActiveForSearch() const { return scene_ ? activeInHierarchy_ : activeSelf_; }

  std::string name_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  Scene* scene_ = nullptr;
  SceneObject* parent_ = nullptr;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return owner_->GetComponentInParent<T>(includeInactive);
}

}  // namespace sk
