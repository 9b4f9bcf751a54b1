// Conveniences on a transform: its root, its children, one position component set or moved (world or
// local), and the components of a type below an object, descendants before their ancestors.
#pragma once

#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

#include <vector>

namespace sk::TransformExtensions {

// The topmost ancestor; a transform without parent is its own root.
Transform& GetRoot(Transform& transform);
// The direct children, in child order.
std::vector<Transform*> GetChildren(const Transform& transform);
// Null without children (and then no random number is drawn).
Transform* GetRandomChild(const Transform& transform);

void SetX(Transform& t, float value);
void SetY(Transform& t, float value);
void SetZ(Transform& t, float value);
void SetXY(Transform& t, Vec2 value);
void MoveX(Transform& t, float delta);
void MoveY(Transform& t, float delta);
void MoveZ(Transform& t, float delta);
void MoveXY(Transform& t, Vec2 delta);
void SetLocalX(Transform& t, float value);
void SetLocalY(Transform& t, float value);
void SetLocalZ(Transform& t, float value);
void SetLocalXY(Transform& t, Vec2 value);
void MoveLocalX(Transform& t, float delta);
void MoveLocalY(Transform& t, float delta);
void MoveLocalZ(Transform& t, float delta);
void MoveLocalXY(Transform& t, Vec2 delta);

namespace detail {
template <class T>
void CollectBelow(const SceneObject& object, std::vector<T*>& out) {
  for (const auto& child : object.Children()) {
    T* own = child->GetComponent<T>();
    CollectBelow(*child, out);
    if (own) out.push_back(own);
  }
}
}  // namespace detail

// Every object's component comes after those of all its descendants; with includingParent the starting
// object's own component comes first. Inactive objects are searched too.
template <class T>
std::vector<T*> GetComponentsInChildrenRecursively(const SceneObject& object, bool includingParent = false) {
  std::vector<T*> out;
  if (includingParent)
    if (T* own = object.GetComponent<T>()) out.push_back(own);
  detail::CollectBelow(object, out);
  return out;
}

}  // namespace sk::TransformExtensions
