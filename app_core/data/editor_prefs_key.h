// The description of one registered preference key, as the settings asset holds it, and the registry of
// keys built from the settings. At run time only `name` and `encrypted` matter (they route a key to its
// manager); the rest describes the key for tools and readers of the asset.
#pragma once

#include "app_core/data/prefs_key.h"

#include <optional>
#include <string>
#include <vector>

namespace sk {

class EditorPrefsKey {
 public:
  bool open = false;
  std::string name = "KeyName";  // a PrefsKey member name
  PrefsDataType dataType = PrefsDataType::Int;
  std::string jsonType;  // for Json keys, the stored object type's name; empty when none
  bool encrypted = false;
  bool defaultValuePresent = true;
  std::int32_t defaultValueInt = 0;  // also Bool keys, as 1 or 0
  float defaultValueFloat = 0.0f;
  std::string defaultValueString;  // String and Json keys

  void Reflect(FieldVisitor& v) {
    v.Field("open", open);
    v.Field("name", name);
    v.Field("dataType", dataType);
    v.Field("jsonType", jsonType);
    v.Field("encrypted", encrypted);
    v.Field("defaultValuePresent", defaultValuePresent);
    v.Field("defaultValueInt", defaultValueInt);
    v.Field("defaultValueFloat", defaultValueFloat);
    v.Field("defaultValueString", defaultValueString);
  }

  bool IsJson() const { return dataType == PrefsDataType::Json; }
  // The engine store's type: "Int" for Bool, "String" for Json, otherwise the data type's name.
  std::string PrefsType() const;
  // The jsonType for Json keys, otherwise the data type's name in lower case.
  std::string TypeAsString() const;

  static EditorPrefsKey GetBool(std::string name, std::optional<bool> defaultValue = std::nullopt, bool encrypted = false);
  static EditorPrefsKey GetInt(std::string name, std::optional<std::int32_t> defaultValue = std::nullopt,
                               bool encrypted = false);
  static EditorPrefsKey GetFloat(std::string name, std::optional<float> defaultValue = std::nullopt,
                                 bool encrypted = false);
  static EditorPrefsKey GetString(std::string name, std::optional<std::string> defaultValue, bool encrypted = false);
  static EditorPrefsKey GetJson(std::string name, std::string type, std::optional<std::string> defaultValue,
                                bool encrypted = false);

  bool operator==(const EditorPrefsKey&) const = default;
};

// The key registry: a new list on every call, the two volume keys (Float, default 1, plain) first, then the
// project's own keys in their order. The settings asset's GetPrefsKeys() is this over its customPrefsKeys.
std::vector<EditorPrefsKey> GetPrefsKeys(const std::vector<EditorPrefsKey>& customPrefsKeys);

}  // namespace sk
