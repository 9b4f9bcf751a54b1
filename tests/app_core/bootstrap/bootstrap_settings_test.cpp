// What the start-up hands on from the settings: the JSON client to the JSON manager, the key registry and
// the hash secrets to the data manager, the preference file in the data folder when asked for; and the
// game's own settings asset, which must load without a single error line and start the game through its
// analytics service.
#include "app_core/analytics/analytics_initializer.h"
#include "app_core/bootstrap/initializer.h"
#include "app_core/data/data_manager.h"
#include "app_core/data/json_manager.h"
#include "app_core/haptics/package_taptic_client.h"
#include "app_core/haptics/taptic_manager.h"
#include "app_core/scenes/scene_manager.h"
#include "app_core/settings/app_core_settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/data_dir.h"
#include "engine/prefs/prefs_store.h"
#include "engine/serial/assets.h"
#include "tests/app_core/bootstrap/boot_scenes.h"
#include "tests/app_core/data/settings_in_use.h"
#include "tests/engine/prefs/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sk {
namespace {

// Boots the engine with settings built in code and checks what reaches the managers. A test fills
// in the settings first and then calls Boot, because the Initializer arrives with InitScene while
// Boot runs its frames. The store, the settings, the run state and the analytics state are reached
// through statics, so SetUp puts them in a known state and TearDown clears them for the next test.
// The asset test replaces the fixture's settings with those loaded from the game's own folder.
class BootstrapSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Initializer::ResetForNewRun();
    AnalyticsManager::ResetForNewRun();
    PrefsStore::SetInstance(&store);
    settings = std::make_shared<AppCoreSettings>();
    // Both flags are on by default; a test that wants these managers turns them on again.
    settings->networkManagerEnabled = false;
    settings->inputManagerEnabled = false;
    AppCoreSettings::SetInstance(settings);
    test::RegisterBootScenes(engine);
  }
  void TearDown() override {
    AppCoreSettings::SetInstance(nullptr);
    Initializer::ResetForNewRun();
    // Undone here rather than in the test that asks for it, because TearDown also runs after a
    // failed ASSERT has left the test early.
    Initializer::UseStoreInDataDir(false);
    Initializer::CloseRunStore();
    AnalyticsManager::ResetForNewRun();
    // The store is a member and is about to be destroyed, so the global pointer to it has to go
    // first.
    PrefsStore::SetInstance(nullptr);
  }
  void Boot(int frames) {
    // This only requests the load. InitScene and its Initializer arrive at the end of the first
    // frame, so Boot(1) is the shortest run that yields managers.
    engine.LoadScene("InitScene");
    for (int i = 0; i < frames; ++i) engine.Frame(1.0 / 60);
  }
  template <class T>
  T* Template(const std::string& name) {
    // The fixture keeps the detached tree, so the component pointer handed to the settings stays
    // valid for the whole test.
    templates.push_back(SceneObject::CreateDetached(name));
    return templates.back()->AddComponent<T>();
  }

  Engine engine;
  PrefsStore store;
  std::shared_ptr<AppCoreSettings> settings;
  std::vector<std::unique_ptr<SceneObject>> templates;
};

TEST_F(BootstrapSettingsTest, TheJsonAndDataManagersGetTheirPartOfTheSettings) {
  auto* client = Template<LibraryJsonClient>("JsonClient");
  settings->jsonClient = TemplateComponent<JsonClient>(client);
  settings->customPrefsKeys = {EditorPrefsKey::GetInt("Money", 0, /*encrypted=*/true)};
  settings->encryptedPrefs = test::TestSecretTexts();
  Boot(1);
  ASSERT_NE(JsonManager::Instance(), nullptr);
  EXPECT_EQ(JsonManager::Instance()->GetJsonClient(), client);
  auto* data = static_cast<DataManager*>(DataManager::Instance());
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->IsConfigured());
  EXPECT_EQ(data->DefaultJsonConverter(), client);
  // The three lookups cover the three outcomes: MasterVolume is registered without being asked for
  // and is plain, Money was registered as encrypted above, and Level is not registered, which
  // gives null.
  EXPECT_EQ(data->GetManager(PrefsKey::MasterVolume), data->GetDefaultPrefsManager());
  EXPECT_EQ(data->GetManager(PrefsKey::Money), data->EncryptedPrefsManager());
  EXPECT_EQ(data->GetManager(PrefsKey::Level), nullptr);

  // The values are bound to the configured secret: other texts do not accept them.
  data->EncryptedPrefsManager()->SetInt(PrefsKey::Money, 250);
  EXPECT_EQ(data->EncryptedPrefsManager()->GetInt(PrefsKey::Money, -1), 250);
  EncryptedPrefsSettings other = test::TestSecretTexts();
  other.privateKey = "anotherSecretText!20";
  EncryptedPrefs withOtherTexts(client, other);
  // The -1 is the fallback passed in, so it means that the stored 250 was refused, although one
  // text of the set is the sole difference.
  EXPECT_EQ(withOtherTexts.GetInt(PrefsKey::Money, -1), -1);
}

TEST_F(BootstrapSettingsTest, WithoutAJsonClientTheEngineOneServesAndHapticsStayOff) {
  LogCapture capture;
  Boot(1);
  ASSERT_NE(JsonManager::Instance(), nullptr);
  // A missing client does not stop the start-up: the JSON manager ends up with an
  // EngineJsonClient, and the log gets a warning rather than an error.
  EXPECT_NE(dynamic_cast<EngineJsonClient*>(JsonManager::Instance()->GetJsonClient()), nullptr);
  EXPECT_TRUE(capture.Contains("no JSON client", LogLevel::Warning));
  EXPECT_EQ(TapticManager::Instance(), nullptr) << "tapticEnabled is off on construction";
}

TEST_F(BootstrapSettingsTest, WithEveryFlagOnAllElevenManagersAreMadeInTheirOrder) {
  settings->inputManagerEnabled = true;
  settings->frameHelpersEnabled = true;
  settings->networkManagerEnabled = true;
  settings->networkProbe.host = "127.0.0.1";  // tests stay on loopback
  settings->tapticEnabled = true;
  Boot(1);
  std::vector<std::string> made;
  // The managers' objects are roots of the persistent scene, so comparing the whole list of names
  // checks order, number and absence of strangers at once.
  for (auto& r : engine.PersistentScene().Roots()) made.push_back(r->Name());
  EXPECT_EQ(made, (std::vector<std::string>{"TimeManager", "JsonManager", "DataManager", "SceneManager",
                                            "AudioGroupManager", "AudioSettingsManager", "AudioStreamManager",
                                            "InputController", "FrameHelpers", "NetworkManager", "TapticManager"}));
}

TEST_F(BootstrapSettingsTest, TheGameKeepsItsPreferencesInTheDataFolderWhenAskedTo) {
  test::TempFolder dir;
  DataDir::Set(dir.Path().string());
  // Has to be set before Boot, since the store is chosen during the start-up.
  Initializer::UseStoreInDataDir(true);
  Boot(1);
  ASSERT_NE(DataManager::Instance(), nullptr);
  DataManager::Instance()->GetDataContainer()->SetLevel(4);
  engine.Frame(1.0 / 60);  // written back at the end of the frame
  // The run's store is closed before the file is opened again, so the 4 read below has to come
  // from the file.
  Initializer::CloseRunStore();
  DataDir::Set("");
  auto reopened = PrefsStore::OpenFile(dir.File("prefs.sqlite3"));
  EXPECT_EQ(reopened->GetInt("Level", -1), 4);
  EXPECT_EQ(store.Count(), 0u) << "the test's in-memory store was not used";
}

TEST_F(BootstrapSettingsTest, TheGamesSettingsAssetLoadsCleanlyAndStartsTheGameScene) {
  std::string root = Assets::Root();
  Assets::SetRoot(SK_SOURCE_ASSETS_DIR);
  Assets::Clear();
  // With no instance set, the next call to Instance loads the settings from the asset root chosen
  // above. Otherwise it would hand back the fixture's object.
  AppCoreSettings::SetInstance(nullptr);
  test::TempFolder dir;
  EventLog log(dir.File("analytics.jsonl"));
  AnalyticsClient analytics(log);
  SocialClient social(log);
  social.AttachTo(engine);
  AnalyticsManager::SetClient(&analytics);
  AnalyticsInitializer::SetSocialClient(&social);
  {
    // This capture covers the loading alone. The boot has one of its own further down, so an error
    // line shows which of the two phases it came from.
    LogCapture capture;
    AppCoreSettings& s = AppCoreSettings::Instance();
    for (const LogLine& l : capture.Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
    EXPECT_EQ(s.firstSceneToLoad, SceneName::Game);
    EXPECT_NE(dynamic_cast<EngineJsonClient*>(s.jsonClient.Get()), nullptr);
    EXPECT_NE(dynamic_cast<PackageTapticClient*>(s.tapticClient.Get()), nullptr);
    EXPECT_NE(dynamic_cast<QuickPrototyping::FirstSceneLoadExampleCondition*>(s.firstSceneLoadCondition.Get()),
              nullptr);
    ASSERT_EQ(s.serviceInitializers.size(), 1u);
    auto* service = dynamic_cast<AnalyticsInitializer*>(s.serviceInitializers[0].Get());
    ASSERT_NE(service, nullptr);
    EXPECT_NE(service->_controllerPrefab.Get(), nullptr);
    EXPECT_EQ(s.GetPrefsKeys().size(), 4u);
    // The reference is to the live settings object, so the change holds for the Boot below.
    s.networkManagerEnabled = false;  // tests stay on loopback
  }
  std::vector<std::string> scenes;
  engine.CreateObject("SceneManager")->AddComponent<SceneManager>();
  // Keeps the manager and its subscriber in place through the load of InitScene, so that the
  // request for Game is heard.
  engine.KeepAcrossLoads(&static_cast<SceneManager*>(SceneManager::Instance())->GetObject());
  SceneManager::Instance()->OnSceneLoadStartedEvent.Subscribe(
      [&](SceneName n) { scenes.push_back(SceneNameText(n)); });
  LogCapture capture;
  // One frame is not enough here: the asset names a service, and the first scene is asked for
  // after that service has loaded.
  Boot(6);
  // Comparing the whole list also shows that no other scene was asked for and that Game was not
  // asked for twice.
  EXPECT_EQ(scenes, (std::vector<std::string>{"Game"}));
  EXPECT_NE(AnalyticsManager::Instance(), nullptr);
  EXPECT_TRUE(AnalyticsManager::GameStartCalled());
  EXPECT_NE(TapticManager::Instance(), nullptr);
  for (const LogLine& l : capture.Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;

  // The clients are locals of this test while the pointers to them are static, so these are
  // cleared before the function returns.
  AnalyticsManager::SetClient(nullptr);
  AnalyticsInitializer::SetSocialClient(nullptr);
  AppCoreSettings::SetInstance(nullptr);
  // The cache is emptied as well as the root restored, so that later tests do not get assets read
  // from the game's folder.
  Assets::Clear();
  Assets::SetRoot(root);
}

}  // namespace
}  // namespace sk
