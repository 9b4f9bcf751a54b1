/*
 * Pins down EditorPrefsKey, the description of one preference key, from three sides: what a fresh
 * object holds, what its factories set, and what is read from JSON text. The factory rows all go
 * through one loop of checks, so another factory is covered by adding a row. GetPrefsKeys is
 * checked for order as well as content, because the tests index its result by position: two
 * built-in volumes, then the given keys in their given order.
 */
#include "app_core/data/editor_prefs_key.h"

#include "engine/serial/json_utility.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

TEST(EditorPrefsKey, ConstructionValues) {
  const EditorPrefsKey key;
  EXPECT_FALSE(key.open);
  EXPECT_EQ(key.name, "KeyName");
  EXPECT_EQ(key.dataType, PrefsDataType::Int);
  EXPECT_EQ(key.jsonType, "");
  EXPECT_FALSE(key.encrypted);
  EXPECT_TRUE(key.defaultValuePresent);
  EXPECT_EQ(key.defaultValueInt, 0);
  EXPECT_EQ(key.defaultValueFloat, 0.0f);
  EXPECT_EQ(key.defaultValueString, "");
}

TEST(EditorPrefsKey, FactoriesAndTypeNames) {
  struct Case {
    EditorPrefsKey key;
    PrefsDataType type;
    bool present;
    int defaultInt;
    float defaultFloat;
    std::string defaultString;
    const char* prefsType;
    const char* typeAsString;
  };
  // A default that is left out, or passed as std::nullopt, clears defaultValuePresent and leaves
  // the three default fields at zero or empty. A bool borrows the int field: GetBool("Money",
  // true) gives defaultValueInt 1 and the store type "Int", while TypeAsString still says "bool".
  // A JSON key borrows the string field and answers TypeAsString with its own type name, "Wallet"
  // here.
  const std::vector<Case> cases = {
      {EditorPrefsKey::GetBool("Money", true), PrefsDataType::Bool, true, 1, 0, "", "Int", "bool"},
      {EditorPrefsKey::GetBool("Money", false), PrefsDataType::Bool, true, 0, 0, "", "Int", "bool"},
      {EditorPrefsKey::GetBool("Money"), PrefsDataType::Bool, false, 0, 0, "", "Int", "bool"},
      {EditorPrefsKey::GetInt("Level", 4), PrefsDataType::Int, true, 4, 0, "", "Int", "int"},
      {EditorPrefsKey::GetInt("Level"), PrefsDataType::Int, false, 0, 0, "", "Int", "int"},
      {EditorPrefsKey::GetFloat("MusicVolume", 0.5f), PrefsDataType::Float, true, 0, 0.5f, "", "Float", "float"},
      {EditorPrefsKey::GetString("Level", "x"), PrefsDataType::String, true, 0, 0, "x", "String", "string"},
      {EditorPrefsKey::GetString("Level", std::nullopt), PrefsDataType::String, false, 0, 0, "", "String", "string"},
      {EditorPrefsKey::GetJson("Money", "Wallet", "{}"), PrefsDataType::Json, true, 0, 0, "{}", "String", "Wallet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.name + " " + c.typeAsString);
    EXPECT_EQ(c.key.dataType, c.type);
    EXPECT_EQ(c.key.defaultValuePresent, c.present);
    EXPECT_EQ(c.key.defaultValueInt, c.defaultInt);
    EXPECT_EQ(c.key.defaultValueFloat, c.defaultFloat);
    EXPECT_EQ(c.key.defaultValueString, c.defaultString);
    EXPECT_EQ(c.key.PrefsType(), c.prefsType);
    EXPECT_EQ(c.key.TypeAsString(), c.typeAsString);
    EXPECT_EQ(c.key.IsJson(), c.type == PrefsDataType::Json);
    EXPECT_FALSE(c.key.encrypted);
  }
  // The rows above leave the third argument out and get an unencrypted key; passing true sets the
  // flag.
  EXPECT_TRUE(EditorPrefsKey::GetInt("Money", 0, true).encrypted);
}

TEST(EditorPrefsKey, RegistryStartsWithTheTwoVolumesThenTheProjectsKeys) {
  const std::vector<EditorPrefsKey> custom = {EditorPrefsKey::GetInt("Money", 0, true), EditorPrefsKey::GetInt("Level")};
  std::vector<EditorPrefsKey> keys = GetPrefsKeys(custom);
  // An assertion that stops the test, since the indexing below would run past the end of a shorter
  // list.
  ASSERT_EQ(keys.size(), 4u);
  for (int i : {0, 1}) {
    EXPECT_EQ(keys[i].dataType, PrefsDataType::Float);
    EXPECT_EQ(keys[i].defaultValueFloat, 1.0f);
    EXPECT_TRUE(keys[i].defaultValuePresent);
    EXPECT_FALSE(keys[i].encrypted);
  }
  EXPECT_EQ(keys[0].name, "MasterVolume");
  EXPECT_EQ(keys[1].name, "MusicVolume");
  EXPECT_EQ(keys[2], custom[0]);
  EXPECT_EQ(keys[3], custom[1]);
  // Edits the returned list, then asks again: the built-in names must not be shared between calls.
  keys[0].name = "changed";
  EXPECT_EQ(GetPrefsKeys(custom)[0].name, "MasterVolume") << "a new list on every call";
  EXPECT_EQ(GetPrefsKeys({}).size(), 2u);
}

TEST(EditorPrefsKey, ReadsFromTheSettingsAssetsJson) {
  std::vector<EditorPrefsKey> keys;
  std::string error;
  ASSERT_TRUE(JsonUtility::FromJson(R"([{"name":"Money","dataType":"Int","encrypted":true},
                                        {"name":"Level","dataType":"Json","jsonType":"Progress"}])",
                                    keys, &error))
      << error;
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].name, "Money");
  EXPECT_TRUE(keys[0].encrypted);
  EXPECT_TRUE(keys[0].defaultValuePresent) << "fields left out keep their construction values";
  EXPECT_EQ(keys[1].TypeAsString(), "Progress");
  // An unknown enumeration name fails the read as a whole, and the error must name the field that
  // holds it.
  EXPECT_FALSE(JsonUtility::FromJson(R"([{"name":"Money","dataType":"Long"}])", keys, &error));
  EXPECT_NE(error.find("dataType"), std::string::npos) << error;
}

}  // namespace
}  // namespace sk
