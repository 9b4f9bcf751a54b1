/*
 * Makes key descriptions through one factory per data type and turns their types into text. The
 * factories share Fresh for the common fields, then record whether a default was given and store
 * it in the field that fits the type. GetPrefsKeys uses them to put the built-in keys ahead of the
 * project's own.
 */
#include "app_core/data/editor_prefs_key.h"

#include <cctype>

namespace sk {
namespace {

// A value without a name in the enum table comes back as its digits, so an unnamed 42 gives "42"
// instead of a null text.
std::string DataTypeName(PrefsDataType type) {
  if (const char* name = EnumInfo<PrefsDataType>::Table().NameOf(static_cast<long long>(type))) return name;
  return std::to_string(static_cast<long long>(type));
}

// Fields not set here keep the class's initial values. Among them defaultValuePresent starts as
// true, so each factory must overwrite it, or a key without a default would claim to have one.
EditorPrefsKey Fresh(std::string name, PrefsDataType type, bool encrypted) {
  EditorPrefsKey key;
  key.name = std::move(name);
  key.dataType = type;
  key.encrypted = encrypted;
  return key;
}

}  // namespace

std::string EditorPrefsKey::PrefsType() const {
  if (dataType == PrefsDataType::Bool) return "Int";
  if (dataType == PrefsDataType::Json) return "String";
  return DataTypeName(dataType);
}

std::string EditorPrefsKey::TypeAsString() const {
  if (IsJson()) return jsonType;
  std::string text = DataTypeName(dataType);
  // The cast to unsigned char comes first because tolower is undefined for negative values other
  // than EOF, and char may be signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

EditorPrefsKey EditorPrefsKey::GetBool(std::string name, std::optional<bool> defaultValue, bool encrypted) {
  EditorPrefsKey key = Fresh(std::move(name), PrefsDataType::Bool, encrypted);
  key.defaultValuePresent = defaultValue.has_value();
  // Without a default the field stays 0, the same as for a default of false; defaultValuePresent
  // is what separates them.
  if (defaultValue) key.defaultValueInt = *defaultValue ? 1 : 0;
  return key;
}

EditorPrefsKey EditorPrefsKey::GetInt(std::string name, std::optional<std::int32_t> defaultValue, bool encrypted) {
  EditorPrefsKey key = Fresh(std::move(name), PrefsDataType::Int, encrypted);
  key.defaultValuePresent = defaultValue.has_value();
  if (defaultValue) key.defaultValueInt = *defaultValue;
  return key;
}

EditorPrefsKey EditorPrefsKey::GetFloat(std::string name, std::optional<float> defaultValue, bool encrypted) {
  EditorPrefsKey key = Fresh(std::move(name), PrefsDataType::Float, encrypted);
  key.defaultValuePresent = defaultValue.has_value();
  if (defaultValue) key.defaultValueFloat = *defaultValue;
  return key;
}

EditorPrefsKey EditorPrefsKey::GetString(std::string name, std::optional<std::string> defaultValue, bool encrypted) {
  EditorPrefsKey key = Fresh(std::move(name), PrefsDataType::String, encrypted);
  key.defaultValuePresent = defaultValue.has_value();
  if (defaultValue) key.defaultValueString = std::move(*defaultValue);
  return key;
}

EditorPrefsKey EditorPrefsKey::GetJson(std::string name, std::string type, std::optional<std::string> defaultValue,
                                       bool encrypted) {
  // A Json default is stored as text, so the String factory does that work. The data type has to
  // be replaced afterwards, or IsJson would be false and the type name ignored.
  EditorPrefsKey key = GetString(std::move(name), std::move(defaultValue), encrypted);
  key.dataType = PrefsDataType::Json;
  key.jsonType = std::move(type);
  return key;
}

std::vector<EditorPrefsKey> GetPrefsKeys(const std::vector<EditorPrefsKey>& customPrefsKeys) {
  std::vector<EditorPrefsKey> keys;
  keys.reserve(2 + customPrefsKeys.size());
  // The built-in keys go first because DataManager stops registering at the first bad entry, so a
  // faulty project key cannot keep them out. With three project keys the list has five entries,
  // and the project's sit at 2 to 4, the positions its error lines print.
  keys.push_back(EditorPrefsKey::GetFloat("MasterVolume", 1.0f));
  keys.push_back(EditorPrefsKey::GetFloat("MusicVolume", 1.0f));
  keys.insert(keys.end(), customPrefsKeys.begin(), customPrefsKeys.end());
  return keys;
}

}  // namespace sk
