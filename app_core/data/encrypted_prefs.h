// The hash-protected preference manager. Values are stored exactly as the plain manager stores them, readable,
// and beside each one go K + "_encryption_check" (the MD5 of the value's type and text bound to secret
// texts) and K + "_used_key" (which of the ten key texts was used). A value whose hash is missing or does not
// match reads as the caller's default: edits made outside the program are detected, not prevented, and the
// value is not hidden. Object texts that cannot be read throw to the caller.
#pragma once

#include "app_core/data/prefs_manager.h"

#include <random>
#include <string>
#include <vector>

namespace sk {

// The secret texts of the hash, kept in the settings asset. Their values take part in every stored hash:
// once data has been stored with them they must never change, or every protected value reads as absent.
struct EncryptedPrefsSettings {
  static constexpr int kKeyCount = 10;
  static constexpr int kPrivateKeyLength = 20;
  static constexpr int kKeyLength = 8;

  std::string privateKey = "sK7#tanStrut!2q9vXw4";
  std::vector<std::string> keys = {"Qm4pL8zR", "b7Xc2NwE", "Tz9hV3kA", "pR6sM1dY", "Hw5uG8fC",
                                   "e2JqK7nZ", "Lx3vB9tS", "Nc8yF4mW", "Ug1rD6hP", "Ks7aE5jT"};

  void Reflect(FieldVisitor& v) {
    v.Field("privateKey", privateKey);
    v.Field("keys", keys);
  }
  bool operator==(const EncryptedPrefsSettings&) const = default;
};

class EncryptedPrefs final : public IPrefsManager {
 public:
  // Settings with other than ten key texts are refused (an error line) and the default texts are used, as
  // an index into them must always exist; texts of another length than 20 and 8 characters get a warning.
  explicit EncryptedPrefs(const IJsonConverter* jsonConverter, EncryptedPrefsSettings settings = {});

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
  // Whether the value entry exists; the hash entries are not looked at.
  bool HasKey(PrefsKey prefsKey) override;
  // The value entry and its two hash entries.
  void DeleteKey(PrefsKey prefsKey) override;
  void Clear() override;

  static constexpr const char* kCheckSuffix = "_encryption_check";
  static constexpr const char* kUsedKeySuffix = "_used_key";

 protected:
  void ReadObject(PrefsKey prefsKey, const std::string& json, void* out, const JsonTypeOps& type) override;

 private:
  // 32 lower-case hexadecimal digits of the MD5 of the text's UTF-8 bytes.
  static std::string Md5(const std::string& text);
  std::string CheckText(const std::string& type, const std::string& value, int keyIndex) const;
  void SaveEncryption(const std::string& key, const std::string& type, const std::string& value);
  bool CheckEncryption(const std::string& key, const std::string& type, const std::string& value) const;

  std::string _privateKey;
  std::vector<std::string> _keys;
  JsonConverterRef jsonConverter_;
  // Its own generator, so saving never shifts the sequence of the game's seeded random numbers.
  std::mt19937 indexSource_;
};

}  // namespace sk
