// Reflection of serialised fields and named methods. A type lists its fields once, in Reflect(FieldVisitor&);
// the same list drives loading from data files, saving, the field copy of Instantiate and the readable dump.
// Each field type has a FieldCodec that knows how to save it to a DataValue, load it from a DataView and copy
// it; new field types (gradients, curves, asset kinds) add a codec specialisation next to their own type.
#pragma once

#include "engine/core/number_text.h"
#include "engine/core/object.h"
#include "engine/serial/data_value.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

namespace sk {

class SceneObject;
class Component;

// Thrown by codecs for a value that does not fit; the loader adds the file, object and field to the message.
struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Saving: turns object references into paths inside the file being written.
struct SaveContext {
  // Returns the path of an object inside the file, or empty when it lies outside.
  std::function<std::string(const SceneObject*)> pathOf;
};

// Loading: references are resolved after the whole tree exists, so they are recorded here first.
struct LoadContext {
  struct Fixup {
    std::string fieldPath;  // for messages
    std::string objectPath;
    std::string componentType;  // empty: the object itself, or the first component of the wanted type
    std::function<bool(Object*)> assign;  // false when the target has the wrong type
    std::string wanted;                   // the wanted type, for messages
  };
  std::vector<Fixup> fixups;
  std::vector<std::string> fieldPath;  // nested names while loading: "_points", "[2]", "position"
  std::string file;                     // for asset messages

  std::string FieldPath() const;
};

// Copying (Instantiate): references to objects inside the copied tree point to their copies.
struct CopyContext {
  std::unordered_map<const Object*, Object*> remap;
  Object* Map(Object* source) const {
    auto it = remap.find(source);
    return it == remap.end() ? source : it->second;
  }
};

struct FieldKind {
  DataValue (*save)(const void* value, SaveContext& ctx);
  void (*load)(void* value, DataView data, LoadContext& ctx);
  void (*copy)(void* dst, const void* src, CopyContext& ctx);
};

template <class T, class Enable = void>
struct FieldCodec;  // specialise: static DataValue Save(const T&, SaveContext&); static void Load(T&, DataView,
                    // LoadContext&); static void Copy(T& dst, const T& src, CopyContext&)

template <class T>
const FieldKind& KindOf() {
  static const FieldKind kind{
      [](const void* v, SaveContext& c) { return FieldCodec<T>::Save(*static_cast<const T*>(v), c); },
      [](void* v, DataView j, LoadContext& c) { FieldCodec<T>::Load(*static_cast<T*>(v), j, c); },
      [](void* d, const void* s, CopyContext& c) { FieldCodec<T>::Copy(*static_cast<T*>(d), *static_cast<const T*>(s), c); },
  };
  return kind;
}

// The argument a named method takes when called from data (animation events, scene-configured events).
using MethodArg = std::variant<std::monostate, int, float, bool, std::string>;
enum class MethodArgType { None, Int, Float, Bool, Text };

struct MethodInfo {
  MethodArgType argType = MethodArgType::None;
  std::function<void(Component* self, const MethodArg&)> call;  // self is the component that listed it
};

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  template <class T>
  void Field(const char* name, T& value) {
    OnField(name, &value, KindOf<std::remove_cv_t<T>>());
  }

  template <class C>
  void Method(const char* name, void (C::*fn)()) {
    if (!WantsMethods()) return;
    OnMethod(name, {MethodArgType::None, [fn](Component* self, const MethodArg&) { (static_cast<C*>(self)->*fn)(); }});
  }
  template <class C, class A>
  void Method(const char* name, void (C::*fn)(A)) {
    if (!WantsMethods()) return;
    using V = std::remove_cvref_t<A>;
    MethodArgType t;
    if constexpr (std::is_same_v<V, bool>) t = MethodArgType::Bool;
    else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) t = MethodArgType::Int;
    else if constexpr (std::is_floating_point_v<V>) t = MethodArgType::Float;
    else t = MethodArgType::Text;
    OnMethod(name, {t, [fn](Component* self, const MethodArg& a) { (static_cast<C*>(self)->*fn)(ArgAs<V>(a)); }});
  }

  virtual void OnField(const char* name, void* value, const FieldKind& kind) = 0;
  virtual bool WantsMethods() const { return false; }
  virtual void OnMethod(const char* name, MethodInfo method) {}

 private:
  template <class V>
  static V ArgAs(const MethodArg& a) {
    if constexpr (std::is_same_v<V, std::string>) {
      if (auto* s = std::get_if<std::string>(&a)) return *s;
      return {};
    } else {
      if (auto* i = std::get_if<int>(&a)) return static_cast<V>(*i);
      if (auto* f = std::get_if<float>(&a)) return static_cast<V>(*f);
      if (auto* b = std::get_if<bool>(&a)) return static_cast<V>(*b);
      return V{};
    }
  }
};

// One reflected field as a visitor saw it.
struct FieldSlot {
  const char* name;
  void* value;
  const FieldKind* kind;
};

// Lists the fields of anything with Reflect(FieldVisitor&).
class FieldLister : public FieldVisitor {
 public:
  std::vector<FieldSlot> fields;
  void OnField(const char* name, void* value, const FieldKind& kind) override { fields.push_back({name, value, &kind}); }
};

// Finds one named method of an instance.
class MethodFinder : public FieldVisitor {
 public:
  explicit MethodFinder(std::string_view name) : name_(name) {}
  void OnField(const char*, void*, const FieldKind&) override {}
  bool WantsMethods() const override { return !found; }
  void OnMethod(const char* name, MethodInfo method) override {
    if (!found && name_ == name) {
      found = true;
      info = std::move(method);
    }
  }
  bool found = false;
  MethodInfo info;
  std::vector<std::string> names;  // unused unless listing

 private:
  std::string_view name_;
};

template <class T>
concept Reflectable = requires(T& t, FieldVisitor& v) { t.Reflect(v); };

// ---- enums: names come from SK_ENUM, values not in the table are kept as numbers (flag sets) ----

struct EnumTable {
  std::vector<std::pair<std::string, long long>> entries;
  bool flags = false;

  static EnumTable Make(const char* names, std::vector<long long> values, bool flags);
  const char* NameOf(long long v) const;
  bool ValueOf(std::string_view name, long long& out) const;
  std::string Names() const;  // "A, B, C" for messages
};

template <class E>
struct EnumInfo;  // specialised by SK_ENUM / SK_FLAGS

#define SK_ENUM_IMPL(E, FLAGS, ...)                                                                      \
  template <>                                                                                            \
  struct sk::EnumInfo<E> {                                                                               \
    static const ::sk::EnumTable& Table() {                                                              \
      static const ::sk::EnumTable t = ::sk::EnumTable::Make(#__VA_ARGS__,                               \
          [] {                                                                                           \
            using enum E;                                                                                \
            std::vector<long long> v;                                                                    \
            for (E e : std::initializer_list<E>{__VA_ARGS__}) v.push_back(static_cast<long long>(e));     \
            return v;                                                                                    \
          }(),                                                                                           \
          FLAGS);                                                                                        \
      return t;                                                                                          \
    }                                                                                                    \
  };
// Use at global scope with the enum's qualified name: SK_ENUM(sk::Space, Self, World)
#define SK_ENUM(E, ...) SK_ENUM_IMPL(E, false, __VA_ARGS__)
// A flag set: saved as a list of member names, loaded from a name, a list of names or a number.
#define SK_FLAGS(E, ...) SK_ENUM_IMPL(E, true, __VA_ARGS__)

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static DataValue Save(const T& v, SaveContext&) {
    const EnumTable& t = EnumInfo<T>::Table();
    long long n = static_cast<long long>(v);
    if (const char* name = t.NameOf(n)) return name;
    if (t.flags) {
      DataValue list = DataValue::Array();
      for (auto& [name, bit] : t.entries)
        if (bit != 0 && (n & bit) == bit) list.PushBack(name);
      return list;
    }
    return n;
  }
  static void Load(T& v, DataView j, LoadContext&) {
    const EnumTable& t = EnumInfo<T>::Table();
    long long n = 0;
    if (j.IsInteger()) {
      n = j.Int();
    } else if (j.IsString()) {
      if (!t.ValueOf(j.Text(), n)) throw FieldError("unknown value '" + j.Text() + "' (one of: " + t.Names() + ")");
    } else if (j.IsArray() && t.flags) {
      for (size_t i = 0; i < j.Size(); ++i) {
        DataView e = j.At(i);
        long long bit = 0;
        if (!e.IsString() || !t.ValueOf(e.Text(), bit))
          throw FieldError("unknown flag " + e.Dump() + " (one of: " + t.Names() + ")");
        n |= bit;
      }
    } else {
      throw FieldError("expected one of: " + t.Names() + ", got " + j.Dump());
    }
    v = static_cast<T>(n);
  }
  static void Copy(T& d, const T& s, CopyContext&) { d = s; }
};

// ---- plain values ----


template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
  static DataValue Save(const T& v, SaveContext&) {
    // A float saved as its shortest decimal text reads back to the same float and keeps files readable.
    if constexpr (std::is_same_v<T, float>) return ShortestDouble(v);
    else return v;
  }
  static void Load(T& v, DataView j, LoadContext&) {
    if constexpr (std::is_same_v<T, bool>) {
      if (!j.IsBool()) throw FieldError("expected true or false, got " + j.TypeName());
      v = j.Bool();
    } else if constexpr (std::is_integral_v<T>) {
      if (j.IsInteger()) {
        if constexpr (std::is_signed_v<T>) {
          if (j.IsUnsigned() && j.Uint() > static_cast<uint64_t>(std::numeric_limits<T>::max()))
            throw FieldError("number " + j.Dump() + " is out of range");
          long long n = j.Int();
          if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max())
            throw FieldError("number " + j.Dump() + " is out of range");
          v = static_cast<T>(n);
        } else {
          if (!j.IsUnsigned() || j.Uint() > std::numeric_limits<T>::max())
            throw FieldError("number " + j.Dump() + " is out of range");
          v = static_cast<T>(j.Uint());
        }
      } else if (j.IsFloat() && std::isfinite(j.Double()) && std::trunc(j.Double()) == j.Double()) {
        // 3.0 written by a tool that prints every number as a float is still the whole number 3.
        double d = j.Double();
        if (d < static_cast<double>(std::numeric_limits<T>::min()) || d > static_cast<double>(std::numeric_limits<T>::max()))
          throw FieldError("number " + j.Dump() + " is out of range");
        v = static_cast<T>(d);
      } else {
        throw FieldError("expected a whole number, got " + j.TypeName());
      }
    } else {
      if (!j.IsNumber()) throw FieldError("expected a number, got " + j.TypeName());
      double d = j.Double();
      if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<T>::max()))
        throw FieldError("number " + j.Dump() + " is out of range");
      v = static_cast<T>(d);
    }
  }
  static void Copy(T& d, const T& s, CopyContext&) { d = s; }
};

template <>
struct FieldCodec<std::string> {
  static DataValue Save(const std::string& v, SaveContext&) { return v; }
  static void Load(std::string& v, DataView j, LoadContext&) {
    if (!j.IsString()) throw FieldError("expected a text, got " + j.TypeName());
    v = j.Text();
  }
  static void Copy(std::string& d, const std::string& s, CopyContext&) { d = s; }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static DataValue Save(const std::vector<T>& v, SaveContext& c) {
    DataValue a = DataValue::Array();
    for (const T& e : v) a.PushBack(FieldCodec<T>::Save(e, c));
    return a;
  }
  static void Load(std::vector<T>& v, DataView j, LoadContext& c) {
    if (!j.IsArray()) throw FieldError("expected a list, got " + j.TypeName());
    std::vector<T> out(j.Size());
    for (size_t i = 0; i < j.Size(); ++i) {
      c.fieldPath.push_back("[" + std::to_string(i) + "]");
      FieldCodec<T>::Load(out[i], j.At(i), c);
      c.fieldPath.pop_back();
    }
    v = std::move(out);
  }
  static void Copy(std::vector<T>& d, const std::vector<T>& s, CopyContext& c) {
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) FieldCodec<T>::Copy(d[i], s[i], c);
  }
};

// ---- nested reflected structs: an object of their fields; missing fields keep their defaults ----

DataValue SaveFields(FieldLister& fields, SaveContext& c);
// Throws FieldError naming the unknown field; nested names are pushed on c.fieldPath.
void LoadFields(FieldLister& fields, DataView j, LoadContext& c);
void CopyFields(FieldLister& dst, FieldLister& src, CopyContext& c);

template <Reflectable T>
struct FieldCodec<T> {
  static DataValue Save(const T& v, SaveContext& c) {
    FieldLister l;
    const_cast<T&>(v).Reflect(l);
    return SaveFields(l, c);
  }
  static void Load(T& v, DataView j, LoadContext& c) {
    FieldLister l;
    v.Reflect(l);
    LoadFields(l, j, c);
  }
  static void Copy(T& d, const T& s, CopyContext& c) {
    FieldLister ld, ls;
    d.Reflect(ld);
    const_cast<T&>(s).Reflect(ls);
    CopyFields(ld, ls, c);
  }
};

}  // namespace sk
