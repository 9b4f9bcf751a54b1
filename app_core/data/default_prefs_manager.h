// The plain preference manager: values stored as they are, one entry per key named by the key's member name.
// An object text that cannot be read is logged as an error and reads as the empty value.
#pragma once

#include "app_core/data/prefs_manager.h"

namespace sk {

class DefaultPrefsManager final : public IPrefsManager {
 public:
  explicit DefaultPrefsManager(const IJsonConverter* jsonConverter) : jsonConverter_(jsonConverter) {}

  const IJsonConverter* JsonConverter() const override { return jsonConverter_.Get(); }
  int GetInt(PrefsKey prefsKey) override;
  int GetInt(PrefsKey prefsKey, int defaultValue) override;
  void SetInt(PrefsKey prefsKey, int value) override;
  float GetFloat(PrefsKey prefsKey) override;
  float GetFloat(PrefsKey prefsKey, float defaultValue) override;
  void SetFloat(PrefsKey prefsKey, float value) override;
  std::string GetString(PrefsKey prefsKey) override;
  std::string GetString(PrefsKey prefsKey, const std::string& defaultValue) override;
  void SetString(PrefsKey prefsKey, const std::string& value) override;
  bool HasKey(PrefsKey prefsKey) override;
  void DeleteKey(PrefsKey prefsKey) override;
  void Clear() override;

 protected:
  void ReadObject(PrefsKey prefsKey, const std::string& json, void* out, const JsonTypeOps& type) override;

 private:
  JsonConverterRef jsonConverter_;
};

}  // namespace sk
