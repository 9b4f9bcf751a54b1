// The interface of the two preference managers: typed values by PrefsKey, stored in the engine's key-value
// store under the key's member name, and objects stored as JSON text through the shared converter.
#pragma once

#include "app_core/data/json_converter.h"
#include "app_core/data/prefs_key.h"

#include <string>

namespace sk {

class IPrefsManager {
 public:
  virtual ~IPrefsManager() = default;

  // Null when none was given or the converter component was destroyed.
  virtual const IJsonConverter* JsonConverter() const = 0;
  virtual int GetInt(PrefsKey prefsKey) = 0;
  virtual int GetInt(PrefsKey prefsKey, int defaultValue) = 0;
  virtual void SetInt(PrefsKey prefsKey, int value) = 0;
  virtual float GetFloat(PrefsKey prefsKey) = 0;
  virtual float GetFloat(PrefsKey prefsKey, float defaultValue) = 0;
  virtual void SetFloat(PrefsKey prefsKey, float value) = 0;
  virtual std::string GetString(PrefsKey prefsKey) = 0;
  virtual std::string GetString(PrefsKey prefsKey, const std::string& defaultValue) = 0;
  virtual void SetString(PrefsKey prefsKey, const std::string& value) = 0;

  // The stored text read as a T; an unreadable text is handled as the manager says (logged, or thrown).
  template <class T>
  T Get(PrefsKey prefsKey) {
    T out{};
    ReadObject(prefsKey, GetString(prefsKey), &out, JsonTypeOf<T>());
    return out;
  }
  // `defaultValue` when nothing (or an empty text) is stored, without calling the converter.
  template <class T>
  T Get(PrefsKey prefsKey, T defaultValue) {
    std::string text = GetString(prefsKey, "");
    if (text.empty()) return defaultValue;
    T out{};
    ReadObject(prefsKey, text, &out, JsonTypeOf<T>());
    return out;
  }
  // A value the converter cannot write fails with JsonError and nothing is stored.
  template <class T>
  void Set(PrefsKey prefsKey, const T& value) {
    SetString(prefsKey, RequireConverter().Serialize(value));
  }

  virtual bool HasKey(PrefsKey prefsKey) = 0;
  virtual void DeleteKey(PrefsKey prefsKey) = 0;
  // Removes every entry of the engine store, also those that are not the framework's.
  virtual void Clear() = 0;

 protected:
  // Reads `json` into `out` (left as T{} when the read fails).
  virtual void ReadObject(PrefsKey prefsKey, const std::string& json, void* out, const JsonTypeOps& type) = 0;

  const IJsonConverter& RequireConverter() const {
    const IJsonConverter* converter = JsonConverter();
    if (!converter) throw JsonError("preferences: no JSON converter is set for object values");
    return *converter;
  }
};

// Holds a converter given as an interface; when it is an engine object (a JSON client component) it reads
// as null once that object is destroyed, instead of dangling.
class JsonConverterRef {
 public:
  JsonConverterRef() = default;
  explicit JsonConverterRef(const IJsonConverter* converter);
  const IJsonConverter* Get() const;

 private:
  const IJsonConverter* converter_ = nullptr;
  ObjectHandle handle_{};
  bool tracked_ = false;
};

}  // namespace sk
