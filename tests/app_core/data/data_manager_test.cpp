// The data manager as its creation makes it, whoever creates it: after the JSON manager, on its own object
// kept across loads, set up from the key registry of the settings in use.
#include "app_core/data/data_manager.h"
#include "app_core/data/json_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/serial/scene_file.h"
#include "engine/prefs/memory_prefs_backend.h"
#include "prefs_test_support.h"
#include "tests/app_core/data/settings_in_use.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

// Creates the JSON and data managers straight on engine objects, without an Initializer, and
// checks what the data manager builds, where it routes keys and what it refuses. SetUp makes a
// JSON manager whose client sits on a detached template; MakeManager then puts a key registry in
// use just while it creates a data manager. The registry has to be in place by then, because the
// manager sets itself up as it is added. Values go to the store of the base fixture, which tests
// read directly to see what was really written.
class DataManagerTest : public test::PrefsStoreTest {
 protected:
  void SetUp() override {
    test::PrefsStoreTest::SetUp();
    jsonTemplate = SceneObject::CreateDetached("JsonClient");
    client = jsonTemplate->AddComponent<LibraryJsonClient>();
    test::SettingsInUse settings(client);
    engine.CreateObject("JsonManager")->AddComponent<JsonManager>();
  }
  // A null engine means the fixture's own. The engine owns the manager returned, and a surplus
  // manager's object is gone after the next frame, so the pointer must not be used beyond that.
  DataManager* MakeManager(const std::vector<EditorPrefsKey>& custom = {}, const char* name = "DataManager",
                           Engine* in = nullptr) {
    test::SettingsInUse settings(client, custom);
    return (in ? *in : engine).CreateObject(name)->AddComponent<DataManager>();
  }

  Engine engine;
  // Owns the object behind client. It is not part of the engine, so a test can destroy the JSON
  // manager and still use the client.
  std::unique_ptr<SceneObject> jsonTemplate;
  LibraryJsonClient* client = nullptr;
};

TEST_F(DataManagerTest, CreationBuildsTheManagersOverTheJsonManagersConverter) {
  DataManager* manager = MakeManager();
  EXPECT_EQ(DataManager::Instance(), manager);
  EXPECT_EQ(manager->GetObject().GetScene(), &engine.PersistentScene());
  EXPECT_EQ(manager->DefaultJsonConverter(), client);
  ASSERT_NE(manager->EncryptedPrefsManager(), nullptr);
  ASSERT_NE(manager->GetDefaultPrefsManager(), nullptr);
  ASSERT_NE(manager->GetDataContainer(), nullptr);
  EXPECT_NE(dynamic_cast<EncryptedPrefs*>(manager->EncryptedPrefsManager()), nullptr);
  EXPECT_NE(dynamic_cast<DefaultPrefsManager*>(manager->GetDefaultPrefsManager()), nullptr);
  EXPECT_EQ(manager->EncryptedPrefsManager()->JsonConverter(), client);
  EXPECT_EQ(manager->GetDefaultPrefsManager()->JsonConverter(), client);

  EXPECT_EQ(manager->GetManager(PrefsContainerType::Open), manager->GetDefaultPrefsManager());
  EXPECT_EQ(manager->GetManager(PrefsContainerType::Encrypted), manager->EncryptedPrefsManager());
  // A value that is neither Open nor Encrypted gives null instead of falling back to one of the
  // two managers.
  EXPECT_EQ(manager->GetManager(static_cast<PrefsContainerType>(2)), nullptr);

  // No custom keys: exactly the two volumes, both plain.
  const std::map<PrefsKey, IPrefsManager*> expected = {{PrefsKey::MasterVolume, manager->GetDefaultPrefsManager()},
                                                       {PrefsKey::MusicVolume, manager->GetDefaultPrefsManager()}};
  // Compares keys and manager pointers together, so a key routed to the wrong manager fails as
  // surely as a missing or extra one.
  EXPECT_EQ(manager->KeyManagers(), expected);
  EXPECT_EQ(manager->GetManager(PrefsKey::Level), nullptr);
}

TEST_F(DataManagerTest, ManagersPlacedInASceneFileWorkWithoutTheBootstrap) {
  // The JSON manager from SetUp has to go, or the one in the text would be the second and would
  // not take over.
  engine.DestroyNow(&JsonManager::Instance()->GetObject());
  std::vector<std::unique_ptr<SceneObject>> roots;
  std::string error;
  ASSERT_TRUE(LoadObjectText(R"({"objects": [
      {"name": "Json", "components": [{"type": "JsonManager"}]},
      {"name": "Data", "components": [{"type": "DataManager"}]}]})",
                             "managers.json", roots, error))
      << error;
  // Parsing only builds detached roots; the managers set themselves up when they are adopted, so
  // the settings must be in use before the loop. Json stands before Data in the text because the
  // data manager takes its converter from the JSON manager.
  test::SettingsInUse settings(client, {EditorPrefsKey::GetInt("Level"), EditorPrefsKey::GetInt("Money", 0, true)});
  for (auto& root : roots) engine.Adopt(std::move(root));

  ASSERT_NE(JsonManager::Instance(), nullptr);
  EXPECT_EQ(JsonManager::Instance()->GetJsonClient(), client) << "the converter the settings name";
  auto* manager = dynamic_cast<DataManager*>(DataManager::Instance());
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(manager->IsConfigured());
  EXPECT_EQ(manager->DefaultJsonConverter(), client);
  ASSERT_NE(manager->GetDataContainer(), nullptr);
  manager->GetDataContainer()->SetLevel(3);
  EXPECT_EQ(store.GetInt("Level"), 3);
  EXPECT_EQ(manager->GetManager(PrefsKey::Level), manager->GetDefaultPrefsManager());
  EXPECT_EQ(manager->GetManager(PrefsKey::Money), manager->EncryptedPrefsManager()) << "the settings' registry";
  // The registry decides what GetManager returns and does not limit the managers themselves: Money
  // is registered as encrypted, yet the plain manager stores and reads an object under it.
  manager->GetDefaultPrefsManager()->Set(PrefsKey::Money, test::SampleSlot());
  EXPECT_EQ(manager->GetDefaultPrefsManager()->Get<test::SaveSlot>(PrefsKey::Money), test::SampleSlot());
}

TEST_F(DataManagerTest, SettingsWithoutTheSecretTextsTurnProtectedKeysOffWithOneErrorLine) {
  test::SettingsInUse settings(client, {EditorPrefsKey::GetInt("Money", 0, true)});
  settings.Settings().encryptedPrefs = {};
  LogCapture log;
  auto* manager = engine.CreateObject("DataManager")->AddComponent<DataManager>();
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains("no key texts ('encryptedPrefs'); protected preferences are off", LogLevel::Error));
  IPrefsManager* money = manager->GetManager(PrefsKey::Money);
  ASSERT_EQ(money, manager->EncryptedPrefsManager()) << "still registered where the settings put it";
  // The write is dropped without an exception. The store stays empty, and the read below returns
  // its fallback 7, not 250.
  money->SetInt(PrefsKey::Money, 250);
  EXPECT_EQ(store.Count(), 0u) << "nothing is written";
  EXPECT_EQ(money->GetInt(PrefsKey::Money, 7), 7);
  manager->GetDataContainer()->SetLevel(3);
  EXPECT_EQ(manager->GetDataContainer()->GetLevel(), 3) << "plain values are unaffected";
  // Still the one line from creation: the dropped write and the failed read add none of their own.
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(DataManagerTest, TheContainerReadsItsDefaultsOnAnEmptyStoreAndWritesNothing) {
  DataContainer& data = *MakeManager()->GetDataContainer();
  EXPECT_EQ(data.GetLevel(), 0);
  EXPECT_EQ(data.GetMoney(), 0);
  EXPECT_EQ(data.GetMasterVolume(), 1.0f);
  EXPECT_EQ(data.GetMusicVolume(), 1.0f);
  EXPECT_EQ(store.Count(), 0u);
}

TEST_F(DataManagerTest, ALevelWrittenIsReadInTheNextRun) {
  auto backend = std::make_unique<MemoryPrefsBackend>();
  // Taken before the backend moves into the store, so that the test can later copy out what was
  // saved.
  MemoryPrefsBackend* stored = backend.get();
  auto firstRun = std::make_unique<PrefsStore>(std::move(backend));
  PrefsStore::SetInstance(firstRun.get());
  DataContainer& data = *MakeManager()->GetDataContainer();
  data.SetLevel(4);
  data.SetMusicVolume(0.25f);
  EXPECT_EQ(firstRun->TypeOf("Level"), PrefsType::Int);
  EXPECT_EQ(firstRun->GetInt("Level"), 4);
  // Saving passes the values on to the backend, whose entries are copied below to seed the store
  // of the next run.
  ASSERT_TRUE(firstRun->Save());

  std::vector<PrefsEntry> entries;
  for (const auto& [key, value] : stored->Stored()) entries.push_back({key, value});
  PrefsStore nextRun(std::make_unique<MemoryPrefsBackend>(entries));
  PrefsStore::SetInstance(&nextRun);
  // The container is the one made for the first run. That it reads 4 from the new store shows that
  // it looks up the current store instance instead of holding on to the old one.
  EXPECT_EQ(data.GetLevel(), 4);
  EXPECT_EQ(data.GetMusicVolume(), 0.25f);
  EXPECT_EQ(data.GetMasterVolume(), 1.0f);
  // Both stores of this test end with the function, so the fixture's store becomes the instance
  // again.
  PrefsStore::SetInstance(&store);
}

TEST_F(DataManagerTest, AnEncryptedKeyIsRoutedThereButTheContainerStaysPlain) {
  DataManager* manager = MakeManager({EditorPrefsKey::GetInt("Money", 0, true), EditorPrefsKey::GetInt("Level")});
  EXPECT_EQ(manager->GetManager(PrefsKey::Money), manager->EncryptedPrefsManager());
  EXPECT_EQ(manager->GetManager(PrefsKey::Level), manager->GetDefaultPrefsManager());
  // The two volumes and the two custom keys.
  EXPECT_EQ(manager->KeyManagers().size(), 4u);

  manager->GetDataContainer()->SetMoney(30);
  EXPECT_EQ(store.Count(), 1u) << "no hash entries: the container writes through the plain manager";
  // The 30 was written without the entries that the encrypted manager checks, so it is refused and
  // the fallback -1 comes back.
  EXPECT_EQ(manager->GetManager(PrefsKey::Money)->GetInt(PrefsKey::Money, -1), -1);
  manager->GetManager(PrefsKey::Money)->SetInt(PrefsKey::Money, 40);
  // The encrypted write reuses the Money entry and adds two of its own, 1 + 2 = 3. The number
  // stays readable under its key, so the container gets 40.
  EXPECT_EQ(store.Count(), 3u);
  EXPECT_EQ(manager->GetDataContainer()->GetMoney(), 40);
}

TEST_F(DataManagerTest, ABadKeyRegistryStopsAtTheFaultyEntry) {
  struct Case {
    std::vector<EditorPrefsKey> custom;
    std::vector<PrefsKey> registered;
    const char* message;
  };
  // Entries are counted from 0 with the two volumes first, so the first custom key is entry 2 and
  // Bogus, the second one in its case, is entry 3. Keys before the faulty entry stay registered,
  // as Money does there, and those after it are dropped, as Level is. Names must match in case, so
  // money is refused, and repeating a built-in key counts as a duplicate.
  const std::vector<Case> cases = {
      {{EditorPrefsKey::GetInt("Coins")}, {PrefsKey::MasterVolume, PrefsKey::MusicVolume}, "'Coins' (entry 2) is not a PrefsKey"},
      {{EditorPrefsKey::GetInt("money")}, {PrefsKey::MasterVolume, PrefsKey::MusicVolume}, "'money' (entry 2)"},
      {{EditorPrefsKey::GetInt("Money"), EditorPrefsKey::GetInt("Bogus"), EditorPrefsKey::GetInt("Level")},
       {PrefsKey::MasterVolume, PrefsKey::MusicVolume, PrefsKey::Money}, "'Bogus' (entry 3)"},
      {{EditorPrefsKey::GetFloat("MasterVolume"), EditorPrefsKey::GetInt("Level")},
       {PrefsKey::MasterVolume, PrefsKey::MusicVolume}, "'MasterVolume' (entry 2) is registered twice"},
  };
  for (const Case& c : cases) {
    Engine fresh;  // each case its own run; the JSON manager of the fixture's run stays the instance
    LogCapture log;
    DataManager* manager = MakeManager(c.custom, "DataManager", &fresh);
    EXPECT_TRUE(log.Contains(c.message, LogLevel::Error)) << c.message;
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << c.message;
    std::vector<PrefsKey> registered;
    // KeyManagers is a map, so the keys come out in the order of the enum and not in that of
    // registration; the expected lists are written to match.
    for (const auto& [key, m] : manager->KeyManagers()) registered.push_back(key);
    EXPECT_EQ(registered, c.registered) << c.message;
    EXPECT_NE(manager->GetDataContainer(), nullptr) << "the managers made before the registry are in place";
  }
}

TEST_F(DataManagerTest, ASecondManagerChangesNothingAndRemovesItsObject) {
  DataManager* first = MakeManager();
  IPrefsManager* encrypted = first->EncryptedPrefsManager();
  IPrefsManager* plain = first->GetDefaultPrefsManager();
  // A copy, so that a later change to the first manager's map would show in the comparison.
  const auto keys = first->KeyManagers();

  // Given a different registry on purpose: if the second manager touched the first, Money would
  // turn up among its keys.
  DataManager* second = MakeManager({EditorPrefsKey::GetInt("Money", 0, true)}, "DataManager2");
  // The Ref becomes empty when the object is destroyed, which makes the removal testable. The raw
  // pointer second is good only until the frame below.
  Ref<SceneObject> secondObject(&second->GetObject());
  EXPECT_EQ(DataManager::Instance(), first);
  EXPECT_EQ(first->EncryptedPrefsManager(), encrypted);
  EXPECT_EQ(first->GetDefaultPrefsManager(), plain);
  EXPECT_EQ(first->KeyManagers(), keys);
  EXPECT_FALSE(second->IsConfigured());
  engine.Frame(1.0 / 60);
  EXPECT_FALSE(secondObject);
  EXPECT_EQ(DataManager::Instance(), first);
}

TEST_F(DataManagerTest, WithoutAJsonManagerPlainValuesWorkAndObjectValuesFailCleanly) {
  engine.DestroyNow(&JsonManager::Instance()->GetObject());
  LogCapture log;
  DataManager* manager = MakeManager();
  EXPECT_TRUE(log.Contains("no JSON converter", LogLevel::Error));
  manager->GetDataContainer()->SetLevel(2);
  EXPECT_EQ(manager->GetDataContainer()->GetLevel(), 2);
  // Object values go through JSON and so need the converter; both managers throw JsonError without
  // one. The level above is a plain int and needs none.
  EXPECT_THROW(manager->GetDefaultPrefsManager()->Set(PrefsKey::Money, test::SampleSlot()), JsonError);
  EXPECT_THROW(manager->EncryptedPrefsManager()->Set(PrefsKey::Money, test::SampleSlot()), JsonError);
}

TEST_F(DataManagerTest, ADestroyedConverterReadsAsAbsentInsteadOfDangling) {
  engine.DestroyNow(&JsonManager::Instance()->GetObject());
  // Placed in the engine, unlike the fixture's client, so that the test can destroy it while the
  // managers still refer to it.
  auto* liveClient = engine.CreateObject("LiveClient")->AddComponent<EngineJsonClient>();
  {
    test::SettingsInUse settings(liveClient);
    engine.CreateObject("JsonManager")->AddComponent<JsonManager>();
  }
  // MakeManager names the fixture's client in its settings, but the data manager takes the
  // converter of the JSON manager, which is liveClient.
  DataManager* manager = MakeManager();
  IPrefsManager& plain = *manager->GetDefaultPrefsManager();
  plain.Set(PrefsKey::Money, test::SampleSlot());
  EXPECT_EQ(plain.Get<test::SaveSlot>(PrefsKey::Money), test::SampleSlot());
  engine.DestroyNow(&liveClient->GetObject());
  // Neither manager is told of the destruction. Both report null afterwards, so a caller gets a
  // JsonError and not a pointer to a dead component.
  EXPECT_EQ(manager->DefaultJsonConverter(), nullptr);
  EXPECT_EQ(plain.JsonConverter(), nullptr);
  EXPECT_THROW(plain.Set(PrefsKey::Money, test::SampleSlot()), JsonError);
}

}  // namespace
}  // namespace sk
