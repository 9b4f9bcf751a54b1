// Both JSON converters: the same objects round-trip through each, each reads what the other writes, and
// unreadable text fails with one line naming the converter.
#include "app_core/data/json_client.h"
#include "app_core/data/json_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "prefs_test_support.h"
#include "tests/app_core/data/settings_in_use.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace sk {
namespace {

using test::Outfit;
using test::SaveSlot;
using test::Wardrobe;

// One converter under test. The name serves twice: as the suffix of the test's name and as the
// text that error messages must contain. A plain function pointer is enough for make because the
// lambdas below capture nothing.
struct ClientCase {
  const char* name;
  std::unique_ptr<JsonClient> (*make)();
};

// Runs each TEST_P body once per ClientCase. The parameter is set before the fixture is
// constructed, so the member initializer can already call GetParam, and each test starts with a
// new client.
class EachJsonClient : public ::testing::TestWithParam<ClientCase> {
 protected:
  std::unique_ptr<JsonClient> client = GetParam().make();
};

TEST_P(EachJsonClient, RoundTripsReflectedObjectsAndPlainValues) {
  const SaveSlot slot = test::SampleSlot();
  const std::string text = client->Serialize(slot);
  // Compact output has no line breaks and no space after a colon. The search covers the whole
  // text, so a sample string holding ": " would fail it too; keep such texts out of the sample.
  EXPECT_EQ(text.find('\n'), std::string::npos) << "compact: " << text;
  EXPECT_EQ(text.find(": "), std::string::npos) << "compact: " << text;
  EXPECT_EQ(client->Deserialize<SaveSlot>(text), slot) << text;

  EXPECT_EQ(client->Deserialize<int>(client->Serialize(-42)), -42);
  // The quotation marks inside the value must be escaped on writing and restored on reading, or
  // the text would end early.
  EXPECT_EQ(client->Deserialize<std::string>(client->Serialize(std::string("sun \"&\" sand"))), "sun \"&\" sand");
  EXPECT_EQ(client->Deserialize<std::vector<int>>(client->Serialize(std::vector<int>{3, 1, 2})),
            (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(client->Deserialize<Outfit>(client->Serialize(Outfit::Shades)), Outfit::Shades);
}

TEST_P(EachJsonClient, FieldsLeftOutKeepTheirConstructionValues) {
  // The nested object is partial as well: wardrobe names just coins, so its owner must keep the
  // value from construction instead of being reset along with the rest.
  SaveSlot read = client->Deserialize<SaveSlot>(R"({"level":3,"wardrobe":{"coins":9}})");
  EXPECT_EQ(read.level, 3);
  EXPECT_EQ(read.wardrobe.coins, 9);
  EXPECT_EQ(read.wardrobe.owner, "Sunny");
  EXPECT_TRUE(read.history.empty());
}

TEST_P(EachJsonClient, EmptyTextReadsAsTheEmptyValue) {
  // Text of nothing but white space counts as empty: it gives a default-constructed value and no
  // JsonError.
  for (const char* text : {"", "  \n\t"}) {
    EXPECT_EQ(client->Deserialize<SaveSlot>(text), SaveSlot{}) << '"' << text << '"';
    EXPECT_EQ(client->Deserialize<int>(text), 0);
  }
}

TEST_P(EachJsonClient, UnreadableTextFailsWithOneLineNamingTheConverter) {
  // The texts fail at different stages: some cannot be parsed, others parse but do not match
  // SaveSlot. The last one guards the depth limit: 100000 nested lists must end in a JsonError and
  // not exhaust the stack.
  const std::vector<std::string> texts = {
      "{",                                      // cut short
      "sunscreen",                              // not JSON at all
      "[1,2]",                                  // a list where an object belongs
      R"({"level":"seven"})",                   // a text where a number belongs
      R"({"level":1,"lives":3})",               // a field the type does not have
      R"({"wardrobe":{"favourite":"Cap"}})",    // no such enumeration member
      R"({"wardrobe":{"levels":[1,"two"]}})",   // a bad list element
      std::string(100000, '[') + std::string(100000, ']'),  // nested far too deep
  };
  for (const std::string& text : texts) {
    try {
      client->Deserialize<SaveSlot>(text);
      ADD_FAILURE() << "no error for " << text;
    } catch (const JsonError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(GetParam().name), std::string::npos) << message;
      // The requested type is named even where the text could not be parsed at all, so the
      // converter has to add it outside the parser's own message.
      EXPECT_NE(message.find("SaveSlot"), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

// The closing lambda turns the client's name into the test's suffix. GoogleTest accepts letters,
// digits and underscores there and needs the names to differ.
INSTANTIATE_TEST_SUITE_P(
    Clients, EachJsonClient,
    ::testing::Values(ClientCase{"EngineJsonClient", [] { return std::unique_ptr<JsonClient>(new EngineJsonClient); }},
                      ClientCase{"LibraryJsonClient",
                                 [] { return std::unique_ptr<JsonClient>(new LibraryJsonClient); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonClients, EachReadsWhatTheOtherWrites) {
  EngineJsonClient engine;
  LibraryJsonClient library;
  const SaveSlot slot = test::SampleSlot();
  // Comparing the texts themselves also fixes the order of the fields and the form of the numbers,
  // which a round trip would not notice.
  EXPECT_EQ(engine.Serialize(slot), library.Serialize(slot)) << "a reflected struct is written the same way";
  EXPECT_EQ(library.Deserialize<SaveSlot>(engine.Serialize(slot)), slot);
  EXPECT_EQ(engine.Deserialize<SaveSlot>(library.Serialize(slot)), slot);
}

TEST(JsonClients, TypesOnlyTheLibraryKnowsFailOnTheEngineUtility) {
  EngineJsonClient engine;
  LibraryJsonClient library;
  using Scores = std::map<std::string, int>;
  // A std::map has no Reflect method. The engine converter must throw in both directions, not
  // write or read an empty object.
  const Scores scores = {{"calm", 3}, {"windy", 1}};
  EXPECT_EQ(library.Deserialize<Scores>(library.Serialize(scores)), scores);
  EXPECT_THROW(engine.Serialize(scores), JsonError);
  EXPECT_THROW(engine.Deserialize<Scores>(R"({"calm":3})"), JsonError);
}

// ---- the JSON manager ----

class JsonManagerTest : public ::testing::Test {
 protected:
  // Made as anything makes it, by creating it, with settings in use that name this client.
  JsonManager* MakeManager(JsonClient* client, const char* name = "JsonManager") {
    // This object lives until the function returns, so the manager has to pick up its client while
    // AddComponent runs; a later lookup would come after the settings are gone.
    test::SettingsInUse settings(client);
    return engine.CreateObject(name)->AddComponent<JsonManager>();
  }
  // Clients are components of template objects, as the settings asset names them.
  template <class T>
  T* MakeClient() {
    templates.push_back(SceneObject::CreateDetached("JsonClientTemplate"));
    return templates.back()->AddComponent<T>();
  }
  Engine engine;
  // Owns the template objects and, through them, the clients that MakeClient hands out as raw
  // pointers. Clearing it during a test would leave a manager with a dangling client.
  std::vector<std::unique_ptr<SceneObject>> templates;
};

TEST_F(JsonManagerTest, UsesTheClientOfTheSettingsItself) {
  auto* library = MakeClient<LibraryJsonClient>();
  JsonManager* manager = MakeManager(library);
  EXPECT_EQ(JsonManager::Instance(), manager);
  EXPECT_EQ(manager->GetJsonClient(), library) << "no copy is made";
  // The object was created without naming a scene, yet it must end up in the persistent one.
  EXPECT_EQ(manager->GetObject().GetScene(), &engine.PersistentScene());
  const SaveSlot slot = test::SampleSlot();
  EXPECT_EQ(manager->Deserialize<SaveSlot>(manager->Serialize(slot)), slot);
}

TEST_F(JsonManagerTest, WithoutAClientFallsBackToTheEngineUtilityWithAWarning) {
  LogCapture log;
  JsonManager* manager = MakeManager(nullptr);
  // The missing client is reported during creation, before anything is serialized.
  EXPECT_TRUE(log.Contains("no JSON client", LogLevel::Warning));
  ASSERT_NE(manager->GetJsonClient(), nullptr);
  EXPECT_EQ(manager->GetJsonClient()->Type().name, "EngineJsonClient");
  EXPECT_EQ(manager->Serialize(5), "5");
}

TEST_F(JsonManagerTest, ASecondManagerDestroysItsOwnObjectAndChangesNothing) {
  auto* library = MakeClient<LibraryJsonClient>();
  auto* other = MakeClient<EngineJsonClient>();
  JsonManager* first = MakeManager(library);
  JsonManager* second = MakeManager(other, "JsonManager2");
  // Taken while the second manager is still alive: its raw pointer must not be used once the frame
  // has run, whereas the Ref can then be tested for emptiness.
  Ref<SceneObject> secondObject(&second->GetObject());
  EXPECT_EQ(JsonManager::Instance(), first);
  EXPECT_EQ(first->GetJsonClient(), library);
  EXPECT_EQ(second->GetJsonClient(), nullptr) << "the newcomer takes nothing";
  // Destruction is deferred, so the checks above still see the second manager, and one frame is
  // enough to remove it.
  engine.Frame(1.0 / 60);
  EXPECT_FALSE(secondObject) << "removed at the end of the frame";
  EXPECT_EQ(JsonManager::Instance(), first);
}

TEST_F(JsonManagerTest, ADestroyedManagerCanBeReplaced) {
  JsonManager* first = MakeManager(MakeClient<LibraryJsonClient>());
  // Removes the object at once, without a frame. Instance must be null straight away, or the next
  // manager would count as a second one and destroy itself.
  engine.DestroyNow(&first->GetObject());
  EXPECT_EQ(JsonManager::Instance(), nullptr);
  auto* engineClient = MakeClient<EngineJsonClient>();
  JsonManager* second = MakeManager(engineClient);
  EXPECT_EQ(JsonManager::Instance(), second);
  EXPECT_EQ(second->GetJsonClient(), engineClient) << "set up by its own creation";
}

}  // namespace
}  // namespace sk
