// Instantiate copies reflected fields and points references inside the copied tree at the copies.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/serial/data_json.h"
#include "engine/serial/field_codecs.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

// Tests what happens to trees of scene objects: copying them, searching them for components, and
// moving them between parents, with a last test on the range checks of the field codecs. This
// component holds one reference of each kind a copy must treat differently: to a child object, to
// a component below, to an object outside the tree and to itself. What it lists in Reflect is what
// Instantiate carries over. The tests set values that differ from the defaults, so a field left
// uncopied shows.
class Linker : public Behaviour {
  SK_COMPONENT(Linker)
 public:
  float speed = 1;
  std::string label;
  std::vector<int> counts;
  Ref<SceneObject> inside;    // a child of the copied tree
  Ref<Transform> insideT;     // a component inside the tree
  Ref<SceneObject> outside;   // something else in the scene
  Ref<Linker> self;           // the component itself
  // Left out of Reflect, so a copy starts with this default even when the original holds 99.
  int notReflected = 7;
  // Not reflected either: a copied component counts from 0, and a value of 1 proves that OnCreate
  // ran once on the copy itself.
  int created = 0;
  void OnCreate() override { ++created; }
  void Reflect(FieldVisitor& v) override {
    v.Field("speed", speed);
    v.Field("label", label);
    v.Field("counts", counts);
    v.Field("inside", inside);
    v.Field("insideT", insideT);
    v.Field("outside", outside);
    v.Field("self", self);
  }
};
SK_REGISTER_COMPONENT(Linker)

class Plain : public Component {
  SK_COMPONENT(Plain)
 public:
  // Distinguishes one component from another in the search tests, where the values tell which
  // object was found.
  int value = 0;
  void Reflect(FieldVisitor& v) override { v.Field("value", value); }
};
SK_REGISTER_COMPONENT(Plain)

TEST(Instantiate, CopiesFieldsAndRemapsReferencesInsideTheTree) {
  Engine engine;
  SceneObject* other = engine.CreateObject("Other");
  SceneObject* root = engine.CreateObject("Root");
  SceneObject* arm = engine.CreateObject("Arm", &root->GetTransform());
  arm->GetTransform().SetLocalPosition({1, 2, 3});
  arm->AddComponent<Plain>()->value = 42;
  auto* l = root->AddComponent<Linker>();
  l->speed = 2.5f;
  l->label = "crab";
  l->counts = {1, 2};
  l->inside = arm;
  l->insideT = &arm->GetTransform();
  l->outside = other;
  l->self = l;
  l->notReflected = 99;

  SceneObject* copy = engine.Instantiate(*root);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, root);
  auto* cl = copy->GetComponent<Linker>();
  ASSERT_NE(cl, nullptr);
  EXPECT_EQ(cl->created, 1);
  EXPECT_EQ(cl->speed, 2.5f);
  EXPECT_EQ(cl->label, "crab");
  EXPECT_EQ(cl->counts, (std::vector<int>{1, 2}));
  EXPECT_EQ(cl->notReflected, 7) << "only reflected fields are copied";
  // Found by name from the copied root, so it is the child of the copy, and the references checked
  // next must lead to it and not to arm.
  SceneObject* copyArm = &copy->GetTransform().Find("Arm")->GetObject();
  EXPECT_NE(copyArm, arm);
  EXPECT_EQ(cl->inside.Get(), copyArm);
  EXPECT_EQ(cl->insideT.Get(), &copyArm->GetTransform());
  EXPECT_EQ(cl->outside.Get(), other) << "references leaving the tree stay";
  EXPECT_EQ(cl->self.Get(), cl);
  EXPECT_EQ(copyArm->GetComponent<Plain>()->value, 42);
  EXPECT_EQ(copyArm->GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
}

TEST(Instantiate, UnderAParentAtAPoseAndOfAComponent) {
  Engine engine;
  SceneObject* parent = engine.CreateObject("Parent");
  parent->GetTransform().SetPosition({10, 0, 0});
  parent->GetTransform().SetRotation(Euler(0, 90, 0));
  SceneObject* original = engine.CreateObject("Item");
  original->SetActive(false);
  auto* p = original->AddComponent<Plain>();
  p->value = 5;

  // The pose is given in world space. The parent is already turned by 90 degrees about y, so the
  // same world rotation leaves the copy with an identity local rotation, and the position reads
  // back as x 10, z 5.
  SceneObject* atPose = engine.Instantiate(*original, {10, 0, 5}, Euler(0, 90, 0), &parent->GetTransform());
  EXPECT_EQ(atPose->GetTransform().Parent(), &parent->GetTransform());
  glm::vec3 pos = atPose->GetTransform().Position();
  EXPECT_NEAR(pos.x, 10, 1e-4);
  EXPECT_NEAR(pos.z, 5, 1e-4);
  EXPECT_LT(QuatAngle(atPose->GetTransform().LocalRotation(), QuatIdentity()), 1e-2f);
  EXPECT_FALSE(atPose->ActiveSelf()) << "the copy keeps the original's active flag";

  // Given a component, it copies the whole object and returns the matching component on the copy,
  // so the caller needs no lookup.
  Plain* copied = Instantiate(*p);
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, p);
  EXPECT_EQ(copied->value, 5);
}

TEST(FindComponents, OnItBelowItAboveItAndAnywhere) {
  Engine engine;
  SceneObject* root = engine.CreateObject("Root");
  SceneObject* a = engine.CreateObject("A", &root->GetTransform());
  SceneObject* a1 = engine.CreateObject("A1", &a->GetTransform());
  SceneObject* b = engine.CreateObject("B", &root->GetTransform());
  a1->AddComponent<Plain>()->value = 1;
  b->AddComponent<Plain>()->value = 2;
  // Depth first: A's subtree comes before B.
  EXPECT_EQ(root->GetComponentInChildren<Plain>()->value, 1);
  // Switching A off hides the component on A1 below it, although A1's own flag is still on. The
  // search then goes on to B, unless inactive objects are asked for.
  a->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Plain>()->value, 2) << "inactive objects are skipped";
  EXPECT_EQ(root->GetComponentInChildren<Plain>(true)->value, 1);
  a->SetActive(true);
  root->AddComponent<Plain>()->value = 0;
  EXPECT_EQ(root->GetComponentInChildren<Plain>()->value, 0) << "self first";
  // The upward search begins at the object itself: A1 finds its own 1, while A has no Plain and
  // takes the 0 from Root.
  EXPECT_EQ(a1->GetComponentInParent<Plain>()->value, 1);
  EXPECT_EQ(a->GetComponentInParent<Plain>()->value, 0);
  std::vector<Plain*> all;
  root->GetComponentsInChildren(all);
  EXPECT_EQ(all.size(), 3u);
  EXPECT_EQ(engine.FindAnyObjectOfType<Plain>()->value, 0);
  EXPECT_EQ(engine.FindObjectsOfType<Plain>().size(), 3u);
  // The engine's path begins with the name of a root object, whereas a transform's path begins at
  // its children. A missing part gives null.
  EXPECT_EQ(engine.FindObject("Root/A/A1"), a1);
  EXPECT_EQ(root->GetTransform().Find("A/A1"), &a1->GetTransform());
  EXPECT_EQ(root->GetTransform().Find("A/Missing"), nullptr);
}

TEST(TransformHierarchy, WorldPoseThroughParentsAndReparenting) {
  Engine engine;
  SceneObject* p = engine.CreateObject("P");
  p->GetTransform().SetPosition({0, 0, 10});
  p->GetTransform().SetRotation(Euler(0, 90, 0));
  p->GetTransform().SetLocalScale({2, 2, 2});
  SceneObject* c = engine.CreateObject("C", &p->GetTransform());
  c->GetTransform().SetLocalPosition({0, 0, 1});
  // Worked through: the local (0, 0, 1) scaled by 2 is (0, 0, 2), turned 90 degrees about y it is
  // (2, 0, 0), and with the parent's position it is (2, 0, 10).
  glm::vec3 w = c->GetTransform().Position();
  EXPECT_NEAR(w.x, 2, 1e-4);  // forward of a parent turned right, scaled by 2
  EXPECT_NEAR(w.z, 10, 1e-4);

  // With true the world pose is kept, so the former parent's scale of 2 moves into the child's own
  // values. With false, below, the local values stay and the world pose changes instead.
  c->GetTransform().SetParent(nullptr, true);
  EXPECT_NEAR(c->GetTransform().Position().x, 2, 1e-4);
  EXPECT_NEAR(c->GetTransform().LossyScale().x, 2, 1e-4);
  c->GetTransform().SetParent(&p->GetTransform(), false);
  EXPECT_NEAR(c->GetTransform().LocalPosition().x, 2, 1e-4) << "local values kept";

  SceneObject* d = engine.CreateObject("D", &p->GetTransform());
  // C came back under P before D was made, so C has index 0 and D index 1 until D is moved to the
  // front.
  EXPECT_EQ(d->GetTransform().SiblingIndex(), 1u);
  d->GetTransform().SetAsFirstSibling();
  EXPECT_EQ(p->GetTransform().GetChild(0), &d->GetTransform());

  LogCapture log;
  // C is a child of P again, so this would close a loop in the hierarchy. The call logs an error
  // and leaves P without a parent.
  p->GetTransform().SetParent(&c->GetTransform());
  EXPECT_EQ(p->GetTransform().Parent(), nullptr) << "a parent below itself is refused";
  EXPECT_TRUE(log.Contains("lies below it", LogLevel::Error));
}

TEST(TransformHierarchy, MovingUnderAnInactiveParentDisables) {
  Engine engine;
  SceneObject* off = engine.CreateObject("Off");
  off->SetActive(false);
  SceneObject* o = engine.CreateObject("O");
  auto* l = o->AddComponent<Linker>();
  EXPECT_TRUE(l->IsActiveAndEnabled());
  // Neither object's own flag nor the behaviour's changes here; it is the inactive parent that
  // switches the behaviour off, so moving it back to the root switches it on again.
  o->GetTransform().SetParent(&off->GetTransform());
  EXPECT_FALSE(l->IsActiveAndEnabled());
  o->GetTransform().SetParent(nullptr);
  EXPECT_TRUE(l->IsActiveAndEnabled());
}

}  // namespace
}  // namespace sk

namespace sk {
namespace {

TEST(FieldCodecs, NumbersOutOfTheirTypesRangeAreRefused) {
  // The limits behind the cases: an int ends at 2147483647, so 3000000000 does not fit, and a
  // float ends near 3.4e38, so 1e39 does not. A whole number written as 3.0 loads into an int,
  // while 2.5 is refused rather than cut.
  struct Case {
    const char* json;
    bool ok;
  };
  // Loaded into an int field and a float field each.
  std::vector<std::pair<Case, Case>> cases = {
      {{"3", true}, {"3", true}},
      {{"3.0", true}, {"0.5", true}},
      {{"3000000000.0", false}, {"1e39", false}},
      {{"-3000000000", false}, {"-1e39", false}},
      {{"2.5", false}, {"\"x\"", false}},
  };
  for (auto& [forInt, forFloat] : cases) {
    LoadContext c;
    int i = 7;
    float f = 7;
    bool intOk = true, floatOk = true;
    // Each load has its own try block, so a refused int does not keep the float from being loaded.
    // Exceptions other than FieldError are not caught and fail the test.
    try {
      FieldCodec<int>::Load(i, ViewOf(Json::parse(forInt.json)), c);
    } catch (const FieldError&) {
      intOk = false;
    }
    try {
      FieldCodec<float>::Load(f, ViewOf(Json::parse(forFloat.json)), c);
    } catch (const FieldError&) {
      floatOk = false;
    }
    EXPECT_EQ(intOk, forInt.ok) << forInt.json;
    EXPECT_EQ(floatOk, forFloat.ok) << forFloat.json;
    if (!forInt.ok) { EXPECT_EQ(i, 7) << "a refused value leaves the field alone"; }
  }
  SaveContext s;
  // The nearest float to 0.1 widens to a double of about 0.100000001, so saving must choose the
  // short text that reads back as the same float. Rotations are saved as Euler angles in degrees.
  EXPECT_EQ(FieldCodec<float>::Save(0.1f, s).Dump(), "0.1");
  EXPECT_EQ(FieldCodec<glm::quat>::Save(Euler(0, 90, 0), s).Dump(), "[0.0,90.0,0.0]");
}

}  // namespace
}  // namespace sk
