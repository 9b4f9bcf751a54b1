/*
 * Each setter writes the plain value first, then has SaveEncryption store a hash of it and the
 * index of the key text used. Each getter reads the value back, and CheckEncryption rebuilds the
 * same hash text from it and compares the two hashes. Both sides must therefore turn a value into
 * text in the same way and with the same type word. The constructor decides once whether the
 * manager works; when it is off, no key texts are held, setters return early and getters fall back
 * to the default.
 */
#include "app_core/data/encrypted_prefs.h"

#include "app_core/data/hash_value_text.h"
#include "app_core/data/md5.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"

namespace sk {
namespace {

// Characters as a reader counts them: UTF-8 code points, not bytes.
size_t CharacterCount(const std::string& text) {
  size_t n = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped: "é" is C3 A9, A9 & C0 gives 80, so
  // it counts as one.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// Why the settings cannot protect anything; empty when they can.
std::string Unusable(const EncryptedPrefsSettings& settings) {
  // Tested before the single checks, so wholly absent settings give one message that says so.
  if (settings.privateKey.empty() && settings.keys.empty()) return "the settings hold no key texts ('encryptedPrefs')";
  if (settings.privateKey.empty()) return "setting 'privateKey' is empty";
  if (settings.keys.size() != EncryptedPrefsSettings::kKeyCount)
    return fmt::format("setting 'keys' holds {} texts, not {}", settings.keys.size(), EncryptedPrefsSettings::kKeyCount);
  for (size_t i = 0; i < settings.keys.size(); ++i)
    if (settings.keys[i].empty()) return fmt::format("setting 'keys[{}]' is empty", i);
  return {};
}

// True when the texts can protect values; an error line otherwise, warnings for unusual lengths.
bool Checked(const EncryptedPrefsSettings& settings) {
  if (const std::string why = Unusable(settings); !why.empty()) {
    Log::Error("EncryptedPrefs: {}; protected preferences are off: they read as their defaults and are not written",
               why);
    return false;
  }
  if (CharacterCount(settings.privateKey) != EncryptedPrefsSettings::kPrivateKeyLength)
    Log::Warning("EncryptedPrefs: setting 'privateKey' has {} characters, not {}", CharacterCount(settings.privateKey),
                 EncryptedPrefsSettings::kPrivateKeyLength);
  for (size_t i = 0; i < settings.keys.size(); ++i)
    if (CharacterCount(settings.keys[i]) != EncryptedPrefsSettings::kKeyLength)
      Log::Warning("EncryptedPrefs: setting 'keys[{}]' has {} characters, not {}", i, CharacterCount(settings.keys[i]),
                   EncryptedPrefsSettings::kKeyLength);
  return true;
}

// These words are part of every hashed text; changing one makes all stored values of that type
// fail their check.
constexpr const char* kInt = "int";
constexpr const char* kFloat = "float";
constexpr const char* kString = "string";

}  // namespace

EncryptedPrefs::EncryptedPrefs(const IJsonConverter* jsonConverter, EncryptedPrefsSettings settings)
    : jsonConverter_(jsonConverter), indexSource_(std::random_device{}()) {
  enabled_ = Checked(settings);
  if (!enabled_) return;  // no texts: every check fails and nothing is written
  // Moved only after Checked has read them, since it needs the texts intact.
  _privateKey = std::move(settings.privateKey);
  _keys = std::move(settings.keys);
}

std::string EncryptedPrefs::Md5(const std::string& text) {
  // Texts are held as UTF-8 already, so their bytes are hashed as they are.
  std::string hex = sk::Md5::HexOf(text);
  if (hex.size() < 32) hex.insert(0, 32 - hex.size(), '0');
  return hex;
}

// For the int 5 and index 3 the text is "int_", the private text, "_", the fourth key text, then
// "_5". The index is not checked here; callers pass one within the range of _keys.
std::string EncryptedPrefs::CheckText(const std::string& type, const std::string& value, int keyIndex) const {
  // The key name is not part of it: the hash binds the value to its type and the secret texts only.
  return type + "_" + _privateKey + "_" + _keys[static_cast<size_t>(keyIndex)] + "_" + value;
}

void EncryptedPrefs::SaveEncryption(const std::string& key, const std::string& type, const std::string& value) {
  // Both bounds are inclusive, hence the -1: ten texts give 0 to 9. With no texts the range would
  // be invalid, which the setters' enabled_ test prevents.
  const int index = std::uniform_int_distribution<int>(0, static_cast<int>(_keys.size()) - 1)(indexSource_);
  PrefsStore& store = PrefsStore::Instance();
  store.SetString(key + kCheckSuffix, Md5(CheckText(type, value, index)));
  store.SetInt(key + kUsedKeySuffix, index);
}

bool EncryptedPrefs::CheckEncryption(const std::string& key, const std::string& type, const std::string& value) const {
  const PrefsStore& store = PrefsStore::Instance();
  // A missing index reads as 0, which is harmless for a value never saved: its hash is missing too
  // and the check fails below. When the manager is off, _keys is empty and every index is refused.
  const int index = store.GetInt(key + kUsedKeySuffix, 0);
  // An index edited outside the range names no key text: such an entry cannot be genuine.
  if (index < 0 || static_cast<size_t>(index) >= _keys.size()) return false;
  const std::string checkKey = key + kCheckSuffix;
  if (!store.HasKey(checkKey)) return false;
  return store.GetString(checkKey, "") == Md5(CheckText(type, value, index));
}

int EncryptedPrefs::GetInt(PrefsKey k) { return GetInt(k, 0); }
int EncryptedPrefs::GetInt(PrefsKey k, int d) {
  const std::string key = StorageName(k);
  const int v = PrefsStore::Instance().GetInt(key, 0);
  // An entry that was never stored reads as 0 without a hash, so the caller gets d and not that 0.
  return CheckEncryption(key, kInt, HashTextOfInt(v)) ? v : d;
}
void EncryptedPrefs::SetInt(PrefsKey k, int v) {
  // Leaves before the value is touched, so an earlier value is not replaced by one without a
  // matching hash.
  if (!enabled_) return;
  const std::string key = StorageName(k);
  PrefsStore::Instance().SetInt(key, v);
  SaveEncryption(key, kInt, HashTextOfInt(v));
}

float EncryptedPrefs::GetFloat(PrefsKey k) { return GetFloat(k, 0.0f); }
float EncryptedPrefs::GetFloat(PrefsKey k, float d) {
  const std::string key = StorageName(k);
  const float v = PrefsStore::Instance().GetFloat(key, 0.0f);
  // The hash text is made from the float as read back, in whole thousandths: 0.25 is checked as
  // "250".
  return CheckEncryption(key, kFloat, HashTextOfFloat(v)) ? v : d;
}
void EncryptedPrefs::SetFloat(PrefsKey k, float v) {
  if (!enabled_) return;
  const std::string key = StorageName(k);
  PrefsStore::Instance().SetFloat(key, v);
  SaveEncryption(key, kFloat, HashTextOfFloat(v));
}

std::string EncryptedPrefs::GetString(PrefsKey k) { return GetString(k, ""); }
std::string EncryptedPrefs::GetString(PrefsKey k, const std::string& d) {
  const std::string key = StorageName(k);
  std::string s = PrefsStore::Instance().GetString(key, "");
  // An empty string that was saved has a hash of its own and is returned as empty; only a failed
  // check gives d.
  return CheckEncryption(key, kString, s) ? s : d;
}
void EncryptedPrefs::SetString(PrefsKey k, const std::string& s) {
  if (!enabled_) return;
  const std::string key = StorageName(k);
  PrefsStore::Instance().SetString(key, s);
  SaveEncryption(key, kString, s);
}

bool EncryptedPrefs::HasKey(PrefsKey k) { return PrefsStore::Instance().HasKey(StorageName(k)); }

// Unlike the setters, this also works while the manager is off.
void EncryptedPrefs::DeleteKey(PrefsKey k) {
  const std::string key = StorageName(k);
  PrefsStore& store = PrefsStore::Instance();
  store.DeleteKey(key);
  store.DeleteKey(key + kCheckSuffix);
  store.DeleteKey(key + kUsedKeySuffix);
}

void EncryptedPrefs::Clear() { PrefsStore::Instance().DeleteAll(); }

void EncryptedPrefs::ReadObject(PrefsKey, const std::string& json, void* out, const JsonTypeOps& type) {
  // The converter is required before the text is looked at, so without one even an empty text
  // throws JsonError.
  RequireConverter().DeserializeInto(json, out, type);
}

}  // namespace sk
