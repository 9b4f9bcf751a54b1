// The lifecycle contract: which call each behaviour gets, in which frame and in which order.
#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sk {
namespace {

// Fixes the order in which behaviours are created, enabled, started, stepped and removed, by
// comparing whole lists of calls. Recorder appends each call to this global log as tag, call name
// and frame number, then runs an optional hook through which a test creates or destroys objects in
// the middle of a frame. The tests advance time only by calling the engine's Frame with 1/60 s, so
// the frame numbers are exact, and 0 means before the first frame. Separate tests at the end cover
// callbacks that throw and the lifetime of engine systems.
std::vector<std::string> g_calls;

class Recorder : public Behaviour {
  SK_COMPONENT(Recorder)
 public:
  std::string tag = "R";
  std::function<void(Recorder&)> onCreate, onEnable, onStart, onFrame, onDisable, onDestroy, onPhysics;

  void OnCreate() override { Log("OnCreate", onCreate); }
  void OnEnable() override { Log("OnEnable", onEnable); }
  void OnStart() override { Log("OnStart", onStart); }
  void OnFrame() override { Log("OnFrame", onFrame); }
  // Passes an empty function, so a late frame is logged but has no hook.
  void OnLateFrame() override { Log("OnLateFrame", {}); }
  void OnPhysicsStep() override { Log("OnPhysicsStep", onPhysics); }
  void OnDisable() override { Log("OnDisable", onDisable); }
  void OnDestroy() override { Log("OnDestroy", onDestroy); }

 private:
  // Logs before it runs the hook, so calls the hook sets off come after the call that caused them.
  // The hook may destroy this component while f refers to one of its own members, so the object's
  // memory has to outlast the call, and nothing here reads a member afterwards.
  void Log(const char* what, const std::function<void(Recorder&)>& f) {
    g_calls.push_back(tag + "." + what + "@" + std::to_string(Time::FrameCount()));
    if (f) f(*this);
  }
};
SK_REGISTER_COMPONENT(Recorder)

struct Routines : Behaviour {
  SK_COMPONENT(Routines)
 public:
  // Has no end of its own. Each turn logs once after the wait for the next frame and once after
  // the wait for the end of that frame, which marks both places in the order of a frame.
  Routine Run() {
    for (;;) {
      co_await NextFrame();
      g_calls.push_back("routine.next@" + std::to_string(Time::FrameCount()));
      co_await EndOfFrame();
      g_calls.push_back("routine.end@" + std::to_string(Time::FrameCount()));
    }
  }
};

// Overrides no callback at all, the counterpart to Recorder when the type's callback flags are
// checked.
struct Quiet : Behaviour {
  SK_COMPONENT(Quiet)
};

class LifecycleTest : public ::testing::Test {
 protected:
  // The log is global and outlives the fixture, so entries left by an earlier test would otherwise
  // show up in this one.
  void SetUp() override { g_calls.clear(); }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60.0);
  }
  Recorder* Make(const std::string& tag, bool active = true, SceneObject* parent = nullptr) {
    SceneObject* o = engine.CreateObject(tag, parent ? &parent->GetTransform() : nullptr);
    // The active flag is set before the component is added. On an inactive object OnCreate
    // therefore waits until activation, by which time the tag is in place.
    o->SetActive(active);
    return Attach(o, tag);
  }
  Recorder* Attach(SceneObject* o, const std::string& tag) {
    // The tag is set after creation, so the first calls of an active object carry the default tag.
    auto* r = o->AddComponent<Recorder>();
    if (r) r->tag = tag;
    return r;
  }
  // Returns the calls since the last Take and empties the log, so each comparison covers one
  // stretch of the test.
  std::vector<std::string> Take() {
    auto c = g_calls;
    g_calls.clear();
    return c;
  }
  // gtest builds a new fixture for each test, so every test has its own engine and its objects do
  // not mix with those of another.
  Engine engine;
};

using Calls = std::vector<std::string>;

TEST_F(LifecycleTest, ActiveObjectGetsCreateEnableAtOnceAndStartBeforeFirstFrame) {
  SceneObject* o = engine.CreateObject("A");
  o->AddComponent<Recorder>();
  EXPECT_EQ(Take(), (Calls{"R.OnCreate@0", "R.OnEnable@0"}));
  Frame();
  EXPECT_EQ(Take(), (Calls{"R.OnStart@1", "R.OnFrame@1", "R.OnLateFrame@1"}));
  // The first physics step falls due here: 1/60 s, about 0.0167, has passed after frame 1, and
  // 0.0333 after frame 2. It runs before OnFrame.
  Frame();
  EXPECT_EQ(Take(), (Calls{"R.OnPhysicsStep@2", "R.OnFrame@2", "R.OnLateFrame@2"}));
}

TEST_F(LifecycleTest, ActivationAndDeactivationTable) {
  struct Case {
    const char* name;
    // Starts from an inactive object whose behaviour is enabled but not yet created. No frame runs
    // in this test, so all expected calls carry frame 0.
    std::function<void(SceneObject*, Recorder*)> act;
    Calls expected;
  };
  std::vector<Case> cases = {
      {"inactive object waits for activation", [](SceneObject* o, Recorder*) { o->SetActive(true); },
       {"A.OnCreate@0", "A.OnEnable@0"}},
      {"disabled behaviour on activation gets only OnCreate",
       [](SceneObject* o, Recorder* r) {
         r->SetEnabled(false);
         o->SetActive(true);
       },
       {"A.OnCreate@0"}},
      {"enable after activation",
       [](SceneObject* o, Recorder* r) {
         r->SetEnabled(false);
         o->SetActive(true);
         r->SetEnabled(true);
       },
       {"A.OnCreate@0", "A.OnEnable@0"}},
      {"deactivate again disables at once",
       [](SceneObject* o, Recorder*) {
         o->SetActive(true);
         o->SetActive(false);
       },
       {"A.OnCreate@0", "A.OnEnable@0", "A.OnDisable@0"}},
      {"reactivation does not create twice",
       [](SceneObject* o, Recorder*) {
         o->SetActive(true);
         o->SetActive(false);
         o->SetActive(true);
       },
       {"A.OnCreate@0", "A.OnEnable@0", "A.OnDisable@0", "A.OnEnable@0"}},
      {"disable then destroy: no second OnDisable",
       [this](SceneObject* o, Recorder* r) {
         o->SetActive(true);
         r->SetEnabled(false);
         engine.DestroyNow(o);
       },
       {"A.OnCreate@0", "A.OnEnable@0", "A.OnDisable@0", "A.OnDestroy@0"}},
      {"never-created behaviour gets no OnDestroy", [this](SceneObject* o, Recorder*) { engine.DestroyNow(o); }, {}},
  };
  for (auto& c : cases) {
    SceneObject* o = engine.CreateObject("A");
    o->SetActive(false);
    Recorder* r = Attach(o, "A");
    // Drops whatever the preparation logged, so the comparison sees the calls of the action alone.
    Take();
    c.act(o, r);
    EXPECT_EQ(Take(), c.expected) << c.name;
  }
}

TEST_F(LifecycleTest, ParentDeactivationReachesEnabledChildrenOnly) {
  Recorder* p = Make("P");
  Recorder* c = Make("C", true, &p->GetObject());
  Recorder* off = Make("Off", true, &p->GetObject());
  off->SetEnabled(false);
  Take();
  p->GetObject().SetActive(false);
  // The parent's call comes before the child's, both ways. The disabled child is silent because
  // its own switch is off, whatever the object does.
  EXPECT_EQ(Take(), (Calls{"P.OnDisable@0", "C.OnDisable@0"}));
  // The child's own flag stays on while its parent is off; that is how the later activation knows
  // to enable it again.
  EXPECT_FALSE(c->GetObject().ActiveInHierarchy());
  EXPECT_TRUE(c->GetObject().ActiveSelf());
  p->GetObject().SetActive(true);
  EXPECT_EQ(Take(), (Calls{"P.OnEnable@0", "C.OnEnable@0"}));
}

TEST_F(LifecycleTest, CreationDuringOnFrameStartsNextFrame) {
  Recorder* a = Make("A");
  Recorder* made = nullptr;
  a->onFrame = [&](Recorder&) {
    // The guard makes one B only, in frame 1. Its first two calls are logged as R because Make
    // sets the tag after the component is added.
    if (!made) made = Make("B");
  };
  Take();
  Frame();
  Calls first = Take();
  // B is created and enabled at once, but gets no frame calls before it starts, in the next frame.
  EXPECT_EQ(first, (Calls{"A.OnStart@1", "A.OnFrame@1", "R.OnCreate@1", "R.OnEnable@1", "A.OnLateFrame@1"}));
  Frame();
  // B gets no physics call in frame 2, since the physics step comes before B has started.
  EXPECT_EQ(Take(), (Calls{"A.OnPhysicsStep@2", "B.OnStart@2", "A.OnFrame@2", "B.OnFrame@2", "A.OnLateFrame@2", "B.OnLateFrame@2"}));
}

TEST_F(LifecycleTest, CreationDuringPhysicsStepStartsInTheSameFrame) {
  Recorder* a = Make("A");
  bool made = false;
  a->onPhysics = [&](Recorder&) {
    if (!made) {
      // Set before Make, so a further physics step does not create a second B.
      made = true;
      Make("B");
    }
  };
  Frame(2);  // the first physics step falls in frame 2 (0.0333 s of game time)
  Calls calls = Take();
  // Gives the position of a call in the log, or the size of the log if it is missing. That is why
  // a call is proved present by comparing its position with the size.
  auto at = [&](const std::string& s) { return std::find(calls.begin(), calls.end(), s) - calls.begin(); };
  ASSERT_LT(at("A.OnPhysicsStep@2"), (long)calls.size());
  EXPECT_LT(at("B.OnStart@2"), at("B.OnFrame@2"));
  EXPECT_LT(at("B.OnFrame@2"), (long)calls.size());
}

TEST_F(LifecycleTest, OrderOfOneFrame) {
  Recorder* a = Make("A");
  SceneObject* o = engine.CreateObject("Co");
  auto* r = o->AddComponent<Routines>();
  r->StartRoutine(r->Run());
  engine.AddHook(FrameStage::ScaledTweens, [] { g_calls.push_back("tweens@" + std::to_string(Time::FrameCount())); });
  engine.AddHook(FrameStage::PhysicsStep, [] { g_calls.push_back("contacts@" + std::to_string(Time::FrameCount())); });
  // The start calls and the routine's first turn belong to this frame and are thrown away, which
  // leaves a plain frame with one physics step to compare.
  Frame();  // no physics step yet in frame 1
  Take();
  Frame();
  // The hook on the physics stage runs after the behaviours' physics calls. Routines waiting for
  // the next frame resume between OnFrame and the tweens, and those waiting for its end come after
  // the late calls.
  EXPECT_EQ(Take(), (Calls{"A.OnPhysicsStep@2", "contacts@2", "A.OnFrame@2", "routine.next@2", "tweens@2",
                           "A.OnLateFrame@2", "routine.end@2"}));
  (void)a;
}

TEST_F(LifecycleTest, DestroyInsideOnCreate) {
  SceneObject* o = engine.CreateObject("Dup");
  o->SetActive(false);
  Recorder* r = Attach(o, "Dup");
  // Set while the object is inactive, because on an active object OnCreate would run inside
  // AddComponent, before there is a component to give a hook to.
  r->onCreate = [](Recorder& self) { Destroy(&self.GetObject()); };
  Ref<SceneObject> ref(o);
  o->SetActive(true);
  EXPECT_TRUE(ref) << "Destroy waits for the end of the frame";
  EXPECT_TRUE(o->IsDestroyRequested());
  Frame();
  // Alive during the frame, it never starts and never gets a frame call; the end of the frame removes it.
  EXPECT_EQ(Take(), (Calls{"Dup.OnCreate@0", "Dup.OnEnable@0", "Dup.OnDisable@1", "Dup.OnDestroy@1"}));
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingTheParentInsideAChildCallback) {
  Recorder* p = Make("P");
  Recorder* c = Make("C", true, &p->GetObject());
  Ref<Recorder> pr(p), cr(c);
  c->onFrame = [this](Recorder& self) {
    // Removes the tree while the engine is in the middle of its OnFrame calls. Both objects are
    // disabled first, parent before child, then destroyed in the same order, and neither gets a
    // late call in this frame.
    engine.DestroyNow(&self.GetTransform().Parent()->GetObject());
    // The child's own object is gone for every handle, but its callback finishes safely.
    g_calls.push_back(std::string("child alive: ") + (self.IsAlive() ? "yes" : "no"));
  };
  Take();
  Frame();
  Calls calls = Take();
  EXPECT_EQ(calls, (Calls{"P.OnStart@1", "C.OnStart@1", "P.OnFrame@1", "C.OnFrame@1", "P.OnDisable@1",
                          "C.OnDisable@1", "P.OnDestroy@1", "C.OnDestroy@1", "child alive: no"}));
  EXPECT_FALSE(pr);
  EXPECT_FALSE(cr);
  Frame();
  EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, DestroyInEachCallbackLeavesNoDanglingCall) {
  // Destroying one's own object from each callback: the call that follows is never made to a removed object.
  struct Case {
    const char* name;
    std::function<void(Recorder*, std::function<void(Recorder&)>)> hook;
  };
  // Removes the object at once rather than at the end of the frame, so the engine's loop returns
  // from the callback to an object that is already gone.
  auto self = [](Recorder& r) { DestroyNow(&r.GetObject()); };
  std::vector<Case> cases = {
      {"OnStart", [](Recorder* r, auto f) { r->onStart = f; }},
      {"OnFrame", [](Recorder* r, auto f) { r->onFrame = f; }},
      {"OnPhysicsStep", [](Recorder* r, auto f) { r->onPhysics = f; }},
      {"OnDisable", [](Recorder* r, auto f) { r->onDisable = f; }},
      {"OnDestroy", [](Recorder* r, auto f) { r->onDestroy = f; }},
  };
  for (auto& c : cases) {
    Recorder* r = Make(c.name);
    Ref<Recorder> ref(r);
    c.hook(r, self);
    // Three frames are enough to reach OnStart, OnFrame and, from frame 2 on, a physics step.
    Frame(3);
    // Frames alone do not reach OnDisable or OnDestroy, so for these two cases this call sets off
    // the hook. It then asks for the removal a second time from inside the first, and still one
    // OnDestroy may be logged.
    if (ref) engine.DestroyNow(&ref->GetObject());
    EXPECT_FALSE(ref) << c.name;
    Calls calls = Take();
    int destroys = std::count_if(calls.begin(), calls.end(), [](auto& s) { return s.find(".OnDestroy@") != std::string::npos; });
    EXPECT_EQ(destroys, 1) << c.name;
    EXPECT_TRUE(calls.empty() || calls.back().find(".OnDestroy@") != std::string::npos)
        << c.name << ": a call after OnDestroy: " << calls.back();
  }
}

TEST_F(LifecycleTest, RefLivenessAfterEachWayOfRemoval) {
  struct Case {
    const char* name;
    std::function<void(Engine&, SceneObject* parent, SceneObject* child, Recorder* comp)> remove;
    bool parentAlive, childAlive, compAlive;
    bool afterFrame;  // checked after the end of the frame instead of at once
  };
  std::vector<Case> cases = {
      {"DestroyNow parent", [](Engine& e, SceneObject* p, SceneObject*, Recorder*) { e.DestroyNow(p); }, false, false, false, false},
      {"DestroyNow child", [](Engine& e, SceneObject*, SceneObject* c, Recorder*) { e.DestroyNow(c); }, true, false, false, false},
      {"DestroyNow component", [](Engine& e, SceneObject*, SceneObject*, Recorder* r) { e.DestroyNow(r); }, true, true, false, false},
      {"Destroy waits", [](Engine& e, SceneObject* p, SceneObject*, Recorder*) { e.Destroy(p); }, true, true, true, false},
      {"Destroy at frame end", [](Engine& e, SceneObject* p, SceneObject*, Recorder*) { e.Destroy(p); }, false, false, false, true},
      {"Destroy component at frame end", [](Engine& e, SceneObject*, SceneObject*, Recorder* r) { e.Destroy(r); }, true, true, false, true},
      {"deactivation keeps all", [](Engine&, SceneObject* p, SceneObject*, Recorder*) { p->SetActive(false); }, true, true, true, true},
  };
  for (auto& c : cases) {
    SceneObject* p = engine.CreateObject("P");
    SceneObject* ch = engine.CreateObject("C", &p->GetTransform());
    auto* r = ch->AddComponent<Recorder>();
    Ref<SceneObject> pr(p), cr(ch);
    Ref<Recorder> rr(r);
    Ref<Transform> tr(&ch->GetTransform());
    c.remove(engine, p, ch, r);
    if (c.afterFrame) Frame();
    EXPECT_EQ(static_cast<bool>(pr), c.parentAlive) << c.name;
    EXPECT_EQ(static_cast<bool>(cr), c.childAlive) << c.name;
    // An object's transform lives exactly as long as the object, so it shares the child's
    // expectation and has no column of its own.
    EXPECT_EQ(static_cast<bool>(tr), c.childAlive) << c.name;
    EXPECT_EQ(static_cast<bool>(rr), c.compAlive) << c.name;
    // Clears what the case left behind, including a parent with a pending Destroy, so that the
    // next case begins with an empty scene.
    if (pr) engine.DestroyNow(pr.Get());
  }
}

TEST_F(LifecycleTest, RefsEmptyAfterSceneLoadButNotForKeptObjects) {
  // Registers a function that builds the scene by filling the list of root objects, made detached
  // because they do not belong to a scene yet. Returning true reports success.
  engine.SceneList().Register("Next", [](auto& roots, std::string&) {
    roots.push_back(SceneObject::CreateDetached("Fresh"));
    return true;
  });
  Ref<SceneObject> gone(engine.CreateObject("Old"));
  SceneObject* kept = engine.CreateObject("Manager");
  engine.KeepAcrossLoads(kept);
  Ref<SceneObject> keptRef(kept);
  ASSERT_TRUE(engine.LoadScene("Next"));
  EXPECT_TRUE(gone) << "a load is applied at the end of the frame";
  Frame();
  EXPECT_FALSE(gone);
  EXPECT_TRUE(keptRef);
  EXPECT_EQ(engine.ActiveSceneName(), "Next");
  EXPECT_NE(engine.FindObject("Fresh"), nullptr);
  // The kept object is still the same instance, not a new one of the same name.
  EXPECT_EQ(engine.FindObject("Manager"), kept);
}

TEST_F(LifecycleTest, TransformAndObjectDestroyRules) {
  LogCapture log;
  SceneObject* o = engine.CreateObject("A");
  // A transform is removed only together with its object, so this request is refused with an error
  // and changes nothing.
  engine.DestroyNow(&o->GetTransform());
  EXPECT_TRUE(o->IsAlive());
  EXPECT_TRUE(log.Contains("Transform cannot be removed", LogLevel::Error));
  auto detached = SceneObject::CreateDetached("Template");
  // The object was never put into a scene, so the engine refuses to destroy it and it stays with
  // the pointer that owns it here.
  engine.DestroyNow(detached.get());
  EXPECT_TRUE(detached->IsAlive());
  EXPECT_TRUE(log.Contains("not in a scene", LogLevel::Error));
}

TEST_F(LifecycleTest, FrameListsSkipTypesThatDoNotOverride) {
  EXPECT_EQ(TypeOf<Quiet>().callbacks, 0u);
  // The mask covers the calls made every frame or physics step and nothing else: Recorder also
  // overrides OnCreate, OnStart and others, which add no bit.
  EXPECT_EQ(TypeOf<Recorder>().callbacks, kCallsOnFrame | kCallsOnLateFrame | kCallsOnPhysicsStep);
}

}  // namespace
}  // namespace sk

namespace sk {
namespace {

class Thrower : public Behaviour {
  SK_COMPONENT(Thrower)
 public:
  int frames = 0;
  void OnCreate() override { throw std::runtime_error("bad create"); }
  void OnFrame() override {
    // Counted before the throw, so the number shows how often the call was made and not how often
    // it finished.
    ++frames;
    throw std::runtime_error("bad frame");
  }
};
SK_REGISTER_COMPONENT(Thrower)

TEST(LifecycleErrors, AThrowingCallbackIsReportedAndTheFrameGoesOn) {
  Engine engine;
  LogCapture log;
  // OnCreate throws while the component is being added. The error is logged, and the component is
  // still returned and goes on getting frame calls.
  auto* t = engine.CreateObject("T")->AddComponent<Thrower>();
  auto* after = engine.CreateObject("After")->AddComponent<Recorder>();
  after->tag = "After";
  g_calls.clear();
  engine.Frame(1.0 / 60);
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(log.Contains("OnCreate of 'Thrower' on 'T' threw: bad create", LogLevel::Error));
  EXPECT_TRUE(log.Contains("a frame call of 'Thrower' on 'T' threw: bad frame", LogLevel::Error));
  // Two frames, two calls: a behaviour that threw is not switched off.
  EXPECT_EQ(t->frames, 2);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "After.OnFrame@2"), 1) << "the behaviour after it still runs";
}

}  // namespace
}  // namespace sk

namespace sk {
namespace {

struct Counter : EngineSystem {
  // The hook captures this, so the system must live as long as the engine can still run its hooks.
  explicit Counter(Engine& e) { e.AddHook(FrameStage::FrameEnd, [this] { ++frames; }); }
  ~Counter() override { ++destroyed; }
  int frames = 0;
  // Static because it is read after the instance is gone. The test sets it to 0 first, as it keeps
  // its value between runs in one process.
  static inline int destroyed = 0;
};

TEST(EngineSystems, MadeOnFirstUsePerEngineAndFreedWithIt) {
  Counter::destroyed = 0;
  {
    Engine a;
    // The first request builds the system and with it the hook that counts frames. The second one
    // returns the same object, so no second hook is added.
    Counter& c = a.System<Counter>();
    EXPECT_EQ(&a.System<Counter>(), &c);
    a.Frame(1.0 / 60);
    EXPECT_EQ(c.frames, 1);
    Engine b;
    // Asking does not create the system, so b never has a Counter and the final count of destroyed
    // ones is 1, the one that a owned.
    EXPECT_FALSE(b.HasSystem<Counter>()) << "a second engine has its own";
  }
  EXPECT_EQ(Counter::destroyed, 1);
}

}  // namespace
}  // namespace sk
