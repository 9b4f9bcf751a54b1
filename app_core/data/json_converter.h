// The JSON converter that the preference managers use for object values: Serialize turns a value into JSON
// text, Deserialize<T> reads a T back. Which converter runs is chosen at run time (a component named in the
// settings), so each value type is described once, at compile time, by the ways it can be written and read;
// a converter uses the way that is its own. Empty (or blank) text reads as the empty value T{} without an
// error, as nothing stored has nothing to convert; any other text that is not a T fails with JsonError.
#pragma once

#include "engine/serial/json_utility.h"
#include "engine/serial/reflect.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace sk {

// A value that cannot be written, or text that cannot be read as the wanted type: one line naming both.
struct JsonError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The readable name of a C++ type, for messages.
std::string JsonTypeDisplayName(const std::type_info& type);

template <class T>
concept EngineJsonType = requires(const T& c, T& m, DataView cj, SaveContext& s, LoadContext& l) {
  FieldCodec<T>::Save(c, s);
  FieldCodec<T>::Load(m, cj, l);
};

// The library's own conversion: to_json / from_json found by the library (standard types, or a type's own).
template <class T>
concept LibraryJsonType = requires(Json& j, const Json& cj, const T& c, T& m) {
  nlohmann::adl_serializer<T>::to_json(j, c);
  nlohmann::adl_serializer<T>::from_json(cj, m);
};

// How one C++ type is written and read; a missing way is null and the converter that needs it fails.
struct JsonTypeOps {
  const std::type_info* type;
  // The engine's JSON utility (reflected fields, compact). Write throws for a text that is not UTF-8; read
  // leaves the value as it was on failure.
  std::string (*engineWrite)(const void* value);
  bool (*engineRead)(std::string_view text, void* value, std::string* error);
  // Values of the JSON library: the library's own conversion of the type, or else its reflected fields.
  Json (*libraryWrite)(const void* value);
  void (*libraryRead)(const Json& json, void* value);  // throws; leaves the value as it was on failure
};

namespace detail {
// Plain JSON has no objects to point at: a reference read from it fails.
void RefuseReferences(const LoadContext& ctx);

// The library turns a number into an arithmetic type with a plain cast, which for a number outside the
// type's range is undefined (a float) or wraps (an integer); such a number is refused instead.
template <class T>
void CheckNumberFits(const Json& j) {
  bool fits = true;
  if constexpr (std::is_floating_point_v<T>) {
    if (j.is_number_float()) fits = std::abs(j.get<double>()) <= static_cast<double>(std::numeric_limits<T>::max());
  } else {
    if (j.is_number_float()) {
      // Read as the library does, toward zero.
      const double d = j.get<double>(), limit = std::ldexp(1.0, std::numeric_limits<T>::digits);
      fits = std::is_signed_v<T> ? d >= -limit && d < limit : d > -1.0 && d < limit;
    } else if (j.is_number_unsigned()) {
      fits = std::in_range<T>(j.get<std::uint64_t>());
    } else if (j.is_number_integer()) {
      fits = std::in_range<T>(j.get<std::int64_t>());
    }
  }
  if (!fits) throw std::out_of_range("the number " + j.dump() + " does not fit in " + JsonTypeDisplayName(typeid(T)));
}

template <class T>
struct IsVector : std::false_type {};
template <class U, class A>
struct IsVector<std::vector<U, A>> : std::true_type {};

// j.get<T>() with numbers checked against their type, also inside lists.
template <class T>
T LibraryGet(const Json& j) {
  if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
    CheckNumberFits<T>(j);
  } else if constexpr (std::is_enum_v<T>) {
    CheckNumberFits<std::underlying_type_t<T>>(j);
  } else if constexpr (IsVector<T>::value) {
    if (j.is_array()) {
      T out;
      out.reserve(j.size());
      for (const Json& e : j) out.push_back(LibraryGet<typename T::value_type>(e));
      return out;
    }
  }
  return j.get<T>();
}
}  // namespace detail

template <class T>
const JsonTypeOps& JsonTypeOf();

class IJsonConverter {
 public:
  virtual ~IJsonConverter() = default;

  template <class T>
  std::string Serialize(const T& obj) const {
    return SerializeValue(&obj, JsonTypeOf<T>());
  }

  template <class T>
  T Deserialize(std::string_view json) const {
    T out{};
    DeserializeInto(json, &out, JsonTypeOf<T>());
    return out;
  }

  // The same for a value whose type is known by its description: blank text leaves `out` as it is, other text
  // is read into it or fails with JsonError (leaving it as it is).
  void DeserializeInto(std::string_view json, void* out, const JsonTypeOps& type) const {
    if (json.find_first_not_of(" \t\r\n") == std::string_view::npos) return;
    DeserializeValue(json, out, type);
  }

 protected:
  // Both throw JsonError; `out` holds the read value only when DeserializeValue returns.
  virtual std::string SerializeValue(const void* obj, const JsonTypeOps& type) const = 0;
  virtual void DeserializeValue(std::string_view json, void* out, const JsonTypeOps& type) const = 0;
};

template <class T>
const JsonTypeOps& JsonTypeOf() {
  static const JsonTypeOps ops = [] {
    JsonTypeOps o{&typeid(T), nullptr, nullptr, nullptr, nullptr};
    if constexpr (EngineJsonType<T>) {
      // The utility's own text, but strict: a text that is not UTF-8 fails (throws) instead of being stored
      // with replacement characters, which would read back as another value than the one written.
      o.engineWrite = [](const void* v) -> std::string {
        SaveContext ctx;
        return ToJsonValue(FieldCodec<T>::Save(*static_cast<const T*>(v), ctx)).dump();
      };
      o.engineRead = [](std::string_view text, void* v, std::string* error) -> bool {
        // A fresh value, so the fields the text leaves out take their construction values.
        T read{};
        if (!JsonUtility::FromJson(text, read, error)) return false;
        *static_cast<T*>(v) = std::move(read);
        return true;
      };
    }
    if constexpr (LibraryJsonType<T>) {
      o.libraryWrite = [](const void* v) -> Json { return Json(*static_cast<const T*>(v)); };
      o.libraryRead = [](const Json& j, void* v) { *static_cast<T*>(v) = detail::LibraryGet<T>(j); };
    } else if constexpr (EngineJsonType<T>) {
      o.libraryWrite = [](const void* v) -> Json {
        SaveContext ctx;
        return ToJsonValue(FieldCodec<T>::Save(*static_cast<const T*>(v), ctx));
      };
      o.libraryRead = [](const Json& j, void* v) {
        T read{};
        LoadContext ctx;
        ctx.file = "JSON";
        try {
          FieldCodec<T>::Load(read, ViewOf(j), ctx);
          detail::RefuseReferences(ctx);
        } catch (const std::exception& e) {
          std::string field = ctx.FieldPath();
          throw JsonError(field.empty() ? std::string(e.what()) : "field '" + field + "': " + e.what());
        }
        *static_cast<T*>(v) = std::move(read);
      };
    }
    return o;
  }();
  return ops;
}

}  // namespace sk
