// Kept world values of transforms: after any mix of placement writes, re-parenting (kept or local pose),
// trees built detached and then placed, copies, removals and writes through a reflection visit, every world
// value read equals the one worked out afresh from the local values up the chain, to the bit.
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/serial/reflect.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace sk {
namespace {

// The world values worked out from the local ones, as a transform that keeps nothing would.
Mat4 FreshWorld(const Transform& t) {
  const Mat4 local = glm::translate(Mat4(1.f), t.LocalPosition()) * glm::mat4_cast(t.LocalRotation()) *
                     glm::scale(Mat4(1.f), t.LocalScale());
  return t.Parent() ? FreshWorld(*t.Parent()) * local : local;
}
Quat FreshRotation(const Transform& t) {
  return t.Parent() ? glm::normalize(FreshRotation(*t.Parent()) * t.LocalRotation()) : t.LocalRotation();
}
Vec3 FreshScale(const Transform& t) { return t.Parent() ? FreshScale(*t.Parent()) * t.LocalScale() : t.LocalScale(); }
Vec3 FreshPosition(const Transform& t) {
  return t.Parent() ? Vec3(FreshWorld(*t.Parent()) * glm::vec4(t.LocalPosition(), 1.f)) : t.LocalPosition();
}

template <class T>
bool Bitwise(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Empty when every world value of the tree below `o` reads as worked out afresh.
std::string CheckTree(const SceneObject& o) {
  const Transform& t = o.GetTransform();
  if (!Bitwise(t.LocalToWorld(), FreshWorld(t))) return o.Path() + ": world matrix";
  if (!Bitwise(t.WorldToLocal(), glm::inverse(FreshWorld(t)))) return o.Path() + ": inverse";
  if (!Bitwise(t.Rotation(), FreshRotation(t))) return o.Path() + ": rotation";
  if (!Bitwise(t.LossyScale(), FreshScale(t))) return o.Path() + ": scale";
  if (!Bitwise(t.Position(), FreshPosition(t))) return o.Path() + ": position";
  for (const auto& child : o.Children())
    if (std::string fault = CheckTree(*child); !fault.empty()) return fault;
  return {};
}

std::string CheckAll(Engine& e) {
  for (Scene* scene : e.LoadedScenes())
    for (const auto& root : scene->Roots())
      if (std::string fault = CheckTree(*root); !fault.empty()) return fault;
  return {};
}

TEST(TransformWorldValues, ReadAfterAnyMixOfWritesAndMovesAsWorkedOutAfresh) {
  Engine e;
  std::mt19937 rng(5);
  auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto vec = [&](float lo, float hi) { return Vec3(uni(lo, hi), uni(lo, hi), uni(lo, hi)); };
  std::vector<SceneObject*> objects;
  auto live = [&] {
    std::erase_if(objects, [](SceneObject* o) { return !o->IsAlive(); });
    return objects.size();
  };
  auto pick = [&]() -> SceneObject* { return objects[rng() % objects.size()]; };
  for (int i = 0; i < 24; ++i) {
    SceneObject* parent = i > 0 && i % 3 ? objects[rng() % objects.size()] : nullptr;
    objects.push_back(e.CreateObject("o" + std::to_string(i), parent ? &parent->GetTransform() : nullptr));
    objects.back()->GetTransform().SetLocalPosition(vec(-5, 5));
  }
  // Reads in between fill what is kept, at random depths, so a stale value has the chance to be read.
  auto readSome = [&] {
    for (int k = 0; k < 6; ++k) {
      const Transform& t = pick()->GetTransform();
      switch (rng() % 5) {
        case 0: (void)t.LocalToWorld(); break;
        case 1: (void)t.WorldToLocal(); break;
        case 2: (void)t.Rotation(); break;
        case 3: (void)t.LossyScale(); break;
        default: (void)t.Position();
      }
    }
  };
  int made = 0;
  for (int step = 0; step < 1500; ++step) {
    ASSERT_GT(live(), 4u);
    readSome();
    Transform& t = pick()->GetTransform();
    Transform& other = pick()->GetTransform();
    const int op = static_cast<int>(rng() % 16);
    switch (op) {
      case 0: t.SetLocalPosition(vec(-5, 5)); break;
      case 1: t.SetLocalRotation(Euler(vec(-180, 180))); break;
      case 2: t.SetLocalScale(vec(0.5f, 2)); break;
      case 3: t.SetPosition(vec(-10, 10)); break;
      case 4: t.SetRotation(Euler(vec(-180, 180))); break;
      case 5: t.Translate(vec(-1, 1), rng() % 2 ? Space::Self : Space::World); break;
      case 6: t.Rotate(vec(-30, 30), rng() % 2 ? Space::Self : Space::World); break;
      case 7: t.LookAt(vec(-10, 10)); break;
      case 8:
      case 9: t.SetParent(other.IsChildOf(&t) ? nullptr : &other, op == 8); break;
      case 10: t.SetParent(nullptr, rng() % 2 == 0); break;
      case 11: t.SetSiblingIndex(0); break;
      case 12: {
        // Written through a reflection visit, as a scene file or a copy writes.
        FieldLister fields;
        t.Reflect(fields);
        *static_cast<Vec3*>(fields.fields[0].value) = vec(-5, 5);
        *static_cast<Vec3*>(fields.fields[2].value) = vec(0.5f, 2);
        break;
      }
      case 13: {
        // A tree built detached, read there, then placed under a live parent or at the top.
        auto root = SceneObject::CreateDetached("d" + std::to_string(made++));
        root->GetTransform().SetLocalPosition(vec(-5, 5));
        SceneObject* child = root->AddChild(SceneObject::CreateDetached("dc" + std::to_string(made)));
        child->GetTransform().SetLocalRotation(Euler(vec(-90, 90)));
        (void)child->GetTransform().LocalToWorld();
        (void)child->GetTransform().Rotation();
        (void)child->GetTransform().LossyScale();
        SceneObject* placed = e.Adopt(std::move(root), rng() % 2 ? &other : nullptr);
        objects.push_back(placed);
        objects.push_back(placed->Children()[0].get());
        break;
      }
      case 14:
        objects.push_back(e.Instantiate(t.GetObject(), rng() % 2 ? &other : nullptr));
        break;
      default:
        if (live() > 12) e.DestroyNow(&t.GetObject());
    }
    live();
    if (step % 5 == 0) ASSERT_EQ(CheckAll(e), "") << "after step " << step << " (operation " << op << ")";
  }
  EXPECT_EQ(CheckAll(e), "");
}

TEST(TransformWorldValues, ADetachedTreeFollowsItsOwnWritesAndNewParents) {
  auto root = SceneObject::CreateDetached("Root");
  SceneObject* arm = root->AddChild(SceneObject::CreateDetached("Arm"));
  arm->GetTransform().SetLocalPosition({0, 1, 0});
  EXPECT_EQ(arm->GetTransform().Position(), Vec3(0, 1, 0));
  root->GetTransform().SetLocalScale(Vec3(2));
  root->GetTransform().SetLocalPosition({3, 0, 0});
  EXPECT_EQ(arm->GetTransform().Position(), Vec3(3, 2, 0)) << "a write above is seen below";
  EXPECT_EQ(arm->GetTransform().LossyScale(), Vec3(2));
  auto hand = SceneObject::CreateDetached("Hand");
  hand->GetTransform().SetLocalPosition({1, 0, 0});
  EXPECT_EQ(hand->GetTransform().Position(), Vec3(1, 0, 0));
  SceneObject* h = arm->AddChild(std::move(hand));
  EXPECT_EQ(h->GetTransform().Position(), Vec3(5, 2, 0)) << "a new parent is seen";
  EXPECT_EQ(CheckTree(*root), "");
}

}  // namespace
}  // namespace sk
