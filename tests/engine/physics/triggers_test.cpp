// Contact pairs and their calls: which pairs exist, enter/stay/exit across physics steps, and what happens
// when colliders leave the world or callbacks tear things down in the middle of a step.
#include "engine/core/engine.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sk {
namespace {

// Drives trigger pairs through physics steps and compares the calls behaviours receive, in exact
// order, with an expected log. Probes on the objects write each enter, stay and exit into this
// shared list, Take hands the list over and empties it, and Steps advances the engine between
// checks. Most scenes are built from a Gate, a box trigger with no body, and a Ball, a solid
// sphere with one. The order in which a test creates them matters, because it fixes the order of
// the expected calls. Since the log is shared by the tests, it is cleared before each one.
std::vector<std::string> g_log;

class TriggerProbe : public Behaviour {
  SK_COMPONENT(TriggerProbe)
 public:
  // Optional hook that lets a test destroy or disable things from inside a contact call; `what` is
  // "enter", "stay" or "exit".
  std::function<void(TriggerProbe&, Collider&, const std::string&)> onContact;
  void OnTriggerEnter(Collider& other) override { Note("enter", other); }
  void OnTriggerStay(Collider& other) override { Note("stay", other); }
  void OnTriggerExit(Collider& other) override { Note("exit", other); }

 private:
  void Note(const std::string& what, Collider& other) {
    // Written before the hook runs, so the call that destroys something still appears in the log.
    // Receiver first, then the other object: "Gate enter Ball" is a call on the gate.
    g_log.push_back(GetObject().Name() + " " + what + " " + other.GetObject().Name());
    if (onContact) onContact(*this, other, what);
  }
};
SK_REGISTER_COMPONENT(TriggerProbe)

// Moves a body inside its own OnPhysicsStep, as game code would.
class StepMover : public Behaviour {
  SK_COMPONENT(StepMover)
 public:
  Vec3 target{0.f};
  // One-shot switch. It is cleared before the move is asked for, so arming once gives one move and
  // one log line.
  bool armed = false;
  void OnPhysicsStep() override {
    if (!armed) return;
    armed = false;
    GetComponent<PhysicsBody>()->MoveTo(target);
    // Reads the position after MoveTo, so the line records that the body has not moved yet at this
    // point in the step.
    g_log.push_back(GetObject().Name() + " asked, still at x=" + std::to_string(int(GetTransform().Position().x)));
  }
};
SK_REGISTER_COMPONENT(StepMover)

using Log = std::vector<std::string>;

// Emptying the log here means each check sees just the calls since the previous one, and an
// unexpected call cannot hide behind an earlier match.
Log Take() {
  Log l = g_log;
  g_log.clear();
  return l;
}

// Runs 1/60 s frames until `n` more physics steps have run (steps come every 0.02 s of game time).
void Steps(Engine& engine, int n = 1) {
  PhysicsWorld& w = engine.System<PhysicsWorld>();
  uint64_t target = w.StepCount() + static_cast<uint64_t>(n);
  // At 0.02 s a step takes about 1.2 frames, so 10 * n + 10 frames is ample, and the cap keeps a
  // stalled world from looping for ever. No frame is long enough for two steps, so the count can
  // be matched exactly.
  for (int guard = 0; w.StepCount() < target && guard < 10 * n + 10; ++guard) engine.Frame(1.0 / 60.0);
  ASSERT_EQ(w.StepCount(), target);
}

SceneObject* Place(Engine& e, const std::string& name, Vec3 pos, Transform* parent = nullptr) {
  SceneObject* o = e.CreateObject(name, parent);
  // Set after parenting, so `pos` is a world position for child objects as well.
  o->GetTransform().SetPosition(pos);
  return o;
}

// A box trigger volume with a probe.
SceneObject* Gate(Engine& e, const std::string& name, Vec3 pos, Vec3 size = Vec3(2.f)) {
  SceneObject* o = Place(e, name, pos);
  o->AddComponent<TriggerProbe>();
  auto* box = o->AddComponent<BoxCollider>();
  box->SetSize(size);
  // No PhysicsBody is added, so a gate pairs just with colliders that bring a body themselves; two
  // gates in the same place stay silent.
  box->SetIsTrigger(true);
  return o;
}

// A kinematic body with a solid sphere and a probe.
SceneObject* Ball(Engine& e, const std::string& name, Vec3 pos, float radius = 0.5f) {
  SceneObject* o = Place(e, name, pos);
  o->AddComponent<TriggerProbe>();
  o->AddComponent<SphereCollider>()->SetRadius(radius);
  // The body is what lets a gate notice the ball, and MoveTo on it is how the tests move the ball.
  o->AddComponent<PhysicsBody>();
  return o;
}

class TriggerTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log.clear(); }
  // Checks the fixture's engine after each test. Tests that build their own engines per case call
  // Validate on those themselves.
  void TearDown() override { EXPECT_EQ(engine.System<PhysicsWorld>().Validate(), ""); }
  Engine engine;
};

TEST_F(TriggerTest, EnterStayExitFollowKinematicMoves) {
  Gate(engine, "Gate", {0, 0, 0});
  SceneObject* ball = Ball(engine, "Ball", {5, 0, 0});
  Steps(engine);
  EXPECT_EQ(Take(), Log{});

  // The gate reaches x = 1 and the ball at 5 starts at 4.5, so the pair can begin only once this
  // move has landed.
  ball->GetComponent<PhysicsBody>()->MoveTo({0, 0, 0});
  EXPECT_EQ(ball->GetTransform().Position().x, 5.f) << "the move waits for the physics step";
  Steps(engine);
  EXPECT_EQ(ball->GetTransform().Position().x, 0.f);
  EXPECT_EQ(Take(), (Log{"Gate enter Ball", "Ball enter Gate"})) << "both objects, earlier collider first";
  EXPECT_EQ(engine.System<PhysicsWorld>().PairCount(), 1u);

  // Two steps give two rounds of stay calls, in the same order as the enter calls, and no further
  // enter.
  Steps(engine, 2);
  EXPECT_EQ(Take(), (Log{"Gate stay Ball", "Ball stay Gate", "Gate stay Ball", "Ball stay Gate"}));

  ball->GetComponent<PhysicsBody>()->MoveTo({5, 0, 0});
  Steps(engine);
  EXPECT_EQ(Take(), (Log{"Gate exit Ball", "Ball exit Gate"}));
  Steps(engine);
  EXPECT_EQ(Take(), Log{});
  EXPECT_EQ(engine.System<PhysicsWorld>().PairCount(), 0u);
}

TEST_F(TriggerTest, MoveAskedInOnPhysicsStepLandsBeforeThatStepsContacts) {
  Gate(engine, "Gate", {0, 0, 0});
  SceneObject* ball = Ball(engine, "Ball", {5, 0, 0});
  auto* mover = ball->AddComponent<StepMover>();
  Steps(engine);  // starts the behaviours
  Take();
  // The target is left at its default, the origin, which is the middle of the gate.
  mover->armed = true;
  Steps(engine);
  // The order is the point here: OnPhysicsStep runs first, then the requested move lands, then
  // contacts are worked out, all in one step. If contacts came before the move, the two enter
  // lines would be absent until a later step.
  EXPECT_EQ(Take(), (Log{"Ball asked, still at x=5", "Gate enter Ball", "Ball enter Gate"}));
  ball->GetComponent<PhysicsBody>()->MoveRotation(AngleAxis(90, {0, 1, 0}));
  Steps(engine);
  EXPECT_NEAR(QuatAngle(ball->GetTransform().Rotation(), AngleAxis(90, {0, 1, 0})), 0.f, 1e-3f);
}

TEST_F(TriggerTest, PairRules) {
  // Where the collider's body comes from. The table shows the rule: overlapping colliders pair
  // when at least one is a trigger and at least one has an enabled body, with a mover counting as
  // a body.
  enum class Owner { Static, Body, ParentBody, Mover, DisabledBody };
  struct Side {
    bool trigger;
    Owner owner;
  };
  struct Case {
    std::string name;
    Side a, b;
    bool pairs;
  };
  const std::vector<Case> cases = {
      {"trigger and static solid", {true, Owner::Static}, {false, Owner::Static}, false},
      {"two static triggers", {true, Owner::Static}, {true, Owner::Static}, false},
      {"static trigger and solid body", {true, Owner::Static}, {false, Owner::Body}, true},
      {"trigger body and static solid", {true, Owner::Body}, {false, Owner::Static}, true},
      {"solid body and static solid", {false, Owner::Body}, {false, Owner::Static}, false},
      {"two solid bodies", {false, Owner::Body}, {false, Owner::Body}, false},
      {"two trigger bodies", {true, Owner::Body}, {true, Owner::Body}, true},
      {"trigger whose body is on the parent", {true, Owner::ParentBody}, {false, Owner::Static}, true},
      {"static trigger and a mover", {true, Owner::Static}, {false, Owner::Mover}, true},
      {"static trigger and a disabled body", {true, Owner::Static}, {false, Owner::DisabledBody}, false},
  };
  for (const Case& c : cases) {
    Engine e;
    g_log.clear();
    auto make = [&](const std::string& name, Side s, Vec3 pos) {
      SceneObject* holder = nullptr;
      // The body goes on a separate parent object, so the collider has to find it by looking
      // upwards.
      if (s.owner == Owner::ParentBody) {
        holder = Place(e, name + "Rig", pos);
        holder->AddComponent<PhysicsBody>();
      }
      SceneObject* o = holder ? Place(e, name, pos, &holder->GetTransform()) : Place(e, name, pos);
      o->AddComponent<TriggerProbe>();
      Collider* col;
      if (s.owner == Owner::Mover) col = o->AddComponent<CharacterMover>();
      else col = o->AddComponent<SphereCollider>();
      col->SetIsTrigger(s.trigger);
      if (s.owner == Owner::Body) o->AddComponent<PhysicsBody>();
      // A disabled body counts as none, which leaves this row with a static trigger and a static
      // solid.
      if (s.owner == Owner::DisabledBody) o->AddComponent<PhysicsBody>()->SetEnabled(false);
    };
    // A is made first and so hears first. The spheres are 0.5 apart with radii adding up to 1, so
    // the shapes overlap in each sphere row and a missing pair comes from the rules, not from
    // distance.
    make("A", c.a, {0, 0, 0});
    make("B", c.b, {0.5f, 0, 0});
    Steps(e);
    EXPECT_EQ(e.System<PhysicsWorld>().PairCount(), c.pairs ? 1u : 0u) << c.name;
    EXPECT_EQ(Take(), c.pairs ? (Log{"A enter B", "B enter A"}) : Log{}) << c.name;
    EXPECT_EQ(e.System<PhysicsWorld>().Validate(), "") << c.name;
  }
}

TEST_F(TriggerTest, TwoCollidersOfOneBodyNeverPair) {
  SceneObject* rig = Place(engine, "Rig", {0, 0, 0});
  rig->AddComponent<SphereCollider>();
  rig->AddComponent<PhysicsBody>();
  // A trigger on top of a solid sphere, with a body above it: this would pair under the table's
  // rule, except that both colliders belong to the same body.
  SceneObject* sensor = Place(engine, "Sensor", {0, 0, 0}, &rig->GetTransform());
  sensor->AddComponent<TriggerProbe>();
  sensor->AddComponent<BoxCollider>()->SetIsTrigger(true);
  Steps(engine);
  EXPECT_EQ(Take(), Log{});
  // Confirms the reason for the silence: the sensor has no body of its own and uses the one on its
  // parent.
  EXPECT_EQ(sensor->GetComponent<BoxCollider>()->AttachedBody(), rig->GetComponent<PhysicsBody>());
}

TEST_F(TriggerTest, LeavingTheWorldInsideSendsNoExitAndComingBackEntersAgain) {
  // A collider that comes back has joined again, later than the other: it now hears second.
  const Log gateRejoined{"Ball enter Gate", "Gate enter Ball"};
  const Log ballRejoined{"Gate enter Ball", "Ball enter Gate"};
  struct Case {
    std::string name;
    std::function<void(SceneObject* gate, SceneObject* ball)> leave, comeBack;
    Log again;
  };
  const std::vector<Case> cases = {
      {"trigger collider disabled",
       [](SceneObject* g, SceneObject*) { g->GetComponent<BoxCollider>()->SetEnabled(false); },
       [](SceneObject* g, SceneObject*) { g->GetComponent<BoxCollider>()->SetEnabled(true); }, gateRejoined},
      {"trigger object deactivated", [](SceneObject* g, SceneObject*) { g->SetActive(false); },
       [](SceneObject* g, SceneObject*) { g->SetActive(true); }, gateRejoined},
      {"body's collider disabled",
       [](SceneObject*, SceneObject* b) { b->GetComponent<SphereCollider>()->SetEnabled(false); },
       [](SceneObject*, SceneObject* b) { b->GetComponent<SphereCollider>()->SetEnabled(true); }, ballRejoined},
      {"body object deactivated", [](SceneObject*, SceneObject* b) { b->SetActive(false); },
       [](SceneObject*, SceneObject* b) { b->SetActive(true); }, ballRejoined},
  };
  for (const Case& c : cases) {
    Engine e;
    g_log.clear();
    SceneObject* gate = Gate(e, "Gate", {0, 0, 0});
    SceneObject* ball = Ball(e, "Ball", {0, 0, 0});
    // The first step gives the enter calls and the second the stay calls, so the pair is well
    // established before one side leaves.
    Steps(e, 2);
    EXPECT_EQ(Take(), (Log{"Gate enter Ball", "Ball enter Gate", "Gate stay Ball", "Ball stay Gate"})) << c.name;
    c.leave(gate, ball);
    // Checked before another step runs: leaving the world drops the pair immediately instead of
    // waiting for the next contact pass.
    EXPECT_EQ(e.System<PhysicsWorld>().PairCount(), 0u) << c.name << ": the pair goes at once";
    Steps(e, 2);
    EXPECT_EQ(Take(), Log{}) << c.name << ": no exit to either side";
    c.comeBack(gate, ball);
    Steps(e);
    EXPECT_EQ(Take(), c.again) << c.name;
    EXPECT_EQ(e.System<PhysicsWorld>().Validate(), "") << c.name;
  }
}

TEST_F(TriggerTest, LeavingAndComingBackBetweenStepsStillEntersAgain) {
  SceneObject* gate = Gate(engine, "Gate", {0, 0, 0});
  Ball(engine, "Ball", {0, 0, 0});
  Steps(engine);
  Take();
  // No step runs between these two lines, so comparing overlaps from step to step would see no
  // difference. The pair has to be dropped by the leaving itself.
  gate->SetActive(false);
  gate->SetActive(true);
  Steps(engine);
  EXPECT_EQ(Take(), (Log{"Ball enter Gate", "Gate enter Ball"})) << "not a stay: the trigger left in between";
}

TEST_F(TriggerTest, DestroyedInsideSendsNoExit) {
  SceneObject* gate = Gate(engine, "Gate", {0, 0, 0});
  SceneObject* ball = Ball(engine, "Ball", {0, 0, 0});
  // A second gate that keeps its pair with the ball, to show that destroying one trigger leaves
  // the other's contact running.
  Gate(engine, "Other", {0, 0, 0});
  Steps(engine);
  Take();
  DestroyNow(gate);
  Steps(engine);
  EXPECT_EQ(Take(), (Log{"Ball stay Other", "Other stay Ball"})) << "the ball hears nothing of the gate";
  Destroy(ball);  // at the end of the frame, so a step in this frame may still see it
  Steps(engine, 2);
  // How many stay lines appear depends on whether a step falls in the frame that destroys the
  // ball, so the test rules out exit lines and does not fix the whole log.
  for (const std::string& line : Take()) EXPECT_EQ(line.find("exit"), std::string::npos) << line;
  // The collider of "Other" is the one left, and with the ball gone it has nothing to pair with.
  EXPECT_EQ(engine.System<PhysicsWorld>().ColliderCount(), 1u);
  EXPECT_EQ(engine.System<PhysicsWorld>().PairCount(), 0u);
}

TEST_F(TriggerTest, CallbacksMayDestroyTheOtherObject) {
  SceneObject* gate = Gate(engine, "Gate", {0, 0, 0});
  gate->AddComponent<TriggerProbe>();  // a second listener on the same object, after the destroying one
  gate->GetComponent<TriggerProbe>()->onContact = [](TriggerProbe&, Collider& other, const std::string& what) {
    if (what == "enter") DestroyNow(&other.GetObject());
  };
  Ball(engine, "Ball", {0, 0, 0});
  Steps(engine);
  // Two listeners on the gate and one on the ball were due a call. The first destroys the ball, so
  // the second listener and the ball's probe must both be skipped.
  EXPECT_EQ(Take(), (Log{"Gate enter Ball"})) << "no call with a dead collider, on either object";
  Steps(engine);
  EXPECT_EQ(Take(), Log{});
}

TEST_F(TriggerTest, CallbacksMayDestroyThemselvesOrLaterPairs) {
  // Ball overlaps three gates; the first gate's enter destroys itself and the third gate.
  SceneObject* first = Gate(engine, "First", {0, 0, 0});
  Gate(engine, "Second", {0, 0, 0});
  SceneObject* third = Gate(engine, "Third", {0, 0, 0});
  // Removes a pair whose calls are still to come as well as the object being called, while the
  // step is working through its contacts.
  first->GetComponent<TriggerProbe>()->onContact = [&](TriggerProbe& self, Collider&, const std::string& what) {
    if (what != "enter") return;
    DestroyNow(third);
    DestroyNow(&self.GetObject());
  };
  Ball(engine, "Ball", {0, 0, 0});
  Steps(engine);
  // After the first line the ball gets no call about First, and the pair with Third sends nothing.
  // The pair with Second, lying between them, still makes both of its calls.
  EXPECT_EQ(Take(), (Log{"First enter Ball", "Second enter Ball", "Ball enter Second"}));
  Steps(engine);
  EXPECT_EQ(Take(), (Log{"Second stay Ball", "Ball stay Second"}));
}

TEST_F(TriggerTest, CallbacksMayDisableColliders) {
  // A pick-up switches its own trigger off when taken: the pair ends without an exit.
  SceneObject* gate = Gate(engine, "Pickup", {0, 0, 0});
  gate->GetComponent<TriggerProbe>()->onContact = [](TriggerProbe& self, Collider&, const std::string& what) {
    // Disabling differs from destroying: the pickup's collider still exists, so the ball hears its
    // enter as well. No stay follows in the two later steps, because the pair is gone.
    if (what == "enter") self.GetComponent<BoxCollider>()->SetEnabled(false);
  };
  Ball(engine, "Ball", {0, 0, 0});
  Steps(engine, 3);
  EXPECT_EQ(Take(), (Log{"Pickup enter Ball", "Ball enter Pickup"}));
  // Switching it back on makes it join again, after the ball, so the ball now hears first.
  gate->GetComponent<BoxCollider>()->SetEnabled(true);
  Steps(engine);
  EXPECT_EQ(Take(), (Log{"Ball enter Pickup", "Pickup enter Ball"}));
}

TEST_F(TriggerTest, CallsComeInTheOrderCollidersJoined) {
  Gate(engine, "T1", {0, 0, 0});
  Gate(engine, "T2", {0, 0, 0});
  SceneObject* ball = Ball(engine, "Ball", {10, 0, 0});
  // Made after the ball on purpose, so that the ball is the later collider against T1 and T2 but
  // the earlier one against T3.
  Gate(engine, "T3", {0, 0, 0});
  ball->GetComponent<PhysicsBody>()->MoveTo({0, 0, 0});
  Steps(engine);
  EXPECT_EQ(Take(), (Log{"T1 enter Ball", "Ball enter T1", "T2 enter Ball", "Ball enter T2", "Ball enter T3",
                         "T3 enter Ball"}))
      << "pairs by join order; within a pair the collider that joined first hears first";
}

TEST_F(TriggerTest, CollidersFollowTheirTransforms) {
  SceneObject* rig = Place(engine, "Rig", {0, 0, 0});
  SceneObject* zone = Place(engine, "Zone", {0, 0, 0}, &rig->GetTransform());
  zone->AddComponent<TriggerProbe>();
  auto* sphere = zone->AddComponent<SphereCollider>();
  sphere->SetIsTrigger(true);
  // The trigger sits 1 ahead of its object along z, so turning the parent can move it even though
  // the object itself stays at the origin.
  sphere->SetCenter({0, 0, 1});
  // With radius 0.25 the ball's near side is at x = 2.75, the figure the trigger has to reach in
  // the steps below.
  Ball(engine, "Ball", {3, 0, 0}, 0.25f);
  Steps(engine);
  EXPECT_EQ(Take(), Log{});

  // Turning the parent swings the centre round to (1, 0, 0); scaling it by 2 makes that (2, 0, 0), radius 1.
  rig->GetTransform().SetLocalRotation(AngleAxis(90, {0, 1, 0}));
  rig->GetTransform().SetLocalScale({2, 2, 2});
  Steps(engine);
  EXPECT_EQ(Take(), (Log{"Zone enter Ball", "Ball enter Zone"}));

  sphere->SetRadius(0.3f);  // world radius 0.6 now: 2.6 < 2.75
  Steps(engine);
  EXPECT_EQ(Take(), (Log{"Zone exit Ball", "Ball exit Zone"}));

  // Shifts the trigger's centre from 2 to 2.5; with world radius 0.6 it reaches 3.1, past 2.75,
  // and enters again.
  rig->GetTransform().SetPosition({0.5f, 0, 0});  // a plain transform move, no body involved
  Steps(engine);
  EXPECT_EQ(Take(), (Log{"Zone enter Ball", "Ball enter Zone"}));
}

TEST_F(TriggerTest, AMoverIsABodyForTriggers) {
  // Two units wide about (0, 1, 3), so it covers z from 2 to 4 and the walker at z = 0 starts
  // outside.
  Gate(engine, "Zone", {0, 1, 3});
  SceneObject* walker = Place(engine, "Walker", {0, 0, 0});
  walker->AddComponent<TriggerProbe>();
  // No PhysicsBody is added to the walker; the mover is both the collider and the body that makes
  // the pair possible.
  auto* mover = walker->AddComponent<CharacterMover>();
  mover->SetCenter({0, 1, 0});
  std::string otherType;
  walker->GetComponent<TriggerProbe>()->onContact = [&](TriggerProbe&, Collider& other, const std::string&) {
    // The callback receives the other side as a plain Collider, and its reported type must still
    // be that of the actual component.
    otherType = other.Type().name;
  };
  Steps(engine);
  EXPECT_EQ(Take(), Log{});
  // Carries the walker to z = 3, inside the zone. The trigger does not hold it back as a solid box
  // would, or the enter calls would not come.
  mover->Move({0, 0, 3});
  Steps(engine);
  EXPECT_EQ(Take(), (Log{"Zone enter Walker", "Walker enter Zone"}));
  EXPECT_EQ(otherType, "BoxCollider");
}

}  // namespace
}  // namespace sk
