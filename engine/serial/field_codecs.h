// Codecs for the engine's value types and object references. Vectors are lists of numbers; rotations are Euler
// angles in degrees [x, y, z] (a 4-element array is read as a quaternion x, y, z, w); colours are [r, g, b, a]
// or "#RRGGBB[AA]" text; references are {"ref": "Path/To/Object", "component": "Type"} inside the same file.
#pragma once

#include "engine/core/color.h"
#include "engine/serial/reflect.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sk {

template <class T>
class Ref;

namespace detail {
void LoadFloats(DataView j, float* out, int n, const char* what);
DataValue SaveFloats(const float* v, int n);
DataValue SaveQuat(const glm::quat& q);
void LoadQuat(glm::quat& q, DataView j);
// The saved form of a reference to an object (or to a component: its object's path and its type).
DataValue SaveReference(const Object* target, SaveContext& c);
// Records a fixup; `assign` gets the resolved object (the SceneObject, or the component named or found).
void LoadReference(DataView j, LoadContext& c, const char* wanted, bool wantsObject,
                   std::function<bool(Object*)> assign);
}  // namespace detail

template <glm::length_t N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
  using V = glm::vec<N, float, glm::defaultp>;
  static DataValue Save(const V& v, SaveContext&) { return detail::SaveFloats(&v[0], N); }
  static void Load(V& v, DataView j, LoadContext&) { detail::LoadFloats(j, &v[0], N, "numbers"); }
  static void Copy(V& d, const V& s, CopyContext&) { d = s; }
};

template <>
struct FieldCodec<glm::quat> {
  static DataValue Save(const glm::quat& q, SaveContext&) { return detail::SaveQuat(q); }
  static void Load(glm::quat& q, DataView j, LoadContext&) { detail::LoadQuat(q, j); }
  static void Copy(glm::quat& d, const glm::quat& s, CopyContext&) { d = s; }
};

template <>
struct FieldCodec<Color> {
  static DataValue Save(const Color& c, SaveContext&);
  static void Load(Color& c, DataView j, LoadContext&);
  static void Copy(Color& d, const Color& s, CopyContext&) { d = s; }
};

class SceneObject;

template <class T>
struct FieldCodec<Ref<T>> {
  static DataValue Save(const Ref<T>& r, SaveContext& c) { return detail::SaveReference(r.Get(), c); }
  static void Load(Ref<T>& r, DataView j, LoadContext& c) {
    r.Reset();
    Ref<T>* slot = &r;
    detail::LoadReference(j, c, TypeName(), std::is_same_v<T, SceneObject>, [slot](Object* o) {
      if (!o) {
        slot->Reset();
        return true;
      }
      T* t = dynamic_cast<T*>(o);
      if (!t) return false;
      *slot = Ref<T>(t);
      return true;
    });
  }
  static void Copy(Ref<T>& d, const Ref<T>& s, CopyContext& c) {
    T* t = s.Get();
    d = t ? Ref<T>(static_cast<T*>(c.Map(t))) : Ref<T>();
  }
  static const char* TypeName() {
    if constexpr (requires { T::kTypeName; }) return T::kTypeName;
    else if constexpr (std::is_same_v<T, SceneObject>) return "SceneObject";
    else return "component";
  }
};

}  // namespace sk
