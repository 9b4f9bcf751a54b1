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

// The secret texts of the hash, kept in the settings asset (its "encryptedPrefs"), and only there: the
// program holds no texts of its own. Their values take part in every stored hash: once data has been stored
// with them they must never change, or every protected value reads as absent.
struct EncryptedPrefsSettings {
  static constexpr int kKeyCount = 10;
  static constexpr int kPrivateKeyLength = 20;
  static constexpr int kKeyLength = 8;

  std::string privateKey;
  std::vector<std::string> keys;

  void Reflect(FieldVisitor& v) {
    v.Field("privateKey", privateKey);
    v.Field("keys", keys);
  }
  bool operator==(const EncryptedPrefsSettings&) const = default;
};

class EncryptedPrefs final : public IPrefsManager {
 public:
  // Settings without the texts (none at all, an empty private text, other than ten key texts or an empty
  // one) turn the manager off, with one error line: its values then read as the caller's default and its
  // writes store nothing. Texts of another length than 20 and 8 characters get a warning.
  EncryptedPrefs(const IJsonConverter* jsonConverter, EncryptedPrefsSettings settings);
  bool IsEnabled() const { return enabled_; }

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
  bool enabled_ = false;
  JsonConverterRef jsonConverter_;
  // Its own generator, so saving never shifts the sequence of the game's seeded random numbers.
  std::mt19937 indexSource_;
};

}  // namespace sk
