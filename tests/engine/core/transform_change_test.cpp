// The transform change log: which writes are noted, that each transform is listed once, that a take gives
// the tops of the changed subtrees, and that logs stay per engine and give their transforms back when they go.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sk {
namespace {

// Takes the changed roots and gives their names in the order reported. A take also empties the
// log, so the tests call this and ignore the result to drop what the setup noted.
std::vector<std::string> Taken(TransformChangeLog& log) {
  std::vector<Transform*> roots;
  log.TakeChangedRoots(roots);
  std::vector<std::string> names;
  for (Transform* t : roots) names.push_back(t->GetObject().Name());
  return names;
}

struct Write {
  const char* what;
  // `k` picks the value written: the same k writes the same pose again.
  std::function<void(Transform&, Transform& other, float k)> apply;
};

TEST(TransformChangeLog, EveryPlacementWriteIsNotedOnce) {
  // k is 1 or 2, and both must differ from the starting pose and from each other. That is why the
  // scale is k + 1: with k alone, the first write would set the scale of 1 it already has. For
  // SetParent, 1 attaches to the other transform and 2 detaches.
  const std::vector<Write> writes = {
      {"SetLocalPosition", [](Transform& t, Transform&, float k) { t.SetLocalPosition({k, 0, 0}); }},
      {"SetLocalRotation", [](Transform& t, Transform&, float k) { t.SetLocalRotation(AngleAxis(10 * k, {0, 1, 0})); }},
      {"SetLocalScale", [](Transform& t, Transform&, float k) { t.SetLocalScale(Vec3(k + 1)); }},
      {"SetLocalEulerAngles", [](Transform& t, Transform&, float k) { t.SetLocalEulerAngles({0, 10 * k, 0}); }},
      {"SetPosition", [](Transform& t, Transform&, float k) { t.SetPosition({0, k, 0}); }},
      {"SetRotation", [](Transform& t, Transform&, float k) { t.SetRotation(AngleAxis(10 * k, {1, 0, 0})); }},
      {"SetEulerAngles", [](Transform& t, Transform&, float k) { t.SetEulerAngles({5 * k, 0, 0}); }},
      {"LookAt", [](Transform& t, Transform&, float k) { t.LookAt({3, 0, 3 * k}); }},
      {"SetForward", [](Transform& t, Transform&, float k) { t.SetForward({1, 0, k}); }},
      {"SetParent keeping the world pose",
       [](Transform& t, Transform& o, float k) { t.SetParent(k == 2 ? nullptr : &o, true); }},
      {"SetParent keeping the local values",
       [](Transform& t, Transform& o, float k) { t.SetParent(k == 2 ? nullptr : &o, false); }},
  };
  for (const Write& w : writes) {
    SCOPED_TRACE(w.what);
    Engine e;
    TransformChangeLog log(e);
    SceneObject* a = e.CreateObject("A");
    SceneObject* other = e.CreateObject("Other");
    // Moved off the origin so that re-parenting changes something: keeping the world pose gives A
    // the local position (0, 0, -5), while keeping the local values moves A in the world.
    other->GetTransform().SetPosition({0, 0, 5});
    // Without this take, the entries from creating and placing the objects would be counted below.
    Taken(log);
    w.apply(a->GetTransform(), other->GetTransform(), 1);
    w.apply(a->GetTransform(), other->GetTransform(), 1);
    EXPECT_EQ(log.PendingCount(), 1u) << "listed once however often it is written";
    EXPECT_EQ(Taken(log), std::vector<std::string>{"A"});
    w.apply(a->GetTransform(), other->GetTransform(), 1);
    // The take has cleared A's mark, so only comparing the written value with the current one can
    // keep this write out.
    EXPECT_EQ(log.PendingCount(), 0u) << "the pose it already has is no change";
    w.apply(a->GetTransform(), other->GetTransform(), 2);
    EXPECT_EQ(Taken(log), std::vector<std::string>{"A"}) << "noted again after a take";
  }
}

TEST(TransformChangeLog, RelativeMovesAndReflectionVisitsAreNoted) {
  // The first three change the pose at each call, so repeating one is a new change. A visit hands
  // out pointers to the fields, and the transform cannot tell whether they were written, so the
  // visit itself is noted.
  const std::vector<std::pair<const char*, std::function<void(Transform&)>>> moves = {
      {"Translate", [](Transform& t) { t.Translate({0, 0, 1}); }},
      {"Rotate in self space", [](Transform& t) { t.Rotate({0, 5, 0}, Space::Self); }},
      {"Rotate in world space", [](Transform& t) { t.Rotate({0, 5, 0}, Space::World); }},
      {"a reflection visit (it may write the fields)", [](Transform& t) {
         FieldLister fields;
         t.Reflect(fields);
       }},
  };
  for (const auto& [what, move] : moves) {
    SCOPED_TRACE(what);
    Engine e;
    TransformChangeLog log(e);
    SceneObject* a = e.CreateObject("A");
    Taken(log);
    move(a->GetTransform());
    move(a->GetTransform());
    // Two moves since the last take, one entry.
    EXPECT_EQ(Taken(log), std::vector<std::string>{"A"});
    move(a->GetTransform());
    EXPECT_EQ(Taken(log), std::vector<std::string>{"A"});
  }
}

TEST(TransformChangeLog, ReadsSiblingOrderAndDetachedTreesAreNotNoted) {
  Engine e;
  TransformChangeLog log(e);
  SceneObject* root = e.CreateObject("Root");
  e.CreateObject("First", &root->GetTransform());
  SceneObject* second = e.CreateObject("Second", &root->GetTransform());
  Taken(log);
  (void)second->GetTransform().Position();
  (void)second->GetTransform().LocalToWorld();
  // Changes the order among siblings but no position, rotation or scale.
  second->GetTransform().SetAsFirstSibling();
  EXPECT_EQ(log.PendingCount(), 0u);

  auto detached = SceneObject::CreateDetached("Loose");
  // A detached tree belongs to no engine yet, so there is no log for this write to go to.
  detached->GetTransform().SetPosition({1, 2, 3});
  EXPECT_EQ(log.PendingCount(), 0u) << "a tree outside the scenes is read whole when it joins";
  SceneObject* joined = e.Adopt(std::move(detached));
  // Differs from the (1, 2, 3) set while detached, so it is a real change.
  joined->GetTransform().SetPosition({0, 0, 0});
  EXPECT_EQ(Taken(log), std::vector<std::string>{"Loose"}) << "and noted once it is in";
}

TEST(TransformChangeLog, ATakeGivesTheTopsOfChangedSubtreesAndSkipsRemovedOnes) {
  Engine e;
  TransformChangeLog log(e);
  SceneObject* root = e.CreateObject("Root");
  SceneObject* arm = e.CreateObject("Arm", &root->GetTransform());
  SceneObject* hand = e.CreateObject("Hand", &arm->GetTransform());
  SceneObject* other = e.CreateObject("Other");
  SceneObject* gone = e.CreateObject("Gone");
  Taken(log);

  hand->GetTransform().SetLocalPosition({1, 0, 0});  // noted before its ancestor: still covered by it
  arm->GetTransform().SetLocalPosition({1, 0, 0});
  other->GetTransform().SetLocalPosition({1, 0, 0});
  gone->GetTransform().SetLocalPosition({1, 0, 0});
  // Destroyed while it is still listed. The log has to let go of it, or the take would hand out a
  // pointer to a dead transform.
  DestroyNow(gone);
  // Hand is left out because its ancestor Arm is reported, and Root because it was not written
  // itself.
  EXPECT_EQ(Taken(log), (std::vector<std::string>{"Arm", "Other"}));

  hand->GetTransform().SetLocalPosition({2, 0, 0});
  EXPECT_EQ(Taken(log), std::vector<std::string>{"Hand"}) << "the covered one's flag came down with the take";
}

TEST(TransformChangeLog, LogsArePerEngineAndGiveTheirTransformsBack) {
  Engine e;
  SceneObject* a = e.CreateObject("A");
  a->GetTransform().SetPosition({1, 0, 0});  // no log yet: nothing is kept
  {
    TransformChangeLog first(e);
    EXPECT_EQ(first.PendingCount(), 0u);
    a->GetTransform().SetPosition({2, 0, 0});
    EXPECT_EQ(first.PendingCount(), 1u);
    {
      LogCapture capture;
      // An engine feeds one log at a time. The second one reports an error and stays inactive, and
      // the first keeps its entry.
      TransformChangeLog second(e);
      EXPECT_FALSE(second.IsActive());
      EXPECT_TRUE(capture.Contains("second transform change log", LogLevel::Error));
    }
    // Checked after the refused log is gone: its destructor must not detach the log that is really
    // in use.
    EXPECT_TRUE(first.IsActive());
    {
      Engine inner;
      TransformChangeLog innerLog(inner);
      SceneObject* b = inner.CreateObject("B");
      b->GetTransform().SetPosition({1, 0, 0});
      // The write in the inner engine reaches the inner log, although another engine with an
      // active log exists.
      EXPECT_EQ(Taken(innerLog), std::vector<std::string>{"B"});
      EXPECT_EQ(first.PendingCount(), 1u) << "the other engine's writes stay in its own log";
    }
    a->GetTransform().SetPosition({3, 0, 0});
    // A was already listed, so the count stays at 1.
    EXPECT_EQ(first.PendingCount(), 1u);
  }  // goes with A still listed
  // A's mark says that it is already listed. Had the first log left it set when it went, the write
  // below would be skipped and A would never reach this log.
  TransformChangeLog later(e);
  a->GetTransform().SetPosition({4, 0, 0});
  EXPECT_EQ(Taken(later), std::vector<std::string>{"A"}) << "A can be noted by a later log";
}

}  // namespace
}  // namespace sk
