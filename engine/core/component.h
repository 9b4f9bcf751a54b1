// Components are the parts attached to a scene object; Behaviours are the components the engine calls.
// The calls a behaviour gets, and when, are the engine's lifecycle contract (see engine.h for the order of a
// frame). A behaviour only gets per-frame calls it overrides: the type records them when it is described.
#pragma once

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/serial/field_codecs.h"
#include "engine/serial/reflect.h"
#include "engine/serial/type_info.h"

#include <memory>
#include <string>
#include <vector>

namespace sk {

class SceneObject;
class Transform;
class Collider;
class Engine;

class Component : public Object {
 public:
  ~Component() override = default;
  virtual const TypeInfo& Type() const = 0;
  // Lists the serialised fields and the methods data may call by name.
  virtual void Reflect(FieldVisitor& v) {}

  SceneObject& GetObject() const { return *owner_; }
  Transform& GetTransform() const;
  const std::string& Name() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

 private:
  friend class SceneObject;
  friend class Engine;
  SceneObject* owner_ = nullptr;
};

class Behaviour : public Component {
 public:
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object active in the hierarchy, and told so (OnEnable ran).
  bool IsActiveAndEnabled() const { return enabledDelivered_; }
  bool HasStarted() const { return started_; }

  // Called by the engine; see the lifecycle in engine.h.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnFrame() {}
  virtual void OnLateFrame() {}
  virtual void OnPhysicsStep() {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Starts a routine owned by this behaviour; it runs at once up to its first wait. On an inactive object
  // nothing starts (a warning says so) and the handle is empty.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

 private:
  friend class Engine;
  friend class SceneObject;
  bool enabled_ = true;
  bool created_ = false;           // OnCreate ran
  bool enabledDelivered_ = false;  // OnEnable ran and OnDisable has not
  bool started_ = false;
  bool inWorld_ = false;  // listed in the engine's dispatch lists
  uint64_t order_ = 0;    // creation order in the world
};

namespace detail {
template <class T>
uint32_t CallbacksOf() {
  uint32_t c = 0;
  if constexpr (std::is_base_of_v<Behaviour, T>) {
    if (!std::is_same_v<decltype(&T::OnFrame), decltype(&Behaviour::OnFrame)>) c |= kCallsOnFrame;
    if (!std::is_same_v<decltype(&T::OnLateFrame), decltype(&Behaviour::OnLateFrame)>) c |= kCallsOnLateFrame;
    if (!std::is_same_v<decltype(&T::OnPhysicsStep), decltype(&Behaviour::OnPhysicsStep)>) c |= kCallsOnPhysicsStep;
  }
  return c;
}
}  // namespace detail

template <class T>
const TypeInfo& TypeOf() {
  static_assert(std::is_base_of_v<Component, T>, "TypeOf is for component types");
  static const TypeInfo info{
      T::kTypeName,
      []() -> std::unique_ptr<Component> { return std::make_unique<T>(); },
      detail::CallbacksOf<T>(),
      std::is_base_of_v<Behaviour, T>,
  };
  return info;
}

}  // namespace sk
