// Inputs the fuzzer found, kept as cases. Texts whose numbers do not fit the value type: each converter
// refuses them with one JsonError line instead of a garbage value (or, for the library's cast of a float,
// undefined behaviour); numbers that fit still read as before. A value holding text that is not UTF-8: each
// converter refuses to write it, where the engine converter used to store replacement characters and
// report success, so the preferences kept another value than the one given. A field name holding a line
// break: the error quoting it is still one line.
#include "app_core/data/encrypted_prefs.h"
#include "app_core/data/json_client.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "tests/app_core/data/settings_in_use.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sk {
namespace {

struct NumberCase {
  const char* what;
  std::function<void(const IJsonConverter&)> read;
};

template <class T>
std::function<void(const IJsonConverter&)> Reads(std::string text, T expected) {
  return [text, expected](const IJsonConverter& c) { EXPECT_EQ(c.Deserialize<T>(text), expected) << text; };
}

template <class T>
std::function<void(const IJsonConverter&)> Refuses(std::string text) {
  return [text](const IJsonConverter& c) {
    try {
      (void)c.Deserialize<T>(text);
      ADD_FAILURE() << "no error for " << text;
    } catch (const JsonError& e) {
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
    }
  };
}

TEST(JsonClientNumbers, NumbersOutsideTheirTypeAreRefusedByBothConverters) {
  const std::vector<NumberCase> cases = {
      // The fuzzer's input: 73 digits read as an int.
      {"a huge float as int", Refuses<int>("9999999999999999999999999999999999999999999999999999999999999999999999911")},
      {"an integer above int", Refuses<int>("2147483648")},
      {"an integer below int", Refuses<int>("-2147483649")},
      {"a negative number as unsigned", Refuses<unsigned>("-1")},
      {"above uint8", Refuses<uint8_t>("256")},
      {"above float", Refuses<float>("1e39")},
      {"inside a list", Refuses<std::vector<int>>("[1, 1e73]")},
      {"inside a list of lists", Refuses<std::vector<std::vector<int>>>("[[1], [4294967296]]")},
      {"top of int", Reads<int>("2147483647", 2147483647)},
      {"bottom of int", Reads<int>("-2147483648", INT32_MIN)},
      {"top of uint8", Reads<uint8_t>("255", 255)},
      {"near the top of float", Reads<float>("3.4e38", 3.4e38f)},
      {"a list that fits", Reads<std::vector<int>>("[1, -2, 3]", {1, -2, 3})},
  };
  EngineJsonClient engine;
  LibraryJsonClient library;
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.what);
    {
      SCOPED_TRACE("EngineJsonClient");
      c.read(engine);
    }
    {
      SCOPED_TRACE("LibraryJsonClient");
      c.read(library);
    }
  }
}

struct Named {
  std::string name;
  void Reflect(FieldVisitor& v) { v.Field("name", name); }
};

TEST(JsonClientText, TextThatIsNotUtf8IsRefusedNotStoredAsAnotherValue) {
  PrefsStore store;
  PrefsStore::SetInstance(&store);
  EngineJsonClient engine;
  LibraryJsonClient library;
  // The fuzzer's value: a name of bytes 0xBD, which begin no UTF-8 character.
  const Named bad{std::string(16, '\xBD')};
  for (const IJsonConverter* client : {static_cast<const IJsonConverter*>(&engine), static_cast<const IJsonConverter*>(&library)}) {
    EXPECT_THROW((void)client->Serialize(bad), JsonError);
    EXPECT_THROW((void)client->Serialize(std::string("caf\xC3")), JsonError) << "a character cut short";
    EXPECT_EQ(client->Deserialize<Named>(client->Serialize(Named{"caf\xC3\xA9"})).name, "caf\xC3\xA9") << "UTF-8 is fine";
    EncryptedPrefs prefs(client, test::TestSecretTexts());
    prefs.SetString(PrefsKey::Level, "kept");
    EXPECT_THROW(prefs.Set(PrefsKey::Level, bad), JsonError);
    EXPECT_EQ(prefs.GetString(PrefsKey::Level), "kept") << "nothing stored by the refused write";
  }
  PrefsStore::SetInstance(nullptr);
}

TEST(JsonClientText, UnknownFieldNamesWithLineBreaksGiveOneErrorLine) {
  EngineJsonClient engine;
  LibraryJsonClient library;
  // The fuzzer's input: an unknown field whose name holds an escaped line break.
  const std::string text = R"({"NosJk29ssJk2?9r\ns66s":0.1})";
  for (const IJsonConverter* client : {static_cast<const IJsonConverter*>(&engine), static_cast<const IJsonConverter*>(&library)}) {
    try {
      (void)client->Deserialize<Named>(text);
      ADD_FAILURE() << "no error";
    } catch (const JsonError& e) {
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace sk
