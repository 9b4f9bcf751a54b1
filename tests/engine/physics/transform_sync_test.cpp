// The world re-reads only colliders whose own or an ancestor's transform changed, or whose fields changed,
// since the last sync: every kind of change must still be seen, and an untouched collider must not be read.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"
#include "engine/serial/scene_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace sk {
namespace {

// Changes colliders in many ways, runs physics steps, and checks both where the physics world
// finds them and how many poses the last sync read. Helpers place objects, advance an engine by
// whole physics steps and probe the world with a tiny sphere. The usual order is build, step once
// so the joining reads are done, change, step again, then check the count at once, because it
// describes just the most recent sync. Where a test ends with Validate, an empty string is the
// expected result.
SceneObject* Place(Engine& e, const std::string& name, Vec3 pos, Transform* parent = nullptr) {
  SceneObject* o = e.CreateObject(name, parent);
  o->GetTransform().SetPosition(pos);
  return o;
}

// `pos` is a world position even under a parent, because the object is parented first and then
// placed. The collider keeps its default radius unless the caller sets one.
SphereCollider* Ball(Engine& e, const std::string& name, Vec3 pos, Transform* parent = nullptr) {
  return Place(e, name, pos, parent)->AddComponent<SphereCollider>();
}

void Steps(Engine& engine, int n = 1) {
  PhysicsWorld& w = engine.System<PhysicsWorld>();
  uint64_t target = w.StepCount() + static_cast<uint64_t>(n);
  // A frame of 1/60 s is shorter than the time between physics steps, so some frames run no step
  // and the loop has to watch the counter. The guard, 20 frames for n = 1, stops a world that no
  // longer steps from hanging the test; the assertion below then reports it.
  for (int guard = 0; w.StepCount() < target && guard < 10 * n + 10; ++guard) engine.Frame(1.0 / 60.0);
  ASSERT_EQ(w.StepCount(), target);
}

// Whether the world holds the collider at `where`: a small probe there finds it.
bool WorldHasItAt(PhysicsWorld& w, const Collider* c, Vec3 where) {
  // The query goes through the world's own record of the colliders, so a pose that was not re-read
  // shows up as a miss at the new place or a hit at the old one.
  auto found = w.OverlapSphere(where, 0.01f);
  return std::find(found.begin(), found.end(), c) != found.end();
}

void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(glm::length(a - b), 0.f, 1e-4f) << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                               << b.y << ", " << b.z << ")";
}

Vec3 CentreOf(const Shape& s) {
  if (auto* sphere = std::get_if<SphereShape>(&s)) return sphere->center;
  if (auto* box = std::get_if<BoxShape>(&s)) return box->center;
  const auto& cap = std::get<CapsuleShape>(s);
  // A capsule has no stored centre, so the midpoint of its two ends serves.
  return 0.5f * (cap.a + cap.b);
}

// One row of the change table. The function may run steps of its own to set the scene; their reads
// do not enter `posesRead`, which covers just the step the loop runs after it returns.
struct ChangeCase {
  const char* what;
  // Builds around `ball` (a collider on object "Ball" at the origin of root "Root", which stands at (10, 0, 0)),
  // makes the change and
  // returns where the ball's centre now is.
  std::function<Vec3(Engine&, SphereCollider& ball)> change;
  size_t posesRead;  // by the step after the change
};

TEST(TransformSync, EveryKindOfChangeIsSeenAtTheNextStep) {
  const std::vector<ChangeCase> cases = {
      {"own local position",
       [](Engine&, SphereCollider& b) {
         // Local (20, 0, 0) below a root at x = 10 puts the ball at x = 30.
         b.GetTransform().SetLocalPosition({20, 0, 0});
         return Vec3(30, 0, 0);
       },
       1},
      {"parent moved",
       [](Engine&, SphereCollider& b) {
         // The ball sits at the root's origin, so it lands exactly where the root goes, though its
         // own transform is not written.
         b.GetTransform().Parent()->SetPosition({0, 0, 40});
         return Vec3(0, 0, 40);
       },
       1},
      {"grandparent rotated",
       [](Engine& e, SphereCollider& b) {
         SceneObject* top = Place(e, "Top", {0, 0, 0});
         b.GetTransform().Parent()->SetParent(&top->GetTransform(), false);  // Root at (10, 0, 0) below Top
         // This step takes in the re-parenting. Without it the read counted afterwards could come
         // from the new parent rather than from the rotation under test.
         Steps(e);
         // A quarter turn about y carries +x to -z, so the root's offset (10, 0, 0) becomes (0, 0,
         // -10) and the ball two levels down goes with it.
         top->GetTransform().SetLocalRotation(AngleAxis(90, {0, 1, 0}));
         return Vec3(0, 0, -10);
       },
       1},
      {"parent scaled",
       [](Engine&, SphereCollider& b) {
         b.GetTransform().SetLocalPosition({1, 0, 0});
         // The local offset 1 is scaled to 30 and added to the root's 10, giving x = 40. The
         // radius grows to 15 as well, so the ball spans 25 to 55 and still leaves the old place
         // at x = 10 empty.
         b.GetTransform().Parent()->SetLocalScale({30, 30, 30});
         return Vec3(40, 0, 0);
       },
       1},
      {"re-parented, local values kept",
       [](Engine& e, SphereCollider& b) {
         SceneObject* other = Place(e, "Other", {0, 50, 0});
         // With `false` the local values stay, so the ball jumps to the new parent's position.
         b.GetTransform().SetParent(&other->GetTransform(), false);
         return Vec3(0, 50, 0);
       },
       1},
      {"re-parented, then the new parent moved",
       [](Engine& e, SphereCollider& b) {
         SceneObject* other = Place(e, "Other", {0, 50, 0});
         // With `true` the world position stays at (10, 0, 0). The later shift of the new parent
         // by 25 in z must then reach the ball through its new ancestor.
         b.GetTransform().SetParent(&other->GetTransform(), true);
         Steps(e);
         other->GetTransform().Translate({0, 0, 25});
         return Vec3(10, 0, 25);
       },
       1},
      {"deactivated, moved while inactive, reactivated",
       [](Engine& e, SphereCollider& b) {
         b.GetObject().SetActive(false);
         // The step runs while the ball is out of the world, so the move below happens to a
         // collider that the world is not holding.
         Steps(e);
         b.GetTransform().SetPosition({-30, 0, 0});
         b.GetObject().SetActive(true);
         return Vec3(-30, 0, 0);
       },
       1},  // read whole when it joins again, and its noted move is read once more by the step
      {"parent deactivated and moved, reactivated",
       [](Engine& e, SphereCollider& b) {
         SceneObject& parent = b.GetTransform().Parent()->GetObject();
         parent.SetActive(false);
         Steps(e);
         parent.GetTransform().SetPosition({0, -35, 0});
         // Unlike the case above, a step comes between the move and the reactivation. The noted
         // move is used up by then, and joining reads the pose whole, so the last step has nothing
         // left to read.
         Steps(e);
         parent.SetActive(true);
         return Vec3(0, -35, 0);
       },
       0},
      {"collider disabled, moved, enabled",
       [](Engine& e, SphereCollider& b) {
         b.SetEnabled(false);
         // Switching off the collider alone, with its object still active, must behave like
         // deactivating the object: the move made meanwhile is picked up on return.
         Steps(e);
         b.GetTransform().SetPosition({0, 0, -45});
         b.SetEnabled(true);
         return Vec3(0, 0, -45);
       },
       1},
      {"centre changed",
       [](Engine&, SphereCollider& b) {
         b.SetCenter({0, 15, 0});
         return Vec3(10, 15, 0);
       },
       0},  // the setter re-reads at once
      {"centre written through reflection",
       [](Engine&, SphereCollider& b) {
         FieldLister fields;
         // The listed fields point straight at the collider's members, so writing through one runs
         // no setter. The sync has to notice the new value itself, which is why this row expects 1
         // where the setter row expects 0.
         b.Reflect(fields);
         for (FieldSlot& f : fields.fields)
           if (std::string(f.name) == "_center") *static_cast<Vec3*>(f.value) = Vec3(0, 0, 60);
         return Vec3(10, 0, 60);
       },
       1},
      {"local position written through reflection",
       [](Engine&, SphereCollider& b) {
         FieldLister fields;
         // Same route into the transform: the local position changes without SetLocalPosition, and
         // the next step must still see it.
         b.GetTransform().Reflect(fields);
         for (FieldSlot& f : fields.fields)
           if (std::string(f.name) == "localPosition") *static_cast<Vec3*>(f.value) = Vec3(0, 0, 70);
         return Vec3(10, 0, 70);
       },
       1},
      {"moved, then destroyed its sibling that also moved",
       [](Engine& e, SphereCollider& b) {
         SphereCollider* other = Ball(e, "Sibling", {0, 0, 0}, b.GetTransform().Parent());
         Steps(e);
         other->GetTransform().SetLocalPosition({5, 5, 5});
         b.GetTransform().SetLocalPosition({0, 80, 0});
         // The sibling dies after its move was made but before any step took it in. The step must
         // pass over the dead collider and still read the ball, so the count is 1 and not 2.
         DestroyNow(&other->GetObject());
         return Vec3(10, 80, 0);
       },
       1},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh engine for each row keeps the objects and noted changes of one row out of the next.
    Engine e;
    PhysicsWorld& w = e.System<PhysicsWorld>();
    SceneObject* root = Place(e, "Root", {10, 0, 0});
    auto* ball = e.CreateObject("Ball", &root->GetTransform())->AddComponent<SphereCollider>();
    ball->SetRadius(0.5f);
    // Twenty bystanders from x = -100 to -157, far from the places under test. If a step re-read
    // them too, the count below would jump by 20.
    for (int i = 0; i < 20; ++i) Ball(e, "Still" + std::to_string(i), {-100.f - 3 * i, 0, 0});
    Steps(e);
    Vec3 at = c.change(e, *ball);
    Steps(e);
    EXPECT_EQ(w.PosesReadInLastSync(), c.posesRead);
    EXPECT_TRUE(WorldHasItAt(w, ball, at)) << "the world holds the ball where its transform puts it";
    // The targets are far enough from the start that a ball of radius 0.5 cannot cover both, so a
    // hit here means a stale pose or a leftover entry.
    EXPECT_FALSE(WorldHasItAt(w, ball, {10, 0, 0})) << "and not where it was";
    ExpectNear(CentreOf(ball->WorldShape()), at);
    EXPECT_EQ(w.Validate(), "");
  }
}

TEST(TransformSync, UntouchedCollidersAreNotRead) {
  Engine e;
  PhysicsWorld& w = e.System<PhysicsWorld>();
  SceneObject* group = Place(e, "Group", {0, 0, 0});
  for (int i = 0; i < 10; ++i) Ball(e, "Member" + std::to_string(i), {3.f * i, 0, 0}, &group->GetTransform());
  std::vector<SphereCollider*> loose;
  for (int i = 0; i < 100; ++i) loose.push_back(Ball(e, "Loose" + std::to_string(i), {3.f * i, 10, 0}));
  // A moved parent and child without colliders: below, moving them must add nothing to the count.
  SceneObject* bare = Place(e, "NoColliders", {0, 0, 0});
  Place(e, "Below", {0, 0, 0}, &bare->GetTransform());
  Steps(e);

  // The first step read the new colliders; this second one follows no change at all and so has to
  // read none.
  Steps(e);
  EXPECT_EQ(w.PosesReadInLastSync(), 0u) << "nothing changed";

  loose[7]->GetTransform().SetPosition({0, 30, 0});
  loose[7]->GetTransform().SetPosition({0, 31, 0});  // twice in one step: read once
  bare->GetTransform().SetPosition({5, 5, 5});
  Steps(e);
  // Two writes to one loose ball count once, and the bare pair counts nothing.
  EXPECT_EQ(w.PosesReadInLastSync(), 1u);

  group->GetTransform().Rotate({0, 45, 0});
  group->GetTransform().GetChild(3)->SetLocalScale({2, 2, 2});  // inside the moved subtree: not read twice
  Steps(e);
  // Ten members, each read once. Member0 sits on the turning axis and does not really move, yet it
  // counts, because what matters is that an ancestor's transform changed.
  EXPECT_EQ(w.PosesReadInLastSync(), 10u);

  // Reading a value is not a change; nor is a query.
  (void)loose[0]->GetTransform().Position();
  (void)w.OverlapSphere({0, 0, 0}, 100);
  // The reads and the query above must not have marked anything as changed.
  Steps(e);
  EXPECT_EQ(w.PosesReadInLastSync(), 0u);
  EXPECT_EQ(w.Validate(), "");
}

// A trigger zone with a counter of contacts, to see pairs (not only poses) follow the changes.
class ZoneCounter : public Behaviour {
  SK_COMPONENT(ZoneCounter)
 public:
  // Enters minus exits. It stays at 1 while a collider remains inside, and an enter repeated
  // without an exit would show as 2.
  int inside = 0;
  void OnTriggerEnter(Collider&) override { ++inside; }
  void OnTriggerExit(Collider&) override { --inside; }
};
SK_REGISTER_COMPONENT(ZoneCounter)

TEST(TransformSync, FieldAndBodyChangesReachThePairs) {
  Engine e;
  SceneObject* zone = Place(e, "Zone", {0, 0, 0});
  auto* zoneBox = zone->AddComponent<BoxCollider>();
  zoneBox->SetSize({2, 2, 2});
  auto* counter = zone->AddComponent<ZoneCounter>();
  SceneObject* rig = Place(e, "Rig", {0, 0, 0});
  SceneObject* crate = Place(e, "Crate", {5, 0, 0});
  auto* crateBox = crate->AddComponent<BoxCollider>();
  crateBox->SetSize({1, 1, 1});
  // The zone reaches x = 1 and the crate starts at 4.5, so at this point they neither overlap nor
  // have a trigger or a body.
  Steps(e);
  EXPECT_EQ(counter->inside, 0) << "no trigger, no body";

  zoneBox->SetIsTrigger(true);
  // The rig stands at the origin without rotation, so parenting leaves the crate at x = 5 and
  // changes just which body it belongs to.
  crate->GetTransform().SetParent(&rig->GetTransform());  // a body above it now makes it a body's collider
  rig->AddComponent<PhysicsBody>();
  Steps(e);
  EXPECT_EQ(counter->inside, 0) << "still out of reach";

  // Nine wide about x = 5 spans 0.5 to 9.5, which now overlaps the zone's edge at 1.
  crateBox->SetSize({9, 1, 1});  // grows into the zone without moving
  Steps(e);
  EXPECT_EQ(counter->inside, 1);

  // The shapes still overlap after this; the pair ends because neither side has a body. The
  // counter returning to 0 shows that an exit call was made.
  crate->GetTransform().SetParent(nullptr);  // no body above it any more: the pair goes
  Steps(e);
  EXPECT_EQ(counter->inside, 0);

  crate->GetTransform().SetParent(&rig->GetTransform());
  Steps(e);
  EXPECT_EQ(counter->inside, 1);
  // No transform of the crate is written here: it rises to y = 20 through its parent.
  rig->GetTransform().SetPosition({0, 20, 0});
  Steps(e);
  EXPECT_EQ(counter->inside, 0) << "the body's object moved, taking the crate with it";
  EXPECT_EQ(e.System<PhysicsWorld>().Validate(), "");
}

TEST(TransformSync, CollidersMadeMidRunAreReadOnTheirFirstStep) {
  Engine e;
  PhysicsWorld& w = e.System<PhysicsWorld>();
  SceneObject* proto = Place(e, "Proto", {0, 0, 0});
  proto->AddComponent<SphereCollider>()->SetRadius(0.25f);
  Steps(e);

  SceneObject* copy = e.Instantiate(*proto, {0, 12, 0}, Quat(1, 0, 0, 0));
  ASSERT_NE(copy, nullptr);
  auto* copied = copy->GetComponent<SphereCollider>();
  SceneObject* parent = Place(e, "Parent", {0, 0, 30});
  // This copy is made under a parent at z = 30. With the prototype at the origin, the copy must
  // show up at the parent's position.
  SceneObject* under = e.Instantiate(*proto, &parent->GetTransform());

  std::vector<std::unique_ptr<SceneObject>> roots;
  std::string error;
  ASSERT_TRUE(LoadObjectText(R"({"objects": [{"name": "FromFile",
      "position": [0, 0, -12],
      "components": [{"type": "BoxCollider", "fields": {"_size": [1, 1, 1], "_center": [0, 3, 0]}}]}]})",
                             "mid_run.json", roots, error))
      << error;
  // Adopt takes over the loaded root from the vector, and from here the box is part of this
  // engine.
  SceneObject* fromFile = e.Adopt(std::move(roots[0]));
  ASSERT_NE(fromFile, nullptr);
  Steps(e);
  EXPECT_TRUE(WorldHasItAt(w, copied, {0, 12, 0}));
  EXPECT_TRUE(WorldHasItAt(w, under->GetComponent<SphereCollider>(), {0, 0, 30}));
  // Object position (0, 0, -12) plus collider centre (0, 3, 0) gives (0, 3, -12), so both loaded
  // values have to be in the first pose the world reads.
  EXPECT_EQ(CentreOf(fromFile->GetComponent<BoxCollider>()->WorldShape()), Vec3(0, 3, -12));
  EXPECT_TRUE(WorldHasItAt(w, fromFile->GetComponent<BoxCollider>(), {0, 3, -12}));
  EXPECT_FALSE(WorldHasItAt(w, fromFile->GetComponent<BoxCollider>(), {0, 0, 0}));
  // The prototype, its two copies and the box from the file; the parent has no collider.
  EXPECT_EQ(w.ColliderCount(), 4u);
  EXPECT_EQ(w.Validate(), "");
}

TEST(TransformSync, EachEngineKeepsItsOwnChanges) {
  Engine outer;
  SphereCollider* a = Ball(outer, "A", {0, 0, 0});
  Steps(outer);
  {
    // The inner engine lives and dies while the outer one exists. A record of changes shared
    // between them could lose A's move below or count B's among the outer engine's reads.
    Engine inner;
    SphereCollider* b = Ball(inner, "B", {0, 0, 0});
    Steps(inner);
    b->GetTransform().SetPosition({0, 9, 0});
    Steps(inner);
    EXPECT_EQ(inner.System<PhysicsWorld>().PosesReadInLastSync(), 1u);
    EXPECT_TRUE(WorldHasItAt(inner.System<PhysicsWorld>(), b, {0, 9, 0}));
  }
  a->GetTransform().SetPosition({0, -9, 0});
  Steps(outer);
  EXPECT_EQ(outer.System<PhysicsWorld>().PosesReadInLastSync(), 1u);
  EXPECT_TRUE(WorldHasItAt(outer.System<PhysicsWorld>(), a, {0, -9, 0}));
}

// Random changes of every kind over a small hierarchy; after each step the world must hold every collider
// where its transform puts it.
TEST(TransformSync, RandomChangesNeverLeaveAStalePose) {
  Engine e;
  PhysicsWorld& w = e.System<PhysicsWorld>();
  // The fixed seed repeats the same run each time, so a failing step number can be reproduced.
  std::mt19937 rng(7);
  // Gives 0 to n - 1 inclusive. `n` must not be 0, since n - 1 would wrap round to a huge value.
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  auto coord = [&] { return std::uniform_real_distribution<float>(-40, 40)(rng); };
  std::vector<SceneObject*> objects;
  std::vector<SphereCollider*> balls;
  for (int i = 0; i < 40; ++i) {
    // Each fourth object is a root and the rest hang under a random earlier one. The empty check
    // comes first so that `pick` is not reached with 0 objects.
    Transform* parent = objects.empty() || i % 4 == 0 ? nullptr : &objects[pick(objects.size())]->GetTransform();
    SceneObject* o = Place(e, "O" + std::to_string(i), {coord(), coord(), coord()}, parent);
    objects.push_back(o);
    // Two of three objects get a collider. The 13 without one still matter as ancestors whose
    // changes must reach the balls below them.
    if (i % 3 != 2) balls.push_back(o->AddComponent<SphereCollider>());
  }
  for (int step = 0; step < 200; ++step) {
    // 0 to 3 changes, so some steps follow no change and others combine several on related
    // objects.
    int changes = static_cast<int>(pick(4));
    for (int k = 0; k < changes; ++k) {
      Transform& t = objects[pick(objects.size())]->GetTransform();
      switch (pick(7)) {
        case 0: t.SetLocalPosition({coord(), coord(), coord()}); break;
        case 1: t.SetLocalRotation(AngleAxis(coord() * 4, {0, 1, 0})); break;
        case 2: t.SetLocalScale(Vec3(1 + pick(3))); break;
        case 3: {
          // One time in three the object becomes a root; otherwise it gets a random parent, which
          // may be itself or one of its own descendants.
          Transform* p = pick(3) == 0 ? nullptr : &objects[pick(objects.size())]->GetTransform();
          LogCapture quiet;  // a parent below itself is refused with an error line
          t.SetParent(p, pick(2) == 0);
          break;
        }
        case 4: t.GetObject().SetActive(!t.GetObject().ActiveSelf()); break;
        case 5: t.Translate({coord(), 0, 0}, Space::World); break;
        case 6: {
          SphereCollider* b = balls[pick(balls.size())];
          b->SetRadius(0.1f + 0.1f * pick(5));
          break;
        }
      }
    }
    Steps(e);
    for (SphereCollider* b : balls) {
      // Balls that are inactive, or below an inactive object, are not in the world and cannot be
      // found. They are checked again once they rejoin.
      if (!b->IsInWorld()) continue;
      Vec3 c = CentreOf(b->WorldShape());
      // The collider's own shape says where the probe should go and the world's query says whether
      // it is held there. ASSERT stops at the first failure, since later steps would build on a
      // pose that is already wrong.
      ASSERT_TRUE(WorldHasItAt(w, b, c)) << "step " << step << ", " << b->GetObject().Path();
    }
  }
  EXPECT_EQ(w.Validate(), "");
}

}  // namespace
}  // namespace sk
