/*
 * Runs the game frame by frame and owns the scenes, objects, systems and hooks it runs. Objects
 * enter through Adopt or a scene load, which attach the tree to a scene, list its behaviours for
 * dispatch and then activate it, and that is when OnCreate and OnEnable run. Frame calls the
 * listed behaviours stage by stage, then carries out queued destruction and any scene change at
 * its end. Removal only flags a behaviour and moves the memory to a graveyard; CompactLists must
 * drop the stale list entries before that graveyard is emptied. Callbacks may therefore destroy,
 * move or load things while the engine is still looping over them.
 */
#include "engine/core/engine.h"

#include "engine/core/log.h"
#include "engine/input/input.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>

namespace sk {
namespace {
// The function-local static is set by the newest engine's constructor and put back by its
// destructor.
Engine*& CurrentEngine() {
  static Engine* e = nullptr;
  return e;
}

// A behaviour that throws loses that one call; the error line names it and the frame goes on.
void ReportThrow(const Behaviour* b, const char* call, const char* what) {
  Log::Error("{} of '{}' on '{}' threw: {}", call, b ? b->Type().name : std::string("?"),
             b && b->IsAlive() ? b->GetObject().Path() : std::string("?"), what);
}

// Runs one callback and turns an exception into a log line, so the lifecycle steps that follow it
// still happen.
template <class F>
void Guarded(const Behaviour* b, const char* call, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    ReportThrow(b, call, e.what());
  } catch (...) {
    ReportThrow(b, call, "unknown exception");
  }
}

template <class F>
void ForEachPreOrder(SceneObject& o, F&& f) {
  f(o);
  // Index loop: callbacks in f must not see a stale iterator if the list grows.
  for (size_t i = 0; i < o.Children().size(); ++i) ForEachPreOrder(*o.Children()[i], f);
}

// A destroy request marks just its target, so the ancestors have to be checked as well to learn
// whether the behaviour is about to go.
bool DestroyRequestedAbove(const Behaviour& b) {
  if (b.IsDestroyRequested()) return true;
  for (const SceneObject* o = &b.GetObject(); o; o = o->Parent())
    if (o->IsDestroyRequested()) return true;
  return false;
}
}  // namespace

struct Engine::Impl {
  struct Hook {
    int id;
    std::function<void()> fn;
  };
  struct PendingLoad {
    std::string name;
    std::shared_ptr<SceneLoadOperation> op;
    // Finished trees waiting for the swap; they belong to no scene yet, so none of their callbacks
    // have run.
    std::vector<std::unique_ptr<SceneObject>> built;
    bool isBuilt = false;
  };
  struct SystemSlot {
    const std::type_info* type;
    std::unique_ptr<EngineSystem> system;
  };

  TimeState time_;
  InputState input_;
  RoutineScheduler routines_;
  SceneRegistry registry_;

  std::unique_ptr<Scene> persistent_;
  std::vector<std::unique_ptr<Scene>> scenes_;  // non-persistent loaded scenes
  // Points into scenes_, so it must be reassigned whenever that list is rebuilt.
  Scene* active_ = nullptr;

  // Dispatch lists in creation order; removed entries are null until the end of the frame.
  std::vector<Behaviour*> frameList_, lateList_, physicsList_;
  // Behaviours that were enabled but have not had OnStart. One can appear twice if it is switched
  // off and on again before RunStarts; its started_ flag stops a second call.
  std::vector<Behaviour*> pendingStart_;
  uint64_t nextOrder_ = 1;
  size_t liveBehaviours_ = 0;
  // Set when a behaviour leaves the world. Its entries stay in the lists, recognisable by inWorld_
  // being false, until CompactLists erases them.
  bool listsDirty_ = false;

  // Handles rather than pointers, since an object may be removed along with its parent before its
  // own turn comes.
  std::vector<ObjectHandle> destroyQueue_;
  std::vector<std::unique_ptr<Object>> graveyard_;  // removed, freed when no callback can be running
  std::unique_ptr<PendingLoad> pendingLoad_;

  std::array<std::vector<Hook>, static_cast<size_t>(FrameStage::Count)> hooks_;
  std::vector<SystemSlot> systems_;
  int nextHookId_ = 1;
  // The engine that was current before this one, restored on destruction so that engines can nest.
  Engine* previous_ = nullptr;
};

// Needs a living engine, because it dereferences the pointer unchecked; CurrentOrNull serves
// callers that may run without one.
Engine& Engine::Current() { return *CurrentEngine(); }
Engine* Engine::CurrentOrNull() { return CurrentEngine(); }

// An empty scene is made active at once, so objects can be created before any scene is loaded.
Engine::Engine() : impl_(std::make_unique<Impl>()) {
  impl_->previous_ = CurrentEngine();
  CurrentEngine() = this;
  impl_->persistent_ = std::make_unique<Scene>("KeepAcrossLoads", true);
  impl_->scenes_.push_back(std::make_unique<Scene>("Untitled"));
  impl_->active_ = impl_->scenes_.back().get();
}

Engine::~Engine() {
  // No orderly shutdown: nothing is called back, the objects are just freed.
  impl_->routines_.StopAll();
  impl_->frameList_.clear();
  impl_->lateList_.clear();
  impl_->physicsList_.clear();
  impl_->pendingStart_.clear();
  impl_->scenes_.clear();
  impl_->persistent_.reset();
  impl_->pendingLoad_.reset();
  impl_->destroyQueue_.clear();
  impl_->graveyard_.clear();
  // Systems outlive every object, so a component's destructor may still reach its system.
  for (auto it = impl_->systems_.rbegin(); it != impl_->systems_.rend(); ++it) it->system.reset();
  impl_->systems_.clear();
  for (auto& list : impl_->hooks_) list.clear();
  // This engine stays current while its objects and systems are freed. If another engine has
  // become current meanwhile, that one is left in place.
  if (CurrentEngine() == this) CurrentEngine() = impl_->previous_;
}

TimeState& Engine::GetTime() { return impl_->time_; }
InputState& Engine::GetInput() { return impl_->input_; }
RoutineScheduler& Engine::Routines() { return impl_->routines_; }
SceneRegistry& Engine::SceneList() { return impl_->registry_; }
Scene& Engine::ActiveScene() { return *impl_->active_; }
const std::string& Engine::ActiveSceneName() const { return impl_->active_->Name(); }
Scene& Engine::PersistentScene() { return *impl_->persistent_; }
size_t Engine::BehaviourCount() const { return impl_->liveBehaviours_; }

// ---- frame ----

void Engine::Frame(double real) {
  TimeState& t = impl_->time_;
  // A long stall is cut to maxFrameTime so that it cannot trigger a flood of physics steps: with a
  // cap of 0.1, a 2 second stall advances the unscaled clock by 0.1. The real-time clock still
  // counts the full 2 seconds, and a negative input counts as 0.
  double capped = std::clamp(real, 0.0, t.maxFrameTime);
  ++t.frameCount;
  t.unscaledDeltaTime = capped;
  t.unscaledTime += capped;
  t.realDeltaTime = std::max(real, 0.0);
  t.realTime += t.realDeltaTime;
  t.deltaTime = capped * t.timeScale;
  t.gameTime += t.deltaTime;
  // The scheduler gets the new times before any callback runs, so a routine started during this
  // frame measures its waits from them.
  impl_->routines_.frame = t.frameCount;
  impl_->routines_.gameTime = t.gameTime;
  impl_->routines_.realTime = t.realTime;

  impl_->input_.BeginFrame();
  RunHooks(FrameStage::Input);

  if (t.physicsStep > 0) {
    // Physics catches up with game time in fixed steps and leaves the remainder for later frames.
    // With a step of 0.02 and game time at 0.05, it runs at 0.02 and 0.04 and carries 0.01 over.
    // The small tolerance keeps rounding error from postponing a step that is due.
    while (t.physicsTime + t.physicsStep <= t.gameTime + 1e-9) {
      t.physicsTime += t.physicsStep;
      double frameDelta = t.deltaTime;
      // During a step deltaTime holds the step length, so code reading it works in both places;
      // the frame's value is put back afterwards.
      t.deltaTime = t.physicsStep;
      t.inPhysicsStep = true;
      RunFrameList(kCallsOnPhysicsStep, &Behaviour::OnPhysicsStep);
      RunHooks(FrameStage::PhysicsStep);
      t.inPhysicsStep = false;
      t.deltaTime = frameDelta;
    }
  }

  // Starts come before the frame calls, so a behaviour already listed gets OnStart and its first
  // OnFrame in the same frame.
  RunStarts();
  RunFrameList(kCallsOnFrame, &Behaviour::OnFrame);

  impl_->routines_.RunWaits(t.frameCount, t.gameTime, t.realTime);
  RunHooks(FrameStage::ScaledTweens);
  RunHooks(FrameStage::UnscaledTweens);
  RunHooks(FrameStage::Animators);
  RunFrameList(kCallsOnLateFrame, &Behaviour::OnLateFrame);
  RunHooks(FrameStage::Particles);

  RunHooks(FrameStage::Draw);

  impl_->routines_.RunEndOfFrame(t.frameCount);
  // OnDisable and OnDestroy may request more destruction. Looping until the queue stays empty
  // finishes those requests in this frame as well.
  while (!impl_->destroyQueue_.empty()) {
    auto queue = std::move(impl_->destroyQueue_);
    impl_->destroyQueue_.clear();
    for (ObjectHandle h : queue)
      if (Object* o = HandleTable::Resolve(h)) DestroyNow(o);
  }
  // The order matters from here: the scene change removes behaviours, CompactLists forgets their
  // pointers, and only then is their memory freed.
  ApplySceneChange();
  CompactLists();
  impl_->graveyard_.clear();
  RunHooks(FrameStage::FrameEnd);
}

void Engine::RunStarts() {
  // The list is taken away first, so behaviours enabled by an OnStart go into a fresh list and
  // start next frame.
  auto pending = std::move(impl_->pendingStart_);
  impl_->pendingStart_.clear();
  for (Behaviour* b : pending) {
    // Entries of removed behaviours are dropped by CompactLists before their memory goes.
    if (!b->inWorld_ || b->started_ || !b->enabledDelivered_) continue;
    if (DestroyRequestedAbove(*b)) continue;
    // Set before the call, so a throwing OnStart is not retried.
    b->started_ = true;
    Guarded(b, "OnStart", [b] { b->OnStart(); });
  }
}

// Calls one method on the listed behaviours that have started and are enabled. The flag picks the
// list and must match the method passed. Entries are not erased until the end of the frame, so
// positions below n stay valid even when a call removes behaviours.
void Engine::RunFrameList(uint32_t flag, void (Behaviour::*call)()) {
  std::vector<Behaviour*>& list =
      flag == kCallsOnFrame ? impl_->frameList_ : (flag == kCallsOnLateFrame ? impl_->lateList_ : impl_->physicsList_);
  // Behaviours that join during the loop are appended and wait for the next frame.
  const size_t n = list.size();
  size_t i = 0;
  while (i < n) {
    // One try around the whole loop keeps the common path free of per-call cost.
    try {
      for (; i < n; ++i) {
        Behaviour* b = list[i];
        if (b->started_ && b->enabledDelivered_) (b->*call)();
      }
    } catch (const std::exception& e) {
      ReportThrow(list[i], "a frame call", e.what());
      // Steps past the behaviour that threw; the outer loop then enters a new try block and
      // resumes with the next one.
      ++i;
    } catch (...) {
      ReportThrow(list[i], "a frame call", "unknown exception");
      ++i;
    }
  }
}

// The reference stays valid as more systems are added, since the vector moves owning pointers and
// not the systems themselves.
EngineSystem& Engine::AddSystem(const std::type_info& type, std::unique_ptr<EngineSystem> system) {
  EngineSystem& ref = *system;
  impl_->systems_.push_back({&type, std::move(system)});
  return ref;
}

// Collects the systems' reports and puts the system's type name before each line. If sk::Foo
// reports "a\nb", the result is "Foo: a\nFoo: b\n"; an empty report adds nothing.
std::string Engine::ValidateSystems() const {
  std::string out;
  for (const auto& s : impl_->systems_) {
    const std::string report = s.system->Validate();
    if (report.empty()) continue;
    int status = 0;
    // The demangled name is allocated with malloc, hence std::free below. If demangling fails, the
    // raw type name is used.
    char* demangled = abi::__cxa_demangle(s.type->name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : s.type->name();
    std::free(demangled);
    if (name.rfind("sk::", 0) == 0) name.erase(0, 4);
    size_t begin = 0;
    while (begin < report.size()) {
      size_t end = report.find('\n', begin);
      if (end == std::string::npos) end = report.size();
      out += name + ": " + report.substr(begin, end - begin) + "\n";
      begin = end + 1;
    }
  }
  return out;
}

// Matches the exact registered type, not its bases; the first one added wins. Returns null when
// there is none.
EngineSystem* Engine::FindSystem(const std::type_info& type) const {
  for (auto& s : impl_->systems_)
    if (*s.type == type) return s.system.get();
  return nullptr;
}

void Engine::RunHooks(FrameStage stage) {
  auto& list = impl_->hooks_[static_cast<size_t>(stage)];
  // The size is read again on each pass, so a hook added to this stage by another hook runs in the
  // same pass.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].fn) {
      auto fn = list[i].fn;  // the hook may remove itself
      try {
        fn();
      } catch (const std::exception& e) {
        Log::Error("an engine hook threw: {}", e.what());
      }
    }
}

int Engine::AddHook(FrameStage stage, std::function<void()> fn) {
  int id = impl_->nextHookId_++;
  impl_->hooks_[static_cast<size_t>(stage)].push_back({id, std::move(fn)});
  return id;
}

// Ids are unique across stages, so the stage need not be given. An unknown id does nothing.
void Engine::RemoveHook(int id) {
  for (auto& list : impl_->hooks_)
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->id == id) {
        list.erase(it);
        return;
      }
}

// Must run outside the list loops, because erasing shifts the positions they rely on.
void Engine::CompactLists() {
  if (!impl_->listsDirty_) return;
  auto gone = [](Behaviour* b) { return !b->inWorld_; };
  std::erase_if(impl_->frameList_, gone);
  std::erase_if(impl_->lateList_, gone);
  std::erase_if(impl_->physicsList_, gone);
  std::erase_if(impl_->pendingStart_, gone);
  impl_->listsDirty_ = false;
}

// ---- lifecycle ----

void Engine::EnterWorld(SceneObject& root) {
  ForEachPreOrder(root, [this](SceneObject& o) {
    for (auto& c : o.components_) {
      auto* b = dynamic_cast<Behaviour*>(c.get());
      if (!b || b->inWorld_) continue;
      b->inWorld_ = true;
      b->order_ = impl_->nextOrder_++;
      ++impl_->liveBehaviours_;
      // A behaviour is put only in the lists for calls its type overrides; one that overrides none
      // costs nothing per frame.
      uint32_t calls = b->Type().callbacks;
      if (calls & kCallsOnFrame) impl_->frameList_.push_back(b);
      if (calls & kCallsOnLateFrame) impl_->lateList_.push_back(b);
      if (calls & kCallsOnPhysicsStep) impl_->physicsList_.push_back(b);
    }
  });
}

// Clearing enabledDelivered_ makes RunFrameList pass over the entry at once, even in the middle of
// a loop.
void Engine::LeaveWorld(Behaviour& b) {
  if (!b.inWorld_) return;
  b.inWorld_ = false;
  b.enabledDelivered_ = false;
  --impl_->liveBehaviours_;
  impl_->listsDirty_ = true;
}

void Engine::AttachTree(SceneObject& root, Scene* scene) {
  ForEachPreOrder(root, [scene](SceneObject& o) { o.scene_ = scene; });
}

// Brings a behaviour up as far as its state allows. OnCreate runs once, the first time its object
// is active, even if the behaviour itself is disabled; OnEnable also needs it enabled.
void Engine::CallCreateAndEnable(Behaviour& b) {
  SceneObject& o = *b.owner_;
  if (!b.created_) {
    // Set before the call, so OnCreate switching its own behaviour on or off cannot run it a
    // second time.
    b.created_ = true;
    Guarded(&b, "OnCreate", [&b] { b.OnCreate(); });
  }
  // OnCreate may have destroyed or deactivated the object, so everything is checked again before
  // OnEnable.
  if (!b.IsAlive() || b.removing_ || o.removing_ || !o.activeInHierarchy_) return;
  if (b.enabled_ && !b.enabledDelivered_) {
    // Set before OnEnable so that a behaviour disabling itself there still gets its OnDisable.
    b.enabledDelivered_ = true;
    if (!b.started_) impl_->pendingStart_.push_back(&b);
    Guarded(&b, "OnEnable", [&b] { b.OnEnable(); });
  }
}

// Does nothing unless OnEnable was delivered, which keeps the two calls paired.
void Engine::CallDisable(Behaviour& b) {
  if (!b.enabledDelivered_) return;
  b.enabledDelivered_ = false;
  Guarded(&b, "OnDisable", [&b] { b.OnDisable(); });
}

// An object is active when its parent is, its own switch is on and it belongs to a scene. Detached
// trees therefore stay asleep, and nothing is called if the state has not changed.
void Engine::RefreshActive(SceneObject& o, bool parentActive) {
  bool target = parentActive && o.activeSelf_ && o.scene_ != nullptr;
  if (target && !o.activeInHierarchy_) ActivateTree(o);
  else if (!target && o.activeInHierarchy_) DeactivateTree(o);
}

void Engine::ActivateTree(SceneObject& root) {
  // Everything that becomes active is marked first, so OnCreate of a parent finds its active children.
  std::vector<ObjectHandle> woken;
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // A child that is switched off itself keeps its whole subtree asleep.
    if (!o->activeSelf_ || o->activeInHierarchy_) continue;
    o->activeInHierarchy_ = true;
    woken.push_back(o->Handle());
    // Pushed in reverse so that the first child is popped first, giving parent-before-child order.
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
  }
  for (ObjectHandle h : woken) {
    // An earlier callback may have destroyed this object, so the handle is looked up again instead
    // of keeping a pointer.
    auto* o = static_cast<SceneObject*>(HandleTable::Resolve(h));
    if (!o) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      // Checked for each component, because the previous one's callback may have deactivated or
      // removed the object.
      if (!o->activeInHierarchy_ || o->removing_) break;
      auto* b = dynamic_cast<Behaviour*>(o->components_[i].get());
      if (b && b->inWorld_ && !b->removing_) CallCreateAndEnable(*b);
    }
  }
}

// Marks the whole tree inactive before the first OnDisable, so callbacks already see its final
// state.
void Engine::DeactivateTree(SceneObject& root) {
  std::vector<ObjectHandle> slept;
  ForEachPreOrder(root, [&](SceneObject& o) {
    if (!o.activeInHierarchy_) return;
    o.activeInHierarchy_ = false;
    slept.push_back(o.Handle());
  });
  for (ObjectHandle h : slept) {
    auto* o = static_cast<SceneObject*>(HandleTable::Resolve(h));
    if (!o || o->activeInHierarchy_) continue;  // reactivated by an earlier OnDisable
    for (size_t i = 0; i < o->components_.size(); ++i) {
      auto* b = dynamic_cast<Behaviour*>(o->components_[i].get());
      if (!b) continue;
      // Routines end even for behaviours that were disabled, which have no OnDisable to deliver.
      impl_->routines_.StopAllOf(b);
      CallDisable(*b);
    }
  }
}

void Engine::SetObjectActive(SceneObject& o, bool active) {
  o.activeSelf_ = active;
  bool parentActive = o.parent_ ? o.parent_->activeInHierarchy_ : true;
  RefreshActive(o, parentActive);
}

// On an inactive object only the flag is stored; ActivateTree reads it later.
void Engine::SetBehaviourEnabled(Behaviour& b, bool enabled) {
  b.enabled_ = enabled;
  if (!b.owner_->activeInHierarchy_ || !b.inWorld_) return;
  if (enabled) CallCreateAndEnable(b);
  else CallDisable(b);
}

void Engine::OnComponentAdded(Component& c) {
  SceneObject& o = *c.owner_;
  auto* b = dynamic_cast<Behaviour*>(&c);
  if (!b) return;
  EnterWorld(o);  // only the new behaviour is not yet in the world
  if (o.activeInHierarchy_) CallCreateAndEnable(*b);
}

// ---- objects ----

SceneObject* Engine::CreateObject(std::string name, Transform* parent) {
  return Adopt(SceneObject::CreateDetached(std::move(name)), parent);
}

// Takes ownership of a detached tree and brings it to life under the parent, or at the top of the
// active scene. Attaching must come before activation, which requires a scene and registered
// behaviours. Returns null for a null tree or when the tree's own callbacks destroyed it.
SceneObject* Engine::Adopt(std::unique_ptr<SceneObject> root, Transform* parent) {
  if (!root) return nullptr;
  SceneObject* raw = root.get();
  SceneObject* p = parent ? &parent->GetObject() : nullptr;
  if (p && (!p->scene_ || p->removing_ || !p->IsAlive())) {
    Log::Warning("object '{}' placed at the scene's top: its parent '{}' is not in a scene", raw->Name(), p->Path());
    p = nullptr;
  }
  Scene* scene;
  if (p) {
    raw->parent_ = p;
    p->children_.push_back(std::move(root));
    scene = p->scene_;
  } else {
    raw->parent_ = nullptr;
    impl_->active_->roots_.push_back(std::move(root));
    scene = impl_->active_;
  }
  raw->GetTransform().MarkSubtreeStale();  // its world values were worked out under no parent or another
  AttachTree(*raw, scene);
  EnterWorld(*raw);
  RefreshActive(*raw, p ? p->activeInHierarchy_ : true);
  return raw->IsAlive() ? raw : nullptr;
}

// Unhooks the object from its parent or scene roots and hands ownership to the caller. scene_ is
// left as it was, so the caller must set it for the whole subtree. Null means the object was in no
// list.
std::unique_ptr<SceneObject> Engine::Detach(SceneObject& o) {
  std::vector<std::unique_ptr<SceneObject>>* list = nullptr;
  if (o.parent_) list = &o.parent_->children_;
  else if (o.scene_) list = &o.scene_->roots_;
  if (!list) return nullptr;
  for (auto it = list->begin(); it != list->end(); ++it)
    if (it->get() == &o) {
      auto owned = std::move(*it);
      list->erase(it);
      o.parent_ = nullptr;
      o.GetTransform().MarkSubtreeStale();
      return owned;
    }
  return nullptr;
}

// Moves an object while keeping its lifecycle state; callbacks run only if the new parent changes
// whether it is active. With no parent it becomes the last root of its own scene and the index is
// ignored.
void Engine::Reparent(SceneObject& o, SceneObject* newParent, size_t index) {
  if (o.removing_ || !o.scene_ || (newParent && (newParent->removing_ || !newParent->scene_))) {
    Log::Warning("object '{}' not moved: it or its new parent is being removed or not in a scene", o.Path());
    return;
  }
  Scene* scene = newParent ? newParent->scene_ : o.scene_;
  auto owned = Detach(o);
  if (!owned) return;
  if (newParent) {
    o.parent_ = newParent;
    // The index counts children after the object was taken out: moving A to index 2 in A, B, C
    // gives B, C, A. Larger values put it last.
    index = std::min(index, newParent->children_.size());
    newParent->children_.insert(newParent->children_.begin() + index, std::move(owned));
  } else {
    scene->roots_.push_back(std::move(owned));
  }
  o.GetTransform().MarkSubtreeStale();
  AttachTree(o, scene);
  RefreshActive(o, newParent ? newParent->activeInHierarchy_ : true);
}

// Queues the target for the end of the frame, so it keeps working until then. Repeated requests
// are ignored through destroyRequested_.
void Engine::Destroy(Object* target) {
  if (!target || !target->IsAlive() || target->removing_) return;
  // Tested before the general component case, since a Transform is a component too.
  if (dynamic_cast<Transform*>(target)) {
    Log::Error("a Transform cannot be removed on its own; destroy its object '{}'",
               static_cast<Transform*>(target)->GetObject().Path());
    return;
  }
  SceneObject* o = dynamic_cast<SceneObject*>(target);
  if (!o)
    if (auto* c = dynamic_cast<Component*>(target)) o = &c->GetObject();
  if (!o || !o->scene_) {
    Log::Error("'{}' is not in a scene (a template or a tree being built) and is not destroyed", o ? o->Path() : "?");
    return;
  }
  if (target->destroyRequested_) return;
  target->destroyRequested_ = true;
  impl_->destroyQueue_.push_back(target->Handle());
}

// Removes the target at once, with the same refusals as Destroy; its memory still lasts until the
// graveyard is emptied.
void Engine::DestroyNow(Object* target) {
  if (!target || !target->IsAlive() || target->removing_) return;
  if (auto* o = dynamic_cast<SceneObject*>(target)) {
    if (!o->scene_) {
      Log::Error("'{}' is not in a scene (a template or a tree being built) and is not destroyed", o->Path());
      return;
    }
    RemoveTree(*o);
    return;
  }
  if (auto* c = dynamic_cast<Component*>(target)) {
    if (dynamic_cast<Transform*>(c)) {
      Log::Error("a Transform cannot be removed on its own; destroy its object '{}'", c->GetObject().Path());
      return;
    }
    if (!c->owner_->scene_) {
      Log::Error("a component of '{}' is not in a scene and is not destroyed", c->owner_->Path());
      return;
    }
    if (c->owner_->removing_) return;  // its object's removal takes it along
    RemoveComponent(*c);
  }
}

// Works in whole-tree passes: mark, disable, destroy, release. All OnDisable calls thus come
// before the first OnDestroy, and callbacks can still reach other objects of the tree.
void Engine::RemoveTree(SceneObject& root) {
  std::vector<SceneObject*> all;
  ForEachPreOrder(root, [&](SceneObject& o) {
    o.removing_ = true;
    all.push_back(&o);
  });
  // The objects stay in memory until the end of the frame, so these raw pointers hold through callbacks.
  for (SceneObject* o : all) {
    bool wasActive = o->activeInHierarchy_;
    o->activeInHierarchy_ = false;
    for (auto& c : o->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
        impl_->routines_.StopAllOf(b);
        if (wasActive) CallDisable(*b);
      }
  }
  for (SceneObject* o : all)
    for (size_t i = 0; i < o->components_.size(); ++i)
      if (auto* b = dynamic_cast<Behaviour*>(o->components_[i].get()); b && b->created_ && !b->removing_) {
        b->removing_ = true;
        Guarded(b, "OnDestroy", [b] { b->OnDestroy(); });
      }
  // Objects added below a removed object during its callbacks were refused, so `all` is the whole tree.
  for (SceneObject* o : all) {
    for (auto& c : o->components_) {
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
        // Stopped a second time, since the callbacks above may have started new routines.
        impl_->routines_.StopAllOf(b);
        LeaveWorld(*b);
      }
      c->Release();
    }
    o->Release();
  }
  auto owned = Detach(root);
  // Cleared only after Detach, which needs scene_ to find the list that holds a root.
  for (SceneObject* o : all) o->scene_ = nullptr;
  if (owned) impl_->graveyard_.push_back(std::move(owned));
}

// Removes one component in the same order as a tree: OnDisable, OnDestroy, then release.
void Engine::RemoveComponent(Component& c) {
  if (c.removing_) return;
  c.removing_ = true;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    impl_->routines_.StopAllOf(b);
    CallDisable(*b);
    if (b->created_) Guarded(b, "OnDestroy", [b] { b->OnDestroy(); });
    impl_->routines_.StopAllOf(b);
    LeaveWorld(*b);
  }
  c.Release();
  auto& list = c.owner_->components_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == &c) {
      // The component may be removing itself from one of its own methods, so it is parked instead
      // of freed here.
      impl_->graveyard_.push_back(std::move(*it));
      list.erase(it);
      break;
    }
}

void Engine::KeepAcrossLoads(SceneObject* o) {
  if (!o || !o->IsAlive() || !o->scene_ || o->removing_) return;
  if (o->parent_) {
    Log::Warning("KeepAcrossLoads works on top-level objects only; '{}' has a parent", o->Path());
    return;
  }
  if (o->scene_ == impl_->persistent_.get()) return;
  auto owned = Detach(*o);
  if (!owned) return;
  // Only ownership and scene pointers change. The behaviours stay registered and active, so no
  // callbacks run.
  impl_->persistent_->roots_.push_back(std::move(owned));
  AttachTree(*o, impl_->persistent_.get());
}

// ---- copies ----

namespace {
// First copying pass: builds the objects and components and records in ctx which copy stands for
// which original. Fields wait for the second pass, when a reference to any part of the tree
// already has its counterpart.
std::unique_ptr<SceneObject> CloneObjects(const SceneObject& src, CopyContext& ctx) {
  auto dst = SceneObject::CreateDetached(src.Name());
  dst->SetActive(src.ActiveSelf());
  ctx.remap[&src] = dst.get();
  // A new object comes with its own Transform, so that one is mapped here and skipped in the
  // component loop.
  ctx.remap[&src.GetTransform()] = &dst->GetTransform();
  for (auto& c : src.Components()) {
    if (dynamic_cast<Transform*>(c.get()) || !c->IsAlive()) continue;
    Component* copy = dst->AddComponent(c->Type());
    ctx.remap[c.get()] = copy;
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) static_cast<Behaviour*>(copy)->SetEnabled(b->IsEnabled());
  }
  for (auto& ch : src.Children()) {
    if (!ch->IsAlive() || ch->IsBeingRemoved()) continue;
    dst->AddChild(CloneObjects(*ch, ctx));
  }
  return dst;
}

// Second copying pass: copies field values, with ctx turning references into the original tree
// into references into the copy.
void CopyTreeFields(const SceneObject& src, SceneObject& dst, CopyContext& ctx) {
  size_t d = 0;
  for (auto& c : src.Components()) {
    if (!c->IsAlive()) continue;
    Component* target = static_cast<Component*>(ctx.Map(c.get()));
    if (target == c.get()) continue;
    FieldLister from, to;
    c->Reflect(from);
    target->Reflect(to);
    CopyFields(to, from, ctx);
    ++d;
  }
  size_t i = 0;
  for (auto& ch : src.Children()) {
    // Must skip the same children as CloneObjects, or the index would pair a child with the wrong
    // copy.
    if (!ch->IsAlive() || ch->IsBeingRemoved()) continue;
    CopyTreeFields(*ch, *dst.Children()[i++], ctx);
  }
}
}  // namespace

// The result is in no scene and runs no callbacks until it is adopted. A caller that passes its
// own ctx can look up the copies afterwards.
std::unique_ptr<SceneObject> Engine::CloneDetached(const SceneObject& original, CopyContext* ctx) {
  CopyContext local;
  CopyContext& c = ctx ? *ctx : local;
  auto root = CloneObjects(original, c);
  CopyTreeFields(original, *root, c);
  return root;
}

SceneObject* Engine::Instantiate(const SceneObject& original, Transform* parent) {
  return Adopt(CloneDetached(original), parent);
}

SceneObject* Engine::Instantiate(const SceneObject& original, glm::vec3 position, glm::quat rotation,
                                 Transform* parent) {
  auto copy = CloneDetached(original);
  Transform& t = copy->GetTransform();
  if (parent) {
    // The position and rotation are given in world space and converted to the parent's. If both
    // the parent and the requested rotation are 90 degrees about the same axis, the local rotation
    // is none.
    t.SetLocalPosition(parent->InverseTransformPoint(position));
    t.SetLocalRotation(glm::inverse(parent->Rotation()) * rotation);
  } else {
    t.SetLocalPosition(position);
    t.SetLocalRotation(rotation);
  }
  // Placed before it is adopted, so OnCreate already sees the final position.
  return Adopt(std::move(copy), parent);
}

// ---- scenes ----

std::vector<Scene*> Engine::LoadedScenes() {
  std::vector<Scene*> out;
  for (auto& s : impl_->scenes_) out.push_back(s.get());
  out.push_back(impl_->persistent_.get());
  return out;
}

SceneObject* Engine::FindObject(std::string_view path) {
  for (Scene* s : LoadedScenes())
    if (SceneObject* o = s->Find(path)) return o;
  return nullptr;
}

// Only records the request; the switch happens at the end of a frame. A later request replaces an
// earlier one.
bool Engine::LoadScene(const std::string& name) {
  if (!impl_->registry_.Has(name)) {
    Log::Error("scene '{}' is not registered (known scenes: {})", name, impl_->registry_.Names());
    return false;
  }
  // A replaced asynchronous load is completed as failed, so code waiting on it does not wait
  // forever.
  if (impl_->pendingLoad_ && impl_->pendingLoad_->op && !impl_->pendingLoad_->op->isDone) {
    auto op = impl_->pendingLoad_->op;
    op->failed = true;
    op->isDone = true;
    op->error = "replaced by a later load of '" + name + "'";
    op->OnCompleted.Invoke();
  }
  impl_->pendingLoad_ = std::make_unique<Impl::PendingLoad>();
  impl_->pendingLoad_->name = name;
  return true;
}

std::shared_ptr<SceneLoadOperation> Engine::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->sceneName = name;
  if (!LoadScene(name)) {
    op->failed = true;
    op->isDone = true;
    op->error = "scene '" + name + "' is not registered";
    return op;
  }
  // LoadScene has just made a new pending load, so the operation is attached to this request and
  // no earlier one.
  impl_->pendingLoad_->op = op;
  return op;
}

bool Engine::BuildScene(const std::string& name, std::vector<std::unique_ptr<SceneObject>>& out, std::string& error) {
  const SceneBuilder* b = impl_->registry_.Find(name);
  if (!b) {
    error = "scene '" + name + "' is not registered";
    return false;
  }
  try {
    if ((*b)(out, error)) return true;
  } catch (const std::exception& e) {
    error = e.what();
  }
  // Drops whatever was built before the failure, so callers never receive half a scene.
  out.clear();
  if (error.empty()) error = "its builder failed";
  return false;
}

void Engine::UnloadScenes() {
  for (auto& s : impl_->scenes_)
    while (!s->roots_.empty()) {
      SceneObject& r = *s->roots_.front();
      RemoveTree(r);  // detaches it from the roots
    }
  impl_->scenes_.clear();
}

// Carries out the pending load. A plain load builds and swaps in one call; an asynchronous one
// builds in the first call, reports 0.9 and swaps in the next. Building comes before unloading, so
// a failed build leaves the current scene running.
void Engine::ApplySceneChange() {
  if (!impl_->pendingLoad_) return;
  Impl::PendingLoad& p = *impl_->pendingLoad_;
  if (p.op && !p.isBuilt) {
    std::string error;
    if (!BuildScene(p.name, p.built, error)) {
      Log::Error("scene '{}' not loaded: {}", p.name, error);
      // Copied out because the reset frees the pending load that p refers to.
      auto op = p.op;
      impl_->pendingLoad_.reset();
      op->failed = true;
      op->isDone = true;
      op->error = error;
      op->OnCompleted.Invoke();
      return;
    }
    p.isBuilt = true;
    p.op->progress = 0.9f;
    return;
  }
  // Taken out of the slot first, so a callback during the swap can request another load without
  // disturbing this one.
  std::unique_ptr<Impl::PendingLoad> load = std::move(impl_->pendingLoad_);
  if (!load->isBuilt) {
    std::string error;
    if (!BuildScene(load->name, load->built, error)) {
      Log::Error("scene '{}' not loaded: {}", load->name, error);
      return;
    }
  }
  UnloadScenes();
  impl_->scenes_.push_back(std::make_unique<Scene>(load->name));
  impl_->active_ = impl_->scenes_.back().get();
  // All roots are attached and registered before any is activated, so an OnCreate can find objects
  // under the other roots.
  std::vector<SceneObject*> roots;
  for (auto& r : load->built) {
    SceneObject* raw = r.get();
    impl_->active_->roots_.push_back(std::move(r));
    AttachTree(*raw, impl_->active_);
    EnterWorld(*raw);
    roots.push_back(raw);
  }
  for (SceneObject* r : roots)
    if (r->IsAlive()) RefreshActive(*r, true);
  if (load->op) {
    load->op->progress = 1.f;
    load->op->isDone = true;
    load->op->OnCompleted.Invoke();
  }
  OnSceneLoaded.Invoke(load->name);
}

// Walks the trees and counts inactive objects too. Removed objects waiting in the graveyard and
// trees of a pending load are not included.
size_t Engine::LiveObjectCount() const {
  size_t n = 0;
  std::function<void(const SceneObject&)> count = [&](const SceneObject& o) {
    ++n;
    for (auto& c : o.Children()) count(*c);
  };
  for (auto& s : impl_->scenes_)
    for (auto& r : s->Roots()) count(*r);
  for (auto& r : impl_->persistent_->Roots()) count(*r);
  return n;
}

}  // namespace sk
