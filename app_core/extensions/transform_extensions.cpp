/*
 * Walks a transform's hierarchy and edits parts of its position. The setters and movers go through
 * two helpers, one for world and one for local space: each reads the whole position, lets a small
 * function change that copy and writes it back once, so the other components return as they were
 * read.
 */
#include "app_core/extensions/transform_extensions.h"

#include "engine/core/random.h"

namespace sk::TransformExtensions {

Transform& GetRoot(Transform& transform) {
  // A pointer does the climbing because a reference cannot be rebound to the parent.
  Transform* t = &transform;
  while (Transform* parent = t->Parent()) t = parent;
  return *t;
}

std::vector<Transform*> GetChildren(const Transform& transform) {
  std::vector<Transform*> out;
  out.reserve(transform.ChildCount());
  // The list is a snapshot: children added or removed later do not change it, so a caller may
  // reparent them while going through it.
  for (size_t i = 0; i < transform.ChildCount(); ++i) out.push_back(transform.GetChild(i));
  return out;
}

Transform* GetRandomChild(const Transform& transform) {
  size_t n = transform.ChildCount();
  if (n == 0) return nullptr;
  // Relies on Range leaving out its upper bound: three children give index 0, 1 or 2.
  return transform.GetChild(static_cast<size_t>(Random::Range(0, static_cast<int>(n))));
}

namespace {
template <class F>
void EditWorld(Transform& t, F f) {
  Vec3 p = t.Position();
  f(p);
  t.SetPosition(p);
}
template <class F>
void EditLocal(Transform& t, F f) {
  Vec3 p = t.LocalPosition();
  f(p);
  t.SetLocalPosition(p);
}
}  // namespace

void SetX(Transform& t, float v) { EditWorld(t, [&](Vec3& p) { p.x = v; }); }
void SetY(Transform& t, float v) { EditWorld(t, [&](Vec3& p) { p.y = v; }); }
void SetZ(Transform& t, float v) { EditWorld(t, [&](Vec3& p) { p.z = v; }); }
void SetXY(Transform& t, Vec2 v) { EditWorld(t, [&](Vec3& p) { p.x = v.x, p.y = v.y; }); }
// The distance is added as given, with no frame time applied: moving by 2 and then by 3 shifts x
// by 5.
void MoveX(Transform& t, float d) { EditWorld(t, [&](Vec3& p) { p.x += d; }); }
void MoveY(Transform& t, float d) { EditWorld(t, [&](Vec3& p) { p.y += d; }); }
void MoveZ(Transform& t, float d) { EditWorld(t, [&](Vec3& p) { p.z += d; }); }
void MoveXY(Transform& t, Vec2 d) { EditWorld(t, [&](Vec3& p) { p.x += d.x, p.y += d.y; }); }
// Local components follow the parent's axes, so under a rotated parent this can change more than
// the world x.
void SetLocalX(Transform& t, float v) { EditLocal(t, [&](Vec3& p) { p.x = v; }); }
void SetLocalY(Transform& t, float v) { EditLocal(t, [&](Vec3& p) { p.y = v; }); }
void SetLocalZ(Transform& t, float v) { EditLocal(t, [&](Vec3& p) { p.z = v; }); }
void SetLocalXY(Transform& t, Vec2 v) { EditLocal(t, [&](Vec3& p) { p.x = v.x, p.y = v.y; }); }
void MoveLocalX(Transform& t, float d) { EditLocal(t, [&](Vec3& p) { p.x += d; }); }
void MoveLocalY(Transform& t, float d) { EditLocal(t, [&](Vec3& p) { p.y += d; }); }
void MoveLocalZ(Transform& t, float d) { EditLocal(t, [&](Vec3& p) { p.z += d; }); }
void MoveLocalXY(Transform& t, Vec2 d) { EditLocal(t, [&](Vec3& p) { p.x += d.x, p.y += d.y; }); }

}  // namespace sk::TransformExtensions
