// Conversions and flag tests: the number of named values of an enumeration, whether a value has every bit
// of another set (so every value has the empty flag), bool to and from int, and an enumeration value from
// its exact member name.
#pragma once

#include "engine/serial/reflect.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace sk {

namespace EnumExtensions {
template <class T>
int GetEnumElementsCount() {
  return static_cast<int>(EnumInfo<T>::Table().entries.size());
}
template <class T>
int GetEnumElementsCount(T) {
  return GetEnumElementsCount<T>();
}
}  // namespace EnumExtensions

namespace FlagExtensions {
inline bool HasFlag(std::uint8_t val, std::uint8_t valToCheck) { return (val & valToCheck) == valToCheck; }
inline bool HasFlag(std::int16_t val, std::int16_t valToCheck) { return (val & valToCheck) == valToCheck; }
inline bool HasFlag(std::int32_t val, std::int32_t valToCheck) { return (val & valToCheck) == valToCheck; }
inline bool HasFlag(std::int64_t val, std::int64_t valToCheck) { return (val & valToCheck) == valToCheck; }
}  // namespace FlagExtensions

namespace ConvertExtensions {
inline int ToInt(bool value) { return value ? 1 : 0; }
inline bool ToBool(int value) { return value != 0; }
// The member named exactly (case-sensitive) by the text; nothing for any other text, numbers included.
template <class T>
std::optional<T> StringToEnum(std::string_view text) {
  long long v = 0;
  if (!EnumInfo<T>::Table().ValueOf(text, v)) return std::nullopt;
  return static_cast<T>(v);
}
}  // namespace ConvertExtensions

}  // namespace sk
