// The values that reflected fields are saved to and loaded from, in the engine's own types: a DataView reads
// one value of a document being loaded, a DataValue holds a value being saved. Codecs speak only these, so a
// type's fields are described without the text format; engine/serial/data_json.h is where they meet JSON.
// Numbers keep their kind as written: a whole number (signed or not) or a number with a fraction.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace sk {

class DataValue;

// A view of one value inside a document that outlives it. A view of nothing (Find of a missing member) reads
// as null and `Exists()` is false.
class DataView {
 public:
  DataView() = default;

  bool Exists() const { return node_ != nullptr; }
  bool IsNull() const;
  bool IsBool() const;
  bool IsNumber() const;
  bool IsInteger() const;   // a whole number, signed or not
  bool IsUnsigned() const;  // a whole number written without a sign
  bool IsFloat() const;     // a number with a fraction or an exponent
  bool IsString() const;
  bool IsArray() const;
  bool IsObject() const;

  // The value as that type; numbers convert between their kinds as C++ does. Asking a value of another type
  // throws (codecs check the type first).
  bool Bool() const;
  long long Int() const;
  uint64_t Uint() const;
  double Double() const;
  const std::string& Text() const;

  // Elements of a list or members of an object (0 for null, 1 for any other single value).
  size_t Size() const;
  DataView At(size_t index) const;  // of a list
  DataView Find(std::string_view key) const;  // of an object; a view of nothing when absent
  // The members of an object in the document's order.
  void ForEachMember(const std::function<void(const std::string& key, DataView value)>& fn) const;

  // Compact text of the value, as it would be written ("3.5", "\"text\"", "[1,2]").
  std::string Dump() const;
  // For messages: "a list", "the number 3.5", "the text \"a\"", "nothing (null)", ...
  std::string TypeName() const;

 private:
  friend class DataValue;
  friend struct DataAccess;
  explicit DataView(const void* node) : node_(node) {}
  const void* node_ = nullptr;
};

class DataValue {
 public:
  DataValue();  // null
  DataValue(std::nullptr_t) : DataValue() {}
  template <class T>
    requires std::is_arithmetic_v<T>
  DataValue(T v) : DataValue() {
    if constexpr (std::is_same_v<T, bool>) SetBool(v);
    else if constexpr (std::is_floating_point_v<T>) SetDouble(static_cast<double>(v));
    else if constexpr (std::is_signed_v<T>) SetInt(static_cast<long long>(v));
    else SetUint(static_cast<uint64_t>(v));
  }
  DataValue(const char* text) : DataValue(std::string(text)) {}
  DataValue(std::string text);
  DataValue(std::string_view text) : DataValue(std::string(text)) {}
  // A deep copy of the viewed value.
  explicit DataValue(DataView view);
  static DataValue Array();
  static DataValue Object();

  DataValue(const DataValue& other);
  DataValue(DataValue&& other) noexcept;
  DataValue& operator=(const DataValue& other);
  DataValue& operator=(DataValue&& other) noexcept;
  ~DataValue();

  // Appends to a list (a null value becomes a list first).
  void PushBack(DataValue element);
  // Sets a member of an object (a null value becomes an object first).
  void Set(std::string_view key, DataValue value);

  DataView View() const;
  operator DataView() const { return View(); }
  std::string Dump() const { return View().Dump(); }
  bool operator==(const DataValue& other) const;

 private:
  friend struct DataAccess;
  struct Impl;
  void SetBool(bool v);
  void SetInt(long long v);
  void SetUint(uint64_t v);
  void SetDouble(double v);
  std::unique_ptr<Impl> impl_;  // null while the value is null
};

}  // namespace sk
