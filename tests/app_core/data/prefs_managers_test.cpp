// The two preference managers over a fresh in-memory store: defaults, the stored entries, object values
// through both JSON clients, and the tamper check of the hash-protected manager.
#include "app_core/data/default_prefs_manager.h"
#include "app_core/data/encrypted_prefs.h"
#include "app_core/data/json_client.h"
#include "app_core/data/md5.h"
#include "engine/core/log.h"
#include "prefs_test_support.h"
#include "tests/app_core/data/settings_in_use.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <set>

namespace sk {
namespace {

using test::SaveSlot;

// Counts the texts it is asked to read, and reads nothing.
class CountingConverter : public IJsonConverter {
 public:
  // Mutable because the converter interface reads through a const method.
  mutable int reads = 0;

 protected:
  std::string SerializeValue(const void*, const JsonTypeOps&) const override { return "{}"; }
  // Leaves the target as it was, so a test that gets its fallback back must also look at the count
  // to know that no read took place.
  void DeserializeValue(std::string_view, void*, const JsonTypeOps&) const override { ++reads; }
};

// The secret texts of the game's own settings asset, read from the file as it stands.
EncryptedPrefsSettings ShippedSecretTexts() {
  std::ifstream in(std::string(SK_SOURCE_ASSETS_DIR) + "/Resources/AppCoreSettings.json");
  // With exceptions turned off, a missing or malformed file gives a discarded value. That is not
  // an object, so it ends in the failure below.
  const nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
  EncryptedPrefsSettings s;
  if (!file.is_object() || !file.contains("encryptedPrefs")) {
    ADD_FAILURE() << "the settings asset holds no encryptedPrefs";
    return s;
  }
  // A missing entry gives an empty text or list here, which the length checks of the calling test
  // then report.
  s.privateKey = file["encryptedPrefs"].value("privateKey", "");
  s.keys = file["encryptedPrefs"].value("keys", std::vector<std::string>{});
  return s;
}

// Upper-case digits are refused on purpose: the manager's check takes a hash in upper case for a
// wrong one.
bool IsLowerHex32(const std::string& s) {
  return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// ---- the plain manager ----

class DefaultPrefsManagerTest : public test::PrefsStoreTest {
 protected:
  // Declared before prefs, which is handed its address: members are constructed in this order and
  // destroyed in reverse, so the converter outlives the manager.
  LibraryJsonClient json;
  DefaultPrefsManager prefs{&json};
};

TEST_F(DefaultPrefsManagerTest, ReadsGiveTheStoreDefaultsOrTheCallersAndWriteNothing) {
  EXPECT_EQ(prefs.GetInt(PrefsKey::Money), 0);
  EXPECT_EQ(prefs.GetInt(PrefsKey::Money, 5), 5);
  EXPECT_EQ(prefs.GetFloat(PrefsKey::MasterVolume), 0.0f);
  EXPECT_EQ(prefs.GetFloat(PrefsKey::MasterVolume, 0.75f), 0.75f);
  EXPECT_EQ(prefs.GetString(PrefsKey::Level), "");
  EXPECT_EQ(prefs.GetString(PrefsKey::Level, "none"), "none");
  EXPECT_FALSE(prefs.HasKey(PrefsKey::Money));
  // The reads above must not store the defaults they returned; otherwise HasKey would start to
  // report keys that nobody wrote.
  EXPECT_EQ(store.Count(), 0u);
}

TEST_F(DefaultPrefsManagerTest, EachKeyIsOneEntryNamedByItsMemberInTheStoresOwnType) {
  struct Case {
    std::function<void()> write;
    const char* entry;
    PrefsType type;
  };
  // Money appears once as an int and once as an object: the entry's type follows the method
  // called, not the key. The cast to 7 gives a key without a name, and its entry is then called
  // "7".
  const std::vector<Case> cases = {
      {[&] { prefs.SetFloat(PrefsKey::MasterVolume, 0.25f); }, "MasterVolume", PrefsType::Float},
      {[&] { prefs.SetFloat(PrefsKey::MusicVolume, 0.5f); }, "MusicVolume", PrefsType::Float},
      {[&] { prefs.SetInt(PrefsKey::Money, 250); }, "Money", PrefsType::Int},
      {[&] { prefs.SetString(PrefsKey::Level, "four"); }, "Level", PrefsType::String},
      {[&] { prefs.Set(PrefsKey::Money, test::SampleSlot()); }, "Money", PrefsType::String},
      {[&] { prefs.SetInt(static_cast<PrefsKey>(7), 1); }, "7", PrefsType::Int},  // no member: its number
  };
  for (const Case& c : cases) {
    // Starting from an empty store makes the count of 1 speak for this write alone.
    store.DeleteAll();
    c.write();
    EXPECT_EQ(store.Count(), 1u) << c.entry << ": the plain manager writes nothing else";
    EXPECT_EQ(store.TypeOf(c.entry), c.type) << c.entry;
  }
  prefs.Set(PrefsKey::Money, test::SampleSlot());
  EXPECT_EQ(prefs.GetString(PrefsKey::Money), json.Serialize(test::SampleSlot())) << "objects as their JSON text";
}

TEST_F(DefaultPrefsManagerTest, ObjectDefaultsComeBackWithoutTheConverter) {
  CountingConverter counting;
  DefaultPrefsManager counted(&counting);
  const SaveSlot fallback = test::SampleSlot();
  // A fallback is returned as given in two situations, no entry and an empty text. Neither may
  // reach the converter, which the count of 0 confirms at the end.
  EXPECT_EQ(counted.Get<SaveSlot>(PrefsKey::Money, fallback), fallback) << "nothing stored";
  counted.SetString(PrefsKey::Money, "");
  EXPECT_EQ(counted.Get<SaveSlot>(PrefsKey::Money, fallback), fallback) << "an empty text stored";
  EXPECT_EQ(counting.reads, 0);
}

TEST_F(DefaultPrefsManagerTest, ObjectsRoundTripWithEitherClient) {
  EngineJsonClient engineJson;
  for (const IJsonConverter* converter : {static_cast<const IJsonConverter*>(&engineJson),
                                          static_cast<const IJsonConverter*>(&json)}) {
    DefaultPrefsManager manager(converter);
    manager.Set(PrefsKey::Level, test::SampleSlot());
    EXPECT_EQ(manager.Get<SaveSlot>(PrefsKey::Level), test::SampleSlot());
    // The fallback here differs from the stored object, so this shows that a stored value wins
    // over it.
    EXPECT_EQ(manager.Get<SaveSlot>(PrefsKey::Level, SaveSlot{}), test::SampleSlot());
  }
}

TEST_F(DefaultPrefsManagerTest, UnreadableObjectTextLogsOneErrorAndGivesTheEmptyValueNotTheDefault) {
  // The text is not empty, so the read gets as far as the converter and fails there. From that
  // point the caller's fallback is no longer used, which differs from a key that was not stored.
  prefs.SetString(PrefsKey::Money, "{not json");
  const SaveSlot fallback = test::SampleSlot();
  {
    // Each block has its own capture, so its count of errors starts from zero.
    LogCapture log;
    EXPECT_EQ(prefs.Get<SaveSlot>(PrefsKey::Money, fallback), SaveSlot{});
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("Money", LogLevel::Error));
  }
  {
    LogCapture log;
    EXPECT_EQ(prefs.Get<SaveSlot>(PrefsKey::Money), SaveSlot{});
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  }
  {
    LogCapture log;
    EXPECT_EQ(prefs.Get<SaveSlot>(PrefsKey::Level), SaveSlot{}) << "nothing stored: the empty value";
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  }
}

TEST_F(DefaultPrefsManagerTest, WithoutAConverterObjectWritesFailAndReadsLog) {
  DefaultPrefsManager bare(nullptr);
  // A write reports a missing converter by throwing, while the read below logs it and returns an
  // empty value.
  EXPECT_THROW(bare.Set(PrefsKey::Money, test::SampleSlot()), JsonError);
  EXPECT_FALSE(bare.HasKey(PrefsKey::Money)) << "nothing is written";
  // A text that is not empty is needed here: with an empty one the fallback would come back before
  // the converter was missed.
  bare.SetString(PrefsKey::Money, "{}");
  LogCapture log;
  EXPECT_EQ(bare.Get<SaveSlot>(PrefsKey::Money, test::SampleSlot()), SaveSlot{});
  EXPECT_TRUE(log.Contains("no JSON converter", LogLevel::Error));
}

TEST_F(DefaultPrefsManagerTest, ClearRemovesEveryEntryOfTheStore) {
  // Both managers work on the one store of the fixture. Clearing through either empties it
  // completely, including the hash entries and "somebody_else", which belongs to neither.
  EncryptedPrefs encrypted(&json, test::TestSecretTexts());
  encrypted.SetInt(PrefsKey::Money, 3);
  prefs.SetInt(PrefsKey::Level, 2);
  store.SetString("somebody_else", "x");
  prefs.Clear();
  EXPECT_EQ(store.Count(), 0u);
  // Fills the store again, so that the second Clear has entries of both managers to remove.
  encrypted.SetInt(PrefsKey::Money, 3);
  prefs.SetInt(PrefsKey::Level, 2);
  encrypted.Clear();
  EXPECT_EQ(store.Count(), 0u);
}

// ---- the hash-protected manager ----

class EncryptedPrefsTest : public test::PrefsStoreTest {
 protected:
  // The hash the manager should have stored for a value text under the stored key index.
  std::string ExpectedHash(const std::string& entry, const std::string& type, const std::string& value) {
    // The index is drawn at random on writing, so the expected hash can be built only after
    // reading back which key text was used. The fallback of -1 lies outside the range and exposes
    // a missing entry.
    int index = store.GetInt(entry + "_used_key", -1);
    EXPECT_GE(index, 0);
    EXPECT_LT(index, 10);
    // The expectations above record a failure but do not stop, so this keeps a bad index from
    // reaching the list.
    if (index < 0 || index >= 10) return {};
    // The four parts are joined by underscores. For SetInt with 250 and index 3 the hashed text is
    // "int_", the private text, "_", keys[3] and "_250".
    return Md5::HexOf(type + "_" + settings.privateKey + "_" + settings.keys[index] + "_" + value);
  }
  std::string StoredHash(const std::string& entry) { return store.GetString(entry + "_encryption_check"); }

  // Declared before prefs, whose constructor takes these texts; moved below it, they would be used
  // before they exist.
  EncryptedPrefsSettings settings = test::TestSecretTexts();
  LibraryJsonClient json;
  EncryptedPrefs prefs{&json, settings};
};

TEST_F(EncryptedPrefsTest, TheShippedSettingsHoldTheSecretTextsWithTheirLengths) {
  // Checks the form of the asset and not its content: one private text of 20 characters and ten
  // different key texts of 8. A repeated key text would make two indices give the same hash.
  const EncryptedPrefsSettings shipped = ShippedSecretTexts();
  EXPECT_EQ(shipped.privateKey.size(), 20u);
  ASSERT_EQ(shipped.keys.size(), 10u);
  for (const std::string& key : shipped.keys) EXPECT_EQ(key.size(), 8u) << key;
  EXPECT_EQ(std::set<std::string>(shipped.keys.begin(), shipped.keys.end()).size(), 10u) << "all different";
}

TEST_F(EncryptedPrefsTest, EntriesStoredByEarlierVersionsStillVerifyWithTheShippedTexts) {
  // Entries as the game stored them before its secret texts moved into the settings asset; the hashes are
  // the MD5 of "type_private_key_value" under those texts, written out here once.
  struct Case {
    const char* entry;
    PrefsKey key;
    int usedKey;
    const char* hash;
  };
  // Both entries hold 250, yet their hashes differ because index 0 and index 7 choose different
  // key texts. These hashes are fixed data: a change to the texts, their order or the hashed form
  // makes existing entries read as defaults.
  const Case ints[] = {
      {"Money", PrefsKey::Money, 0, "135745e9e743b0346d57b18e2586e40e"},  // 250
      {"Level", PrefsKey::Level, 7, "20124946608bc3a1f4e8d5170f79fdf4"},  // 250
  };
  for (const Case& c : ints) {
    // Goes straight to the store, because writing through a manager would draw a new index and
    // compute a new hash.
    store.SetInt(c.entry, 250);
    store.SetString(std::string(c.entry) + "_encryption_check", c.hash);
    store.SetInt(std::string(c.entry) + "_used_key", c.usedKey);
  }
  store.SetFloat("MasterVolume", 0.5f);
  store.SetString("MasterVolume_encryption_check", "a16b0427fcd5bfdc30e789144034f70d");
  store.SetInt("MasterVolume_used_key", 4);
  store.SetString("MusicVolume", "Sunny");
  store.SetString("MusicVolume_encryption_check", "1c926f8253b1c810fc5788c4c5116860");
  store.SetInt("MusicVolume_used_key", 2);

  EncryptedPrefs shipped(&json, ShippedSecretTexts());
  for (const Case& c : ints) EXPECT_EQ(shipped.GetInt(c.key, -1), 250) << c.entry;
  EXPECT_EQ(shipped.GetFloat(PrefsKey::MasterVolume, -1.f), 0.5f);
  EXPECT_EQ(shipped.GetString(PrefsKey::MusicVolume, "none"), "Sunny");
  // The fixture's manager holds the test texts, so the same entry fails its check there and gives
  // the fallback.
  EXPECT_EQ(prefs.GetInt(PrefsKey::Money, -1), -1) << "other texts do not pass";
}

TEST_F(EncryptedPrefsTest, AValueIsStoredReadablyWithItsHashAndKeyIndex) {
  prefs.SetInt(PrefsKey::Money, 250);
  EXPECT_EQ(prefs.GetInt(PrefsKey::Money), 250);
  // One protected write makes three entries: the value under the key's name, its hash and the
  // index of the key text.
  EXPECT_EQ(store.Count(), 3u);
  EXPECT_EQ(store.TypeOf("Money"), PrefsType::Int);
  EXPECT_EQ(store.GetInt("Money"), 250);
  EXPECT_EQ(store.TypeOf("Money_encryption_check"), PrefsType::String);
  EXPECT_TRUE(IsLowerHex32(StoredHash("Money"))) << StoredHash("Money");
  EXPECT_EQ(store.TypeOf("Money_used_key"), PrefsType::Int);
  EXPECT_EQ(StoredHash("Money"), ExpectedHash("Money", "int", "250")) << "type, secret texts and value text";
}

TEST_F(EncryptedPrefsTest, EachFamilyHashesItsTypeNameAndValueText) {
  struct Case {
    std::function<void()> write;
    std::function<bool()> readsBack;
    const char* entry;
    const char* type;
    std::string value;
  };
  // The hashed text is not always the stored one. A float is hashed as the floor of its
  // thousandths, so 0.5 becomes "500" and -0.0004 becomes "-1". An object is hashed as "string"
  // over its JSON text, just like SetString. The fallbacks in readsBack differ from the values
  // written, so a failed check cannot pass for a successful read.
  const std::vector<Case> cases = {
      {[&] { prefs.SetInt(PrefsKey::Level, -12); }, [&] { return prefs.GetInt(PrefsKey::Level, 1) == -12; },
       "Level", "int", "-12"},
      {[&] { prefs.SetFloat(PrefsKey::MasterVolume, 0.5f); },
       [&] { return prefs.GetFloat(PrefsKey::MasterVolume, 1) == 0.5f; }, "MasterVolume", "float", "500"},
      {[&] { prefs.SetFloat(PrefsKey::MusicVolume, -0.0004f); },
       [&] { return prefs.GetFloat(PrefsKey::MusicVolume, 1) == -0.0004f; }, "MusicVolume", "float", "-1"},
      {[&] { prefs.SetString(PrefsKey::Money, "sun \xE2\x98\x80"); },
       [&] { return prefs.GetString(PrefsKey::Money, "x") == "sun \xE2\x98\x80"; }, "Money", "string",
       "sun \xE2\x98\x80"},
      {[&] { prefs.Set(PrefsKey::Money, test::SampleSlot()); },
       [&] { return prefs.Get<SaveSlot>(PrefsKey::Money) == test::SampleSlot(); }, "Money", "string",
       json.Serialize(test::SampleSlot())},
  };
  // The store is not cleared between rows: the second write to Money replaces value, hash and
  // index together, and a stale one of the three would fail the check.
  for (const Case& c : cases) {
    c.write();
    EXPECT_TRUE(c.readsBack()) << c.entry;
    EXPECT_EQ(StoredHash(c.entry), ExpectedHash(c.entry, c.type, c.value)) << c.entry;
  }
  EXPECT_EQ(store.GetFloat("MasterVolume"), 0.5f) << "the float itself is stored";
}

TEST_F(EncryptedPrefsTest, EditsMadeOutsideTheProgramReadAsTheDefault) {
  struct Case {
    const char* what;
    std::function<void()> tamper;
  };
  // Each change touches one of the three entries and leaves the other two genuine. Adding 1 modulo
  // 10 keeps the index valid, so 9 becomes 0 and it is the hash that no longer matches. The
  // indices 10, -1 and 2147483647 lie outside the list and must be refused before it is indexed.
  const std::vector<Case> cases = {
      {"value edited", [&] { store.SetInt("Money", 999); }},
      {"value stored as another type", [&] { store.SetFloat("Money", 250.0f); }},
      {"hash removed", [&] { store.DeleteKey("Money_encryption_check"); }},
      {"hash edited", [&] { store.SetString("Money_encryption_check", std::string(32, '0')); }},
      {"hash in upper case", [&] {
         std::string h = StoredHash("Money");
         // The cast to unsigned char is required by std::toupper, which is undefined for negative
         // values other than EOF.
         for (char& ch : h) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
         store.SetString("Money_encryption_check", h);
       }},
      {"hash stored as another type", [&] { store.SetInt("Money_encryption_check", 1); }},
      {"key index moved", [&] { store.SetInt("Money_used_key", (store.GetInt("Money_used_key") + 1) % 10); }},
      {"key index 10", [&] { store.SetInt("Money_used_key", 10); }},
      {"key index -1", [&] { store.SetInt("Money_used_key", -1); }},
      {"key index huge", [&] { store.SetInt("Money_used_key", 2147483647); }},
  };
  for (const Case& c : cases) {
    store.DeleteAll();
    prefs.SetInt(PrefsKey::Money, 250);
    c.tamper();
    // Counted after the change, because removing the hash leaves two entries and not three.
    const size_t entries = store.Count();
    // A failed check looks like a missing key to the caller: the given fallback, or 0 without one.
    // Neither call throws.
    EXPECT_EQ(prefs.GetInt(PrefsKey::Money, 7), 7) << c.what;
    EXPECT_EQ(prefs.GetInt(PrefsKey::Money), 0) << c.what;
    EXPECT_TRUE(prefs.HasKey(PrefsKey::Money)) << c.what << ": the hash entries are not looked at";
    EXPECT_EQ(store.Count(), entries) << c.what << ": the entries are left as they are";
  }
}

TEST_F(EncryptedPrefsTest, AValueWrittenByThePlainManagerHasNoHashAndReadsAsTheDefault) {
  // The plain manager writes the value alone. With no hash and no index beside it, the protected
  // manager cannot confirm it and returns the fallback.
  DefaultPrefsManager plain(&json);
  plain.SetInt(PrefsKey::Level, 4);
  plain.SetString(PrefsKey::Money, "{}");
  EXPECT_EQ(prefs.GetInt(PrefsKey::Level, 5), 5);
  EXPECT_EQ(prefs.GetString(PrefsKey::Money, "d"), "d");
  EXPECT_EQ(prefs.GetInt(PrefsKey::MusicVolume, 5), 5) << "never written: the caller's default, not 0";
}

TEST_F(EncryptedPrefsTest, AFloatPassesWhileItsThousandthsKeepTheirFloor) {
  prefs.SetFloat(PrefsKey::MasterVolume, 0.5f);
  struct Case {
    float stored;
    bool passes;
  };
  // The hash is made for 0.5, that is for "500". 0.5004 and 0.5009 also floor to 500 and pass;
  // 0.501 gives 501 and 0.4999 gives 499, so they fail. The last row shows that the original value
  // still passes after the failures.
  const std::vector<Case> cases = {{0.5004f, true}, {0.5009f, true}, {0.501f, false}, {0.4999f, false}, {0.5f, true}};
  for (const Case& c : cases) {
    // Replaces the value entry alone, leaving the hash and index made for 0.5.
    store.SetFloat("MasterVolume", c.stored);
    // A value that passes is returned as it is stored now, not as the one first written.
    EXPECT_EQ(prefs.GetFloat(PrefsKey::MasterVolume, -1.0f), c.passes ? c.stored : -1.0f) << c.stored;
  }
}

TEST_F(EncryptedPrefsTest, DeleteKeyRemovesAllThreeEntries) {
  prefs.SetInt(PrefsKey::Money, 250);
  // An entry without a hash under another key, there to show that the deletion keeps to Money's
  // own three.
  store.SetInt("Level", 1);
  prefs.DeleteKey(PrefsKey::Money);
  EXPECT_FALSE(prefs.HasKey(PrefsKey::Money));
  EXPECT_FALSE(store.HasKey("Money_encryption_check"));
  EXPECT_FALSE(store.HasKey("Money_used_key"));
  EXPECT_EQ(prefs.GetInt(PrefsKey::Money, 7), 7);
  EXPECT_EQ(store.Count(), 1u) << "other entries stay";
}

TEST_F(EncryptedPrefsTest, RewritingATextKeepsTheValueAndDrawsTheKeyIndexAnew) {
  // Gathers the different indices drawn. With ten equally likely ones, the chance that sixty draws
  // stay within four is below 210 times 0.4 to the power of 60, so the lower bound of five does
  // not make the test fail by luck.
  std::set<int> indices;
  for (int i = 0; i < 60; ++i) {
    prefs.SetString(PrefsKey::Level, "same");
    EXPECT_EQ(store.GetString("Level"), "same");
    EXPECT_EQ(prefs.GetString(PrefsKey::Level), "same");
    const int index = store.GetInt("Level_used_key", -1);
    // Stops at a missing index, which reads as -1, before it could be counted as a drawn one.
    ASSERT_GE(index, 0);
    ASSERT_LE(index, 9);
    indices.insert(index);
  }
  EXPECT_GE(indices.size(), 5u) << "a uniform draw of ten reaches most of them in sixty tries";
}

TEST_F(EncryptedPrefsTest, ObjectReadsLetConversionErrorsThrough) {
  prefs.SetString(PrefsKey::Money, "{not json");  // a genuine hash over text that is not a SaveSlot
  // The plain manager logs such a text and returns an empty object; this one lets the JsonError
  // reach the caller, with or without a fallback.
  EXPECT_THROW(prefs.Get<SaveSlot>(PrefsKey::Money), JsonError);
  EXPECT_THROW(prefs.Get<SaveSlot>(PrefsKey::Money, SaveSlot{}), JsonError);

  prefs.Set(PrefsKey::Level, test::SampleSlot());
  store.SetString("Level", "{}");  // edited: the check fails, so the converter gets the empty text
  // No exception this time: an empty text reads as an empty object. With a fallback, as in the
  // next call, the failed check returns that instead.
  EXPECT_EQ(prefs.Get<SaveSlot>(PrefsKey::Level), SaveSlot{});
  EXPECT_EQ(prefs.Get<SaveSlot>(PrefsKey::Level, test::SampleSlot()), test::SampleSlot());
}

TEST_F(EncryptedPrefsTest, TheSecretTextsComeFromTheSettings) {
  EncryptedPrefsSettings other = settings;
  // The changed private text is part of each hash, so the two managers disagree whichever index is
  // drawn. The changed key text would show only when index 3 comes up.
  other.privateKey = "another private text";
  other.keys[3] = "Zz0Zz0Zz";
  EncryptedPrefs otherPrefs(&json, other);
  prefs.SetInt(PrefsKey::Money, 250);
  EXPECT_EQ(otherPrefs.GetInt(PrefsKey::Money, 7), 7) << "hashes made with other texts do not pass";
  // Overwrites value, hash and index of the same entry, which from here on belongs to the second
  // manager.
  otherPrefs.SetInt(PrefsKey::Money, 250);
  EXPECT_EQ(otherPrefs.GetInt(PrefsKey::Money), 250);
  const int index = store.GetInt("Money_used_key");
  EXPECT_EQ(StoredHash("Money"), Md5::HexOf("int_another private text_" + other.keys[index] + "_250"));
}

TEST_F(EncryptedPrefsTest, SettingsWithoutTheTextsTurnProtectedKeysOffWithOneErrorLine) {
  struct Case {
    const char* what;
    std::function<void(EncryptedPrefsSettings&)> change;
    const char* error;
  };
  // The rules for usable texts, broken one at a time: a private text that is not empty, exactly
  // ten key texts, and none of them empty. With nothing set at all, a single general message
  // replaces the list of details.
  const Case cases[] = {
      {"no texts at all", [](EncryptedPrefsSettings& s) { s = {}; }, "the settings hold no key texts"},
      {"no private text", [](EncryptedPrefsSettings& s) { s.privateKey.clear(); }, "'privateKey' is empty"},
      {"three key texts", [](EncryptedPrefsSettings& s) { s.keys.resize(3); }, "'keys' holds 3 texts, not 10"},
      {"eleven key texts", [](EncryptedPrefsSettings& s) { s.keys.push_back("tkeyAAAA"); }, "holds 11 texts"},
      {"an empty key text", [](EncryptedPrefsSettings& s) { s.keys[6].clear(); }, "'keys[6]' is empty"},
  };
  for (const Case& c : cases) {
    store.DeleteAll();
    // Written by the working manager before the broken one exists, so the test can show that the
    // broken one neither changes this entry nor returns its value.
    prefs.SetInt(PrefsKey::Level, 9);  // a genuine entry, written with working texts
    EncryptedPrefsSettings broken = settings;
    c.change(broken);
    // The capture has to start before the constructor runs, since the one error line is logged
    // there.
    LogCapture log;
    EncryptedPrefs off(&json, broken);
    EXPECT_FALSE(off.IsEnabled()) << c.what;
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << c.what;
    EXPECT_TRUE(log.Contains(c.error, LogLevel::Error)) << c.what;
    EXPECT_TRUE(log.Contains("protected preferences are off", LogLevel::Error)) << c.what;

    const size_t entries = store.Count();
    off.SetInt(PrefsKey::Money, 5);
    off.SetFloat(PrefsKey::MasterVolume, 0.5f);
    off.SetString(PrefsKey::MusicVolume, "x");
    // The other writes would add new entries, which the count reveals. This one would replace an
    // existing value and leave the count unchanged, so the value itself is checked below.
    off.SetInt(PrefsKey::Level, 1);
    EXPECT_EQ(store.Count(), entries) << c.what << ": nothing is written";
    EXPECT_EQ(store.GetInt("Level"), 9) << c.what << ": the stored value stays";
    EXPECT_EQ(off.GetInt(PrefsKey::Level, -1), -1) << c.what << ": values read as the default";
    // The write of 5 above was dropped without an exception, so the read gives the fallback 7.
    EXPECT_EQ(off.GetInt(PrefsKey::Money, 7), 7) << c.what;
    EXPECT_EQ(off.GetString(PrefsKey::MusicVolume, "d"), "d") << c.what;
    // HasKey looks just at the value entry and goes on working while the protection is off.
    EXPECT_TRUE(off.HasKey(PrefsKey::Level)) << c.what;
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << c.what << ": one line, not one per use";
    // Reading 9 through the working manager proves more than the stored value does: hash and index
    // must have been left alone too.
    EXPECT_EQ(prefs.GetInt(PrefsKey::Level, -1), 9) << c.what << ": the entry is intact for working texts";
  }
}

}  // namespace
}  // namespace sk
