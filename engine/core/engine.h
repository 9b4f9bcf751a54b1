// The engine: owns the scenes, the clock, the input view, the routines, and runs frames.
//
// Lifecycle of a behaviour
// - When an active object joins the world (scene load, Instantiate, AddComponent), each behaviour in order
//   gets OnCreate, then OnEnable if it is enabled. On an inactive object OnCreate waits for its activation.
// - OnStart runs once, just before the behaviour's first OnFrame. Behaviours that join during the physics
//   steps start in the same frame; those that join from the start of the frame's behaviour step on start in
//   the next frame. A behaviour of an object that is waiting for removal never starts.
// - Deactivation calls OnDisable at once (and stops routines); activation calls OnEnable, OnCreate first if
//   it never ran. Removal calls OnDisable (if enabled) on the whole subtree, then OnDestroy (if created).
//
// One frame
// 1 time, 2 input, 3 physics steps (OnPhysicsStep, then the physics hooks: bodies and contacts), 4 pending
// OnStarts then OnFrame in creation order, 5 routines waiting for a frame, a time or a condition, the tween
// hooks, the animator hooks, OnLateFrame, the particle hooks, 6 drawing hooks, 7 routines waiting for the end
// of the frame, the removal queue, a pending scene change, then the frame-end hooks (saving).
#pragma once

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace sk {

enum class FrameStage {
  Input,         // after the input view is updated
  PhysicsStep,   // once per physics step, after the behaviours' OnPhysicsStep
  ScaledTweens,  // step 5, before unscaled tweens
  UnscaledTweens,
  Animators,
  Particles,  // after OnLateFrame
  Draw,
  FrameEnd,  // after removals and scene changes
  Count
};

// A per-engine service (physics world, tween manager, sound device ...): made on first use with the engine,
// owned by it, and freed after its scenes when the engine goes, so a later engine never inherits one.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // Empty when the system's own structures are sound; else what is wrong, one line per fault. Engine::Validate
  // asks every system made so far.
  virtual std::string Validate() const { return {}; }
};

class InputState;

namespace detail {
struct EngineInternal;
}

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine in use; there is one at a time (the newest).
  static Engine& Current();
  static Engine* CurrentOrNull();

  // Runs one frame; realDeltaSeconds is the real time since the previous frame (the headless clock passes
  // exactly 1/60).
  void Frame(double realDeltaSeconds);

  TimeState& GetTime();
  InputState& GetInput();
  RoutineScheduler& Routines();
  SceneRegistry& SceneList();

  // ---- objects ----
  // A new empty object in the active scene, or under the parent.
  SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
  // Puts a detached tree into the active scene (or under the parent) and runs its creation lifecycle.
  SceneObject* Adopt(std::unique_ptr<SceneObject> root, Transform* parent = nullptr);
  void Destroy(Object* target);     // at the end of the frame
  void DestroyNow(Object* target);  // at once
  void KeepAcrossLoads(SceneObject* root);

  // Deep copy with field copy and remap of references inside the copied tree.
  SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);
  SceneObject* Instantiate(const SceneObject& original, glm::vec3 position, glm::quat rotation,
                           Transform* parent = nullptr);
  // A detached copy, not yet in any scene (prefab loading builds on it).
  std::unique_ptr<SceneObject> CloneDetached(const SceneObject& original, CopyContext* ctx = nullptr);

  // ---- scenes ----
  // Applied at the end of the frame. False, with an error line, for an unknown name.
  bool LoadScene(const std::string& name);
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);
  Scene& ActiveScene();
  const std::string& ActiveSceneName() const;
  Scene& PersistentScene();
  // Loaded scenes, the persistent one last.
  std::vector<Scene*> LoadedScenes();
  Event<const std::string&> OnSceneLoaded;

  // Anywhere in the loaded scenes, in scene and tree order.
  template <class T>
  T* FindAnyObjectOfType(bool includeInactive = false) {
    for (Scene* s : LoadedScenes())
      for (auto& r : s->Roots())
        if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (Scene* s : LoadedScenes())
      for (auto& r : s->Roots()) r->GetComponentsInChildren(out, includeInactive);
    return out;
  }
  SceneObject* FindObject(std::string_view path);

  // ---- the engine's systems ----
  // The engine's T, made on first use as T(Engine&); the one way to reach a per-engine system.
  template <class T>
  T& System() {
    static_assert(std::is_base_of_v<EngineSystem, T>, "systems derive from EngineSystem");
    if (EngineSystem* s = FindSystem(typeid(T))) return *static_cast<T*>(s);
    return static_cast<T&>(AddSystem(typeid(T), std::make_unique<T>(*this)));
  }
  // Whether the T was made yet, for checks that must not make it.
  template <class T>
  bool HasSystem() const {
    return FindSystem(typeid(T)) != nullptr;
  }

  // ---- hooks for the engine's systems ----
  int AddHook(FrameStage stage, std::function<void()> fn);
  void RemoveHook(int id);

  // ---- facts, for tests and soak checks ----
  size_t LiveObjectCount() const;
  // Empty when the object trees are sound: every object of a loaded scene is alive, reached once, names its
  // parent and scene, and owns the components it lists; so are the routines and every system made so far
  // (each of whose lines opens with the system's name); else what is wrong, one line per fault.
  std::string Validate();
  size_t BehaviourCount() const;

 private:
  friend struct detail::EngineInternal;
  struct Impl;

  // Called by SceneObject, Behaviour and Transform through detail::EngineInternal.
  void OnComponentAdded(Component& c);
  void SetObjectActive(SceneObject& o, bool active);
  void SetBehaviourEnabled(Behaviour& b, bool enabled);
  void Reparent(SceneObject& o, SceneObject* newParent, size_t index);

  EngineSystem* FindSystem(const std::type_info& type) const;
  std::string ValidateSystems() const;
  EngineSystem& AddSystem(const std::type_info& type, std::unique_ptr<EngineSystem> system);
  void RunHooks(FrameStage stage);
  void AttachTree(SceneObject& root, Scene* scene);
  void ActivateTree(SceneObject& o);
  void DeactivateTree(SceneObject& o);
  void RefreshActive(SceneObject& o, bool parentActive);
  void EnterWorld(SceneObject& o);
  void CallCreateAndEnable(Behaviour& b);
  void CallDisable(Behaviour& b);
  void RemoveTree(SceneObject& o);
  void RemoveComponent(Component& c);
  void LeaveWorld(Behaviour& b);
  std::unique_ptr<SceneObject> Detach(SceneObject& o);
  void RunStarts();
  void RunFrameList(uint32_t flag, void (Behaviour::*call)());
  void ApplySceneChange();
  bool BuildScene(const std::string& name, std::vector<std::unique_ptr<SceneObject>>& out, std::string& error);
  void UnloadScenes();
  void CompactLists();

  // The clock, the input view, the routines, the scenes, the dispatch lists, the hooks and the systems.
  std::unique_ptr<Impl> impl_;
};

// Free verbs for game code; they act on the current engine.
inline void Destroy(Object* target) { Engine::Current().Destroy(target); }
template <class T>
void Destroy(const Ref<T>& target) { Engine::Current().Destroy(target.Get()); }
inline void DestroyNow(Object* target) { Engine::Current().DestroyNow(target); }
inline void KeepAcrossLoads(SceneObject* root) { Engine::Current().KeepAcrossLoads(root); }
inline SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr) {
  return Engine::Current().Instantiate(original, parent);
}
inline SceneObject* Instantiate(const SceneObject& original, glm::vec3 position, glm::quat rotation,
                                Transform* parent = nullptr) {
  return Engine::Current().Instantiate(original, position, rotation, parent);
}
// A copy of the component's object; returns the matching component of the copy.
template <class T>
T* Instantiate(const T& component, Transform* parent = nullptr) requires std::is_base_of_v<Component, T> {
  const SceneObject& src = component.GetObject();
  CopyContext ctx;
  auto copy = Engine::Current().CloneDetached(src, &ctx);
  T* mapped = static_cast<T*>(ctx.Map(const_cast<T*>(&component)));
  Engine::Current().Adopt(std::move(copy), parent);
  return mapped && mapped->IsAlive() ? mapped : nullptr;
}
template <class T>
T* FindAnyObjectOfType(bool includeInactive = false) {
  return Engine::Current().FindAnyObjectOfType<T>(includeInactive);
}

}  // namespace sk
