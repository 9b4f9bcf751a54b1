// The hash-protected preferences reading whatever a stored file may hold: every entry of every key (the
// value and its two hash entries) is absent or of any type with any content, and the manager reads ints,
// floats, texts and objects through both JSON converters. A read gives the stored value only when its hash
// matches, else the caller's default; object texts that cannot be read fail with JsonError and nothing else.
// Values written through the manager read back exactly, and the plain manager reads the same store too.
#include "app_core/data/default_prefs_manager.h"
#include "app_core/data/encrypted_prefs.h"
#include "app_core/data/json_client.h"
#include "engine/prefs/prefs_store.h"
#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace sk::fuzz {

struct Progress {
  int level = 1;
  float tan = 0.0f;
  std::string name;
  std::vector<int> stars;
  void Reflect(FieldVisitor& v) {
    v.Field("level", level);
    v.Field("tan", tan);
    v.Field("name", name);
    v.Field("stars", stars);
  }
  bool operator==(const Progress&) const = default;
};

namespace {

constexpr PrefsKey kKeys[] = {PrefsKey::MasterVolume, PrefsKey::MusicVolume, PrefsKey::Money, PrefsKey::Level};

void StoreAnything(FuzzedDataProvider& in, PrefsStore& store, const std::string& key) {
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: break;
    case 1: store.SetInt(key, in.ConsumeIntegral<int>()); break;
    case 2: {
      uint32_t bits = in.ConsumeIntegral<uint32_t>();
      float f;
      std::memcpy(&f, &bits, sizeof f);
      store.SetFloat(key, f);
      break;
    }
    case 3: store.SetString(key, in.ConsumeRandomLengthString(256)); break;
  }
}

template <class T>
void ReadObject(IPrefsManager& prefs, PrefsKey key) {
  try {
    (void)prefs.Get<T>(key);
    (void)prefs.Get<T>(key, T{});
  } catch (const JsonError&) {
  }
}

void ReadEverything(IPrefsManager& prefs, PrefsKey key) {
  (void)prefs.GetInt(key);
  (void)prefs.GetInt(key, 7);
  (void)prefs.GetFloat(key);
  (void)prefs.GetFloat(key, 0.5f);
  (void)prefs.GetString(key);
  (void)prefs.GetString(key, "default");
  (void)prefs.HasKey(key);
  ReadObject<Progress>(prefs, key);
  ReadObject<int>(prefs, key);
  ReadObject<std::string>(prefs, key);
  ReadObject<std::vector<float>>(prefs, key);
}

}  // namespace
}  // namespace sk::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sk::fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sk;
  using namespace sk::fuzz;
  static EngineJsonClient engineClient;
  static LibraryJsonClient libraryClient;
  FuzzedDataProvider in(data, size);

  PrefsStore store;
  PrefsStore::SetInstance(&store);
  for (PrefsKey key : kKeys) {
    const std::string name = StorageName(key);
    StoreAnything(in, store, name);
    StoreAnything(in, store, name + EncryptedPrefs::kCheckSuffix);
    StoreAnything(in, store, name + EncryptedPrefs::kUsedKeySuffix);
  }

  // Working texts of the shape the settings asset gives, unless the input asks for broken ones.
  EncryptedPrefsSettings settings;
  settings.privateKey = "fuzz-private-text-20";
  settings.keys = {"fkey0000", "fkey1111", "fkey2222", "fkey3333", "fkey4444",
                   "fkey5555", "fkey6666", "fkey7777", "fkey8888", "fkey9999"};
  if (in.ConsumeBool()) {
    // Settings as a broken settings asset may give them: any number of key texts of any length.
    settings.privateKey = in.ConsumeRandomLengthString(32);
    settings.keys.resize(in.ConsumeIntegralInRange<size_t>(0, 12));
    for (std::string& k : settings.keys) k = in.ConsumeRandomLengthString(12);
  }
  const IJsonConverter* converter = in.ConsumeBool() ? static_cast<const IJsonConverter*>(&engineClient)
                                                     : static_cast<const IJsonConverter*>(&libraryClient);
  EncryptedPrefs prefs(converter, settings);
  DefaultPrefsManager plain(converter);
  for (PrefsKey key : kKeys) {
    ReadEverything(prefs, key);
    ReadEverything(plain, key);
  }
  // A key outside the enumeration is stored under its number and read like the others.
  ReadEverything(prefs, static_cast<PrefsKey>(in.ConsumeIntegral<int32_t>()));

  const PrefsKey key = kKeys[in.ConsumeIntegralInRange<size_t>(0, 3)];
  const int i = in.ConsumeIntegral<int>();
  if (!prefs.IsEnabled()) {
    // Settings without usable texts: nothing is written and every value reads as the default.
    const size_t entries = store.Count();
    prefs.SetInt(key, i);
    prefs.SetString(key, "x");
    Check(store.Count() == entries, "a manager without texts wrote something");
    Check(prefs.GetInt(key, 5) == 5 && prefs.GetString(key, "d") == "d", "a manager without texts read a value");
    PrefsStore::SetInstance(nullptr);
    return 0;
  }
  // What the manager writes, it reads back; a value edited behind its back reads as the default.
  prefs.SetInt(key, i);
  Check(prefs.GetInt(key, i ^ 1) == i, "an int written does not read back");
  uint32_t bits = in.ConsumeIntegral<uint32_t>();
  float f;
  std::memcpy(&f, &bits, sizeof f);
  prefs.SetFloat(key, f);
  const float fr = prefs.GetFloat(key, 123.0f);
  Check(std::memcmp(&fr, &f, sizeof f) == 0 || (std::isnan(f) && std::isnan(fr)), "a float written does not read back");
  const std::string s = in.ConsumeRandomLengthString(64);
  prefs.SetString(key, s);
  Check(prefs.GetString(key, s + "x") == s, "a text written does not read back");
  Progress p{in.ConsumeIntegral<int>(), 0.25f, in.ConsumeRandomLengthString(16), {1, 2}};
  // A text that is not UTF-8 cannot be written by the library converter: it refuses, and stores nothing.
  bool written = true;
  try {
    prefs.Set(key, p);
  } catch (const JsonError&) {
    written = false;
    Check(prefs.GetString(key, s + "x") == s, "a refused object changed the stored value");
  }
  if (written) Check(prefs.Get<Progress>(key) == p, "an object written does not read back", p.name);
  store.SetString(StorageName(key), s + "edited");
  Check(prefs.GetString(key, "fallback") == "fallback", "an edited text read as genuine");

  PrefsStore::SetInstance(nullptr);
  return 0;
}
