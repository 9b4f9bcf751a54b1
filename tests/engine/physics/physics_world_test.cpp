// Colliders in the world: shapes that follow position, rotation and scale, fields that data can set, the
// queries, and the broad phase agreeing with a brute-force check while things move, join and leave.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace sk {
namespace {

// Builds small scenes of colliders and compares what they and the physics world report with values
// worked out by hand or with a plain scan over all colliders. Tests change transforms, flags and
// fields; where poses have changed, the world takes them up through SyncTransforms or Step before
// its queries and pair count are compared. The two random tests use fixed seeds and also ask the
// world to validate itself. PairTracker records trigger events by object name in one set shared by
// all its instances, so the objects in its test need unique names and the set is cleared before
// use.
SceneObject* Place(Engine& e, const std::string& name, Vec3 pos, Transform* parent = nullptr) {
  SceneObject* o = e.CreateObject(name, parent);
  o->GetTransform().SetPosition(pos);
  return o;
}

void ExpectNear(Vec3 a, Vec3 b, const std::string& what) {
  EXPECT_NEAR(glm::length(a - b), 0.f, 1e-4f) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                               << b.x << ", " << b.y << ", " << b.z << ")";
}

TEST(PhysicsWorld, ShapesFollowPositionRotationAndScale) {
  Engine e;
  SceneObject* o = Place(e, "Thing", {1, 2, 3});
  o->GetTransform().SetLocalRotation(AngleAxis(90, {0, 0, 1}));
  o->GetTransform().SetLocalScale({2, -3, 0.5f});

  auto* sphere = o->AddComponent<SphereCollider>();
  sphere->SetCenter({1, 0, 0});
  sphere->SetRadius(0.5f);
  // Scale applies first, then rotation, then position: (1, 0, 0) becomes (2, 0, 0), turns to (0,
  // 2, 0) and lands at (1, 4, 3). The radius takes the axis with the largest magnitude, 0.5 * 3 =
  // 1.5, so the negative scale still gives a positive radius.
  auto s = std::get<SphereShape>(sphere->WorldShape());
  ExpectNear(s.center, {1, 4, 3}, "sphere centre: x scaled by 2, then turned onto +y");
  EXPECT_FLOAT_EQ(s.radius, 1.5f) << "radius times the largest axis scale, by magnitude";

  auto* box = o->AddComponent<BoxCollider>();
  box->SetSize({1, 1, 2});
  auto b = std::get<BoxShape>(box->WorldShape());
  ExpectNear(b.center, {1, 2, 3}, "box centre");
  // Half the size times the scale by magnitude: (0.5, 0.5, 1) with (2, 3, 0.5). The extents stay
  // in the box's own axes, and the rotation shows up only in axes.
  ExpectNear(b.half, {1, 1.5f, 0.5f}, "box half extents");
  ExpectNear(b.axes[0], {0, 1, 0}, "box x axis turned onto +y");
  EXPECT_NEAR(std::abs(b.axes[1].x), 1.f, 1e-5f) << "box y axis turned onto x (mirrored by the negative scale)";

  auto* capsule = o->AddComponent<CapsuleCollider>();
  capsule->SetDirection(0);
  capsule->SetRadius(0.25f);
  capsule->SetHeight(4);
  auto c = std::get<CapsuleShape>(capsule->WorldShape());
  // The capsule lies along its local x, so the y and z scales widen it: 0.25 * max(3, 0.5) = 0.75.
  // The x scale of 2 stretches its height.
  EXPECT_FLOAT_EQ(c.radius, 0.75f) << "radius times the larger of the y and z scales";
  // Full height 4 * 2 = 8 along world y, minus the caps: the core runs 4 - 0.75 each way.
  ExpectNear(c.a, {1, 2 - 3.25f, 3}, "capsule end a");
  ExpectNear(c.b, {1, 2 + 3.25f, 3}, "capsule end b");

  capsule->SetHeight(0.5f);  // world height 1, no more than its diameter: a sphere
  c = std::get<CapsuleShape>(capsule->WorldShape());
  // Half the height, 0.5, is less than the radius of 0.75; the core length stops at zero instead
  // of turning negative, so both ends meet.
  ExpectNear(c.a, c.b, "a capsule no taller than wide has a point core");

  // A child inherits the parent's pose; the world reads it at the next sync.
  SceneObject* child = Place(e, "Child", {0, 0, 0}, &o->GetTransform());
  auto* inner = child->AddComponent<SphereCollider>();
  EXPECT_FLOAT_EQ(std::get<SphereShape>(inner->WorldShape()).radius, 1.5f);
}

TEST(PhysicsWorld, FieldsAreReflectedCopiedAndChecked) {
  Engine e;
  SceneObject* o = Place(e, "Proto", {0, 0, 0});
  auto* box = o->AddComponent<BoxCollider>();
  box->SetSize({1, 2, 3});
  box->SetCenter({0, 1, 0});
  box->SetIsTrigger(true);
  auto* mover = o->AddComponent<CharacterMover>();
  mover->SetStepOffset(0.4f);
  mover->SetSlopeLimit(30);

  struct Want {
    Component* c;
    std::vector<std::string> names;
  };
  for (const Want& w : std::vector<Want>{
           {box, {"_center", "_isTrigger", "_size"}},
           {mover, {"_center", "_isTrigger", "_radius", "_height", "_stepOffset", "_slopeLimit", "_skinWidth"}},
       }) {
    FieldLister l;
    w.c->Reflect(l);
    std::vector<std::string> names;
    for (auto& f : l.fields) names.push_back(f.name);
    EXPECT_EQ(names, w.names) << w.c->Type().name;
  }
  CapsuleCollider capsuleFields;
  FieldLister cl;
  capsuleFields.Reflect(cl);
  EXPECT_EQ(cl.fields.size(), 5u) << "_center, _isTrigger, _radius, _height, _direction";

  SceneObject* copy = Instantiate(*o);
  auto* box2 = copy->GetComponent<BoxCollider>();
  EXPECT_EQ(box2->Size(), Vec3(1, 2, 3));
  EXPECT_EQ(box2->Center(), Vec3(0, 1, 0));
  EXPECT_TRUE(box2->IsTrigger());
  EXPECT_TRUE(box2->IsInWorld());
  EXPECT_FLOAT_EQ(copy->GetComponent<CharacterMover>()->StepOffset(), 0.4f);
  EXPECT_FLOAT_EQ(copy->GetComponent<CharacterMover>()->SlopeLimit(), 30.f);

  {
    LogCapture capture;
    box->SetSize({-1, 1, 1});
    mover->SetSlopeLimit(120);
    auto* sphere = o->AddComponent<SphereCollider>();
    sphere->SetRadius(std::nanf(""));
    // One line for each refused setter, in call order. ASSERT stops the test here on a wrong
    // count, as the lines are indexed below.
    ASSERT_EQ(capture.Lines().size(), 3u);
    EXPECT_NE(capture.Lines()[0].text.find("BoxCollider on 'Proto'"), std::string::npos) << capture.Lines()[0].text;
    EXPECT_NE(capture.Lines()[0].text.find("_size"), std::string::npos);
    EXPECT_NE(capture.Lines()[1].text.find("_slopeLimit"), std::string::npos);
    EXPECT_EQ(box->Size(), Vec3(1, 2, 3)) << "a refused value leaves the field as it was";
    EXPECT_FLOAT_EQ(sphere->Radius(), 0.5f);
  }
  {
    // Values loaded from data are repaired, with a line each, when the collider joins the world.
    auto detached = SceneObject::CreateDetached("Loaded");
    auto* capsule = detached->AddComponent<CapsuleCollider>();
    FieldLister l;
    capsule->Reflect(l);
    for (auto& f : l.fields) {
      // Writing through the field's pointer skips the checks in the setters, so bad values get in
      // as they would from data. The casts must match the field types: int for _direction, float
      // for _radius.
      if (std::string(f.name) == "_direction") *static_cast<int*>(f.value) = 7;
      if (std::string(f.name) == "_radius") *static_cast<float*>(f.value) = -2;
    }
    LogCapture capture;
    // Joining is when the values are repaired: the radius of -2 becomes 2 and the direction 7
    // becomes 1. The engine takes over the object, and capsule still points to the same component
    // afterwards.
    e.Adopt(std::move(detached));
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_NE(capture.Lines()[0].text.find("_radius"), std::string::npos);
    EXPECT_NE(capture.Lines()[1].text.find("_direction"), std::string::npos);
    EXPECT_EQ(capsule->Direction(), 1);
    EXPECT_FLOAT_EQ(capsule->Radius(), 2.f);
  }
}

TEST(PhysicsWorld, RaycastFindsTheNearestCollider) {
  Engine e;
  PhysicsWorld& world = e.System<PhysicsWorld>();
  SceneObject* ground = Place(e, "Ground", {0, -0.5f, 50});
  ground->AddComponent<BoxCollider>()->SetSize({20, 1, 200});  // far wider than a cell
  SceneObject* crate = Place(e, "Crate", {0, 0.5f, 30});
  crate->AddComponent<BoxCollider>();
  SceneObject* zone = Place(e, "Zone", {0, 0.5f, 20});
  auto* zoneCollider = zone->AddComponent<SphereCollider>();
  zoneCollider->SetIsTrigger(true);
  SceneObject* pole = Place(e, "Pole", {0, 0, 80});
  pole->AddComponent<CapsuleCollider>()->SetHeight(6);

  struct Case {
    std::string name;
    Vec3 origin, direction;
    float maxDistance;
    TriggerQuery triggers;
    std::string hitName;
    float distance;
  };
  // The ray along z at y = 0.5 meets the zone at 20 - 0.5 = 19.5 and the crate at 30 - 0.5 = 29.5.
  // The crate case passes a direction of length 5 and still expects 29.5, so distances are in
  // world units, not multiples of the direction. A ray that starts inside a box does not hit that
  // box.
  const std::vector<Case> cases = {
      {"down onto the ground", {3, 10, 0}, {0, -1, 0}, kInfinity, TriggerQuery::Include, "Ground", 10},
      {"along the beach, trigger first", {0, 0.5f, 0}, {0, 0, 1}, kInfinity, TriggerQuery::Include, "Zone", 19.5f},
      {"along the beach, triggers ignored", {0, 0.5f, 0}, {0, 0, 5}, kInfinity, TriggerQuery::Ignore, "Crate", 29.5f},
      {"out of reach", {0, 0.5f, 0}, {0, 0, 1}, 10, TriggerQuery::Include, "", 0},
      {"from behind the crate to the pole", {0, 0.5f, 31}, {0, 0, 1}, kInfinity, TriggerQuery::Include, "Pole", 48.5f},
      {"up into the sky", {0, 1, 0}, {0, 1, 0}, kInfinity, TriggerQuery::Include, "", 0},
      {"from inside the ground", {0, -0.5f, 0}, {0, -1, 0}, kInfinity, TriggerQuery::Include, "", 0},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    bool found = world.Raycast(c.origin, c.direction, hit, c.maxDistance, c.triggers);
    EXPECT_EQ(found ? hit.collider->GetObject().Name() : "", c.hitName) << c.name;
    if (found) { EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.name; }
  }
  {
    LogCapture capture;
    RaycastHit hit;
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}, hit));
    EXPECT_EQ(capture.Lines().size(), 1u);
  }

  auto names = [](const std::vector<Collider*>& cs) {
    std::vector<std::string> n;
    for (Collider* c : cs) n.push_back(c->GetObject().Name());
    return n;
  };
  EXPECT_EQ(names(world.OverlapSphere({0, 0.5f, 20}, 1)), (std::vector<std::string>{"Ground", "Zone"}));
  EXPECT_EQ(names(world.OverlapSphere({0, 0.5f, 20}, 1, TriggerQuery::Ignore)), (std::vector<std::string>{"Ground"}));
  EXPECT_EQ(names(world.OverlapSphere({0, 5, 20}, 1)), std::vector<std::string>{});
  EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 1000).size(), 4u) << "a query wider than the grid";

  // Moving an object is seen by queries from the next frame on (or at once after SyncTransforms).
  crate->GetTransform().SetPosition({0, 0.5f, 10});
  // Without this the query could still meet the crate at its old place, since no frame has run
  // since the move.
  world.SyncTransforms();
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast({0, 0.5f, 0}, {0, 0, 1}, hit, kInfinity, TriggerQuery::Ignore));
  EXPECT_EQ(hit.collider->GetObject().Name(), "Crate");
  EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
  EXPECT_EQ(world.Validate(), "");
}

TEST(PhysicsWorld, GravityIsSettablePerEngine) {
  Engine e;
  EXPECT_EQ(PhysicsWorld::Gravity(), Vec3(0, -9.81f, 0));
  PhysicsWorld::SetGravity({0, -20, 0});
  EXPECT_EQ(PhysicsWorld::Gravity(), Vec3(0, -20, 0));
  {
    LogCapture capture;
    PhysicsWorld::SetGravity({0, std::nanf(""), 0});
    EXPECT_EQ(capture.Lines().size(), 1u);
  }
  EXPECT_EQ(PhysicsWorld::Gravity(), Vec3(0, -20, 0));
  // e is still alive here, yet the static Gravity answers for the engine created last.
  Engine other;
  EXPECT_EQ(PhysicsWorld::Gravity(), Vec3(0, -9.81f, 0)) << "a new engine has a new world";
}

// The pairs a world should hold, by brute force over every collider's current world shape.
std::set<std::pair<std::string, std::string>> BruteForcePairs(Engine& e) {
  std::vector<Collider*> all = e.FindObjectsOfType<Collider>();
  std::set<std::pair<std::string, std::string>> out;
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j) {
      Collider* a = all[i];
      Collider* b = all[j];
      // A pair counts only if both colliders are active, at least one is a trigger, at least one
      // belongs to a body, and they do not belong to the same body. Two overlapping triggers
      // without a body, for instance, are skipped.
      if (!a->IsActiveAndEnabled() || !b->IsActiveAndEnabled()) continue;
      if (!a->IsTrigger() && !b->IsTrigger()) continue;
      Behaviour* ba = PhysicsWorld::FindBody(*a);
      Behaviour* bb = PhysicsWorld::FindBody(*b);
      if (!ba && !bb) continue;
      if (ba && ba == bb) continue;
      if (!Overlap(a->WorldShape(), b->WorldShape())) continue;
      auto na = a->GetObject().Name(), nb = b->GetObject().Name();
      // minmax puts the smaller name first, so A-B and B-A are the same entry. It returns
      // references; na and nb live on until the insert has copied them.
      out.insert(std::minmax(na, nb));
    }
  return out;
}

// Notes trigger contacts in a set of name pairs. When both objects of a pair carry a tracker and
// each is told, the second insert or erase changes nothing. The set is a function-local static and
// outlives each engine, so pairs from an earlier run stay until it is cleared.
class PairTracker : public Behaviour {
  SK_COMPONENT(PairTracker)
 public:
  static std::set<std::pair<std::string, std::string>>& Touching() {
    static std::set<std::pair<std::string, std::string>> s;
    return s;
  }
  void OnTriggerEnter(Collider& other) override {
    Touching().insert(std::minmax(GetObject().Name(), other.GetObject().Name()));
  }
  void OnTriggerExit(Collider& other) override {
    Touching().erase(std::minmax(GetObject().Name(), other.GetObject().Name()));
  }
};
SK_REGISTER_COMPONENT(PairTracker)

TEST(PhysicsWorld, PairsMatchBruteForceWhileThingsMoveJoinAndLeave) {
  Engine e;
  PhysicsWorld& world = e.System<PhysicsWorld>();
  // Cells of 2 are smaller than the larger shapes: a box side of 3 scaled by 2 is 6 long and spans
  // several cells.
  world.SetCellSize(2.f);
  PairTracker::Touching().clear();
  // mt19937 gives the same numbers everywhere for one seed, but the distribution and the order in
  // which function arguments are evaluated are up to the library and compiler, so a scene is sure
  // to repeat only with the same toolchain.
  std::mt19937 rng(7);
  auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  std::vector<SceneObject*> objects;
  std::vector<PhysicsBody*> bodies;
  for (int i = 0; i < 150; ++i) {
    SceneObject* o = Place(e, "o" + std::to_string(i), {uni(-12, 12), uni(0, 3), uni(-12, 12)});
    o->GetTransform().SetLocalRotation(Euler(uni(0, 360), uni(0, 360), uni(0, 360)));
    o->GetTransform().SetLocalScale(Vec3(uni(0.5f, 2)));
    o->AddComponent<PairTracker>();
    Collider* c;
    switch (i % 3) {
      case 0: c = o->AddComponent<SphereCollider>(); break;
      case 1: {
        auto* b = o->AddComponent<BoxCollider>();
        b->SetSize({uni(0.2f, 3), uni(0.2f, 3), uni(0.2f, 3)});
        c = b;
        break;
      }
      default: {
        auto* cap = o->AddComponent<CapsuleCollider>();
        cap->SetDirection(i % 2 ? 2 : 1);
        c = cap;
      }
    }
    c->SetIsTrigger(i % 4 < 2);
    if (i % 5 == 0) bodies.push_back(o->AddComponent<PhysicsBody>());
    // Of the nine objects that get a child, only i = 0 and i = 85 are also multiples of 5 and so
    // have a body.
    if (i % 17 == 0) {  // a child collider riding on a body
      SceneObject* child = Place(e, "c" + std::to_string(i), o->GetTransform().Position() + Vec3(0, 1, 0),
                                 &o->GetTransform());
      child->AddComponent<PairTracker>();
      child->AddComponent<SphereCollider>()->SetIsTrigger(true);
    }
    objects.push_back(o);
  }
  ASSERT_GT(bodies.size(), 20u);

  for (int step = 0; step < 40; ++step) {
    for (PhysicsBody* b : bodies) {
      if (!b->IsActiveAndEnabled()) continue;
      Vec3 p = b->GetTransform().Position() + Vec3(uni(-1.5f, 1.5f), uni(-0.3f, 0.3f), uni(-1.5f, 1.5f));
      b->MoveTo(glm::clamp(p, Vec3(-13, -1, -13), Vec3(13, 4, 13)));
      b->MoveRotation(b->GetTransform().Rotation() * AngleAxis(uni(-30, 30), {0, 1, 0}));
    }
    // Now and then something leaves, comes back, is moved by hand, or is destroyed.
    SceneObject* victim = objects[rng() % objects.size()];
    if (victim && victim->IsAlive()) {
      switch (step % 4) {
        case 0: victim->SetActive(!victim->ActiveSelf()); break;
        case 1: victim->GetTransform().SetPosition({uni(-12, 12), uni(0, 3), uni(-12, 12)}); break;
        case 2: {
          if (auto* c = victim->GetComponent<Collider>()) c->SetEnabled(!c->IsEnabled());
          break;
        }
        default:
          if (step % 8 == 3) {
            // bodies holds plain pointers that the next step follows, so the entry goes before the
            // object does. An object without a body gives null, which matches no entry.
            std::erase(bodies, victim->GetComponent<PhysicsBody>());
            DestroyNow(victim);
          }
      }
    }
    // Step has to come between the changes and the comparison: BruteForcePairs reads the poses as
    // they are now, PairCount the pairs as of the last step.
    world.Step();
    ASSERT_EQ(world.Validate(), "") << "step " << step;
    auto expected = BruteForcePairs(e);
    // Each object has one collider and a unique name, so the set of name pairs has as many entries
    // as there are overlapping collider pairs.
    ASSERT_EQ(world.PairCount(), expected.size()) << "step " << step;
    // Every pair the world holds was announced with an enter. (A collider that leaves sends no exit, so the
    // tracker may also keep stale pairs; the trigger tests check that side exactly.)
    auto& touching = PairTracker::Touching();
    for (const auto& p : expected) EXPECT_TRUE(touching.count(p)) << "step " << step << ": " << p.first << "-" << p.second;
  }
}

// Bounds in a box, open along any axis (a slab of depths), agree with every collider's own bounds while
// things move, join and leave; the membership stamp moves exactly when a collider joins, leaves or turns
// into or out of a trigger.
TEST(PhysicsWorld, BoundsInBoxMatchBruteForceForBoxesOpenAlongAxes) {
  Engine e;
  PhysicsWorld& world = e.System<PhysicsWorld>();
  std::mt19937 rng(11);
  auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  std::vector<Collider*> colliders;
  for (int i = 0; i < 120; ++i) {
    SceneObject* o = Place(e, "o" + std::to_string(i), {uni(-12, 12), uni(0, 3), uni(-60, 60)});
    Collider* c = i % 2 ? static_cast<Collider*>(o->AddComponent<SphereCollider>()) : o->AddComponent<BoxCollider>();
    c->SetIsTrigger(i % 3 == 0);
    colliders.push_back(c);
  }
  Place(e, "Ground", {0, -0.5f, 0})->AddComponent<BoxCollider>()->SetSize({24, 1, 400});  // wider than cells
  // Ground goes in last; the pick of a collider to change, further down, leaves out the last
  // entry, so the ground may be moved but stays in the world in every round.
  colliders.push_back(e.FindObject("Ground")->GetComponent<Collider>());
  const float inf = kInfinity;
  for (int round = 0; round < 30; ++round) {
    for (int k = 0; k < 5; ++k) {
      Collider* c = colliders[rng() % colliders.size()];
      c->GetTransform().SetPosition({uni(-12, 12), uni(0, 3), uni(-60, 60)});
    }
    const uint64_t before = world.MembershipStamp();
    world.SyncTransforms();
    EXPECT_EQ(world.MembershipStamp(), before) << "moving changes no membership";
    const float z = uni(-70, 70);
    // Where both bounds are random, the lower one's range ends where the upper one's starts, so no
    // box is inverted. Positions stay within 12 in x and the ground adds 12, so nothing reaches x
    // = 100 and the last box must find nothing.
    const std::vector<Aabb> boxes = {
        {Vec3(-inf, -inf, z), Vec3(inf, inf, z + uni(0, 30))},  // a slab of depths
        {Vec3(uni(-12, 0), -inf, -inf), Vec3(uni(0, 12), inf, inf)},
        {Vec3(uni(-12, 0), uni(0, 2), z), Vec3(uni(0, 12), uni(2, 4), z + 5)},
        {Vec3(-inf), Vec3(inf)},
        {Vec3(100, -inf, -inf), Vec3(inf, inf, inf)},  // beyond everything filed
    };
    for (const Aabb& box : boxes)
      for (TriggerQuery triggers : {TriggerQuery::Include, TriggerQuery::Ignore}) {
        std::vector<PhysicsWorld::ColliderBounds> found;
        world.BoundsInBox(box, found, triggers);
        std::vector<Collider*> expected;
        for (Collider* c : colliders)
          if (c->IsActiveAndEnabled() && BoundsOf(c->WorldShape()).Overlaps(box) &&
              !(triggers == TriggerQuery::Ignore && c->IsTrigger()))
            expected.push_back(c);
        std::vector<Collider*> got;
        for (const auto& f : found) {
          got.push_back(f.collider);
          // The equality is exact: after the sync the world's stored bounds must be the very
          // values computed from the shape.
          EXPECT_EQ(f.box.min, BoundsOf(f.collider->WorldShape()).min);
          EXPECT_EQ(f.box.max, BoundsOf(f.collider->WorldShape()).max);
        }
        // Sets compare the contents without regard to order. The size check then catches a
        // collider that lies in several cells and was returned more than once.
        std::set<Collider*> gotSet(got.begin(), got.end()), expectedSet(expected.begin(), expected.end());
        ASSERT_EQ(gotSet, expectedSet) << "round " << round << ", box z " << box.min.z << ".." << box.max.z;
        ASSERT_EQ(gotSet.size(), got.size()) << "each collider once";
      }
    // Something leaves, comes back or turns into or out of a trigger: the stamp moves when that changes what
    // the world holds.
    Collider* c = colliders[rng() % (colliders.size() - 1)];
    const uint64_t stamp = world.MembershipStamp();
    const bool wasIn = c->IsInWorld();
    switch (round % 3) {
      case 0: c->SetEnabled(!c->IsEnabled()); break;
      case 1: c->GetObject().SetActive(!c->GetObject().ActiveSelf()); break;
      default: c->SetIsTrigger(!c->IsTrigger());
    }
    // A join or leave shows in IsInWorld. Turning the trigger flag does not, so that case counts
    // whenever the collider was in the world; outside it the flag may change and the stamp must
    // hold. Enabling a collider on an inactive object likewise changes nothing.
    const bool changed = wasIn != c->IsInWorld() || (wasIn && round % 3 == 2);
    EXPECT_EQ(world.MembershipStamp() != stamp, changed) << "round " << round;
  }
  // The order is the order colliders joined the world, a return counting as a new join.
  Engine fresh;
  std::vector<Collider*> abc;
  for (const char* name : {"A", "B", "C"}) abc.push_back(Place(fresh, name, {0, 0, 0})->AddComponent<SphereCollider>());
  // Leaving and returning, with no frame in between, moves A from the first place to the last.
  abc[0]->SetEnabled(false);
  abc[0]->SetEnabled(true);
  std::vector<PhysicsWorld::ColliderBounds> all;
  fresh.System<PhysicsWorld>().BoundsInBox({Vec3(-inf, -inf, -1), Vec3(inf, inf, 1)}, all);
  std::vector<std::string> order;
  for (const auto& f : all) order.push_back(f.collider->GetObject().Name());
  EXPECT_EQ(order, (std::vector<std::string>{"B", "C", "A"}));
  {
    LogCapture capture;
    // all still holds three entries from the query above; a refused box must clear them and not
    // leave them looking like results.
    fresh.System<PhysicsWorld>().BoundsInBox({Vec3(0, std::nanf(""), 0), Vec3(1)}, all);
    EXPECT_TRUE(all.empty());
    EXPECT_EQ(capture.Lines().size(), 1u);
  }
  EXPECT_EQ(world.Validate(), "");
}

}  // namespace
}  // namespace sk
