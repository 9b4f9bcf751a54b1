// The start-up: settings, managers in their fixed order, services polled at the end of frames, and the
// frame in which the first game scene is asked for.
#include "app_core/bootstrap/initializer.h"
#include "app_core/scenes/scene_manager.h"
#include "app_core/settings/app_core_settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/serial/assets.h"
#include "tests/app_core/bootstrap/boot_scenes.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

class ProbeService : public ServiceInitializer {
  SK_COMPONENT(ProbeService)
 public:
  int loadAfterFrames = 0;  // -1: never
  bool destroyObject = false;
  uint64_t startedAt = 0;
  // Static because the start-up runs copies that a test cannot reach beforehand. While it is null,
  // the services log nothing.
  static inline std::vector<std::string>* log = nullptr;

  void StartLoad(Behaviour&) override {
    startedAt = Time::FrameCount();
    if (log) log->push_back(GetObject().Name() + " started@" + std::to_string(startedAt));
  }
  bool IsLoaded() override {
    // A service started in frame 1 with loadAfterFrames 2 is first loaded in frame 3; with 0 it is
    // loaded in its start frame. The sign is tested first because the sum is unsigned: 1 plus -1
    // would give 0, a frame already past, and "never" would turn into "at once".
    bool loaded = loadAfterFrames >= 0 && Time::FrameCount() >= startedAt + loadAfterFrames;
    // Written on each poll that finds the service loaded, so one that is polled again after
    // loading would show up as a second line.
    if (loaded && log) log->push_back(GetObject().Name() + " loaded@" + std::to_string(Time::FrameCount()));
    return loaded;
  }
  bool DestroyObjectInstance() const override { return destroyObject; }
  // Names the fields for reading from a file, which the test with the good fixture relies on for
  // loadAfterFrames. startedAt is run state and is left out.
  void Reflect(FieldVisitor& v) override {
    v.Field("loadAfterFrames", loadAfterFrames);
    v.Field("destroyObject", destroyObject);
  }
};
SK_REGISTER_COMPONENT(ProbeService)

class BootstrapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Initializer::ResetForNewRun();
    ProbeService::log = &log;
    settings = std::make_shared<AppCoreSettings>();
    settings->firstSceneToLoad = SceneName::Game;
    settings->networkManagerEnabled = false;
    settings->inputManagerEnabled = false;
    AppCoreSettings::SetInstance(settings);
    test::RegisterBootScenes(engine);
    ListenForScenes();
  }
  // A scene manager made before the bootstrap lets the test hear the first change; the bootstrap's own
  // copy removes itself as a second one must.
  void ListenForScenes() {
    engine.CreateObject("SceneManager")->AddComponent<SceneManager>();
    engine.KeepAcrossLoads(&static_cast<SceneManager*>(SceneManager::Instance())->GetObject());
    SceneManager::Instance()->OnSceneLoadStartedEvent.Subscribe(
        [this](SceneName n) { log.push_back(std::string("scene ") + SceneNameText(n) + "@" + std::to_string(Time::FrameCount())); });
  }
  void TearDown() override {
    // The log is destroyed before the engine, in which copies of the services may still live, so
    // the static pointer is cleared first.
    ProbeService::log = nullptr;
    AppCoreSettings::SetInstance(nullptr);
    Initializer::ResetForNewRun();
  }
  // A template as a prefab is: a detached tree that never runs itself.
  template <class T = ProbeService>
  T* Template(const std::string& name, int after = 0) {
    templates.push_back(SceneObject::CreateDetached(name));
    auto* s = templates.back()->AddComponent<T>();
    // Other component types have no loadAfterFrames; for them the argument is ignored.
    if constexpr (std::is_same_v<T, ProbeService>) s->loadAfterFrames = after;
    return s;
  }
  // Declared ahead of the engine and the settings, so these trees outlive both users of their
  // components.
  std::vector<std::unique_ptr<SceneObject>> templates;
  void Boot(int frames) {
    engine.LoadScene("InitScene");
    for (int i = 0; i < frames; ++i) engine.Frame(1.0 / 60);
  }
  Engine engine;
  std::shared_ptr<AppCoreSettings> settings;
  std::vector<std::string> log;
};

TEST_F(BootstrapTest, WithoutServicesTheFirstSceneIsAskedForDuringCreation) {
  Boot(1);  // InitScene arrives at the end of frame 1, and with it the Initializer
  EXPECT_EQ(log, (std::vector<std::string>{"scene Game@1"}));
  EXPECT_EQ(Time::TargetFrameRate(), 60);
  // The scene was merely asked for in frame 1. Two more frames let the load finish before the
  // active name is read.
  engine.Frame(1.0 / 60);
  engine.Frame(1.0 / 60);
  EXPECT_EQ(engine.ActiveSceneName(), "Game");
}

TEST_F(BootstrapTest, ServicesArePolledAtTheEndOfFramesUntilAllHaveLoaded) {
  // Frame 1 is the frame of the Initializer's creation: the first service is loaded at once, the second from
  // frame 3 on; the first scene is asked for at the end of frame 4.
  settings->serviceInitializers = {TemplateComponent<ServiceInitializer>(Template("Quick", 0)),
                                   TemplateComponent<ServiceInitializer>(Template("Slow", 2)),
                                   TemplateComponent<ServiceInitializer>()};
  Boot(5);
  // Slow starts in frame 1 and is due in frame 1 + 2 = 3, so the poll of frame 2 leaves it
  // waiting. The empty third entry writes no line and does not hold the scene back.
  EXPECT_EQ(log, (std::vector<std::string>{"Quick started@1", "Slow started@1", "Quick loaded@1", "Slow loaded@3",
                                           "scene Game@4"}));
}

TEST_F(BootstrapTest, ServicesLoadedInTheSamePollAreAllRemovedAndDestroyFlagsApply) {
  ProbeService* a = Template("A", 1);
  ProbeService* b = Template("B", 1);
  // Set on the template before Boot, because the running copy is made from it.
  b->destroyObject = true;
  settings->serviceInitializers = {TemplateComponent<ServiceInitializer>(a), TemplateComponent<ServiceInitializer>(b)};
  Boot(3);
  // Both start in frame 1 and are due in frame 2, so one poll has to remove two neighbours. A loop
  // that skipped the entry after a removed one would log B in frame 3 and push the scene back.
  EXPECT_EQ(log, (std::vector<std::string>{"A started@1", "B started@1", "A loaded@2", "B loaded@2", "scene Game@3"}));
  std::vector<ProbeService*> left = engine.FindObjectsOfType<ProbeService>();
  ASSERT_EQ(left.size(), 1u) << "B's copy lost its object; A's stays until the first scene goes";
}

TEST_F(BootstrapTest, ManagersAreMadeInTheirOrderAndOnlyOnce) {
  // Takes away the listener's scene manager from SetUp. With it in place the bootstrap's own copy
  // would remove itself, and SceneManager would stand first in the list instead of fourth.
  engine.DestroyNow(&static_cast<SceneManager*>(SceneManager::Instance())->GetObject());
  settings->tapticEnabled = false;
  settings->frameHelpersEnabled = false;
  LogCapture capture;
  Boot(1);
  // Every optional manager off: the seven that always exist, in the order later ones rely on.
  const std::vector<std::string> expected = {"TimeManager",       "JsonManager",          "DataManager",
                                             "SceneManager",      "AudioGroupManager",    "AudioSettingsManager",
                                             "AudioStreamManager"};
  std::vector<std::string> made;
  for (auto& r : engine.PersistentScene().Roots()) made.push_back(r->Name());
  EXPECT_EQ(made, expected);

  engine.LoadScene("InitScene");  // the first scene again: its Initializer removes itself
  engine.Frame(1.0 / 60);
  engine.Frame(1.0 / 60);
  // A second start-up would show either as extra roots here or as an Initializer left behind, so
  // both are checked.
  EXPECT_EQ(engine.PersistentScene().Roots().size(), made.size());
  EXPECT_EQ(engine.FindAnyObjectOfType<Initializer>(true), nullptr);
}

TEST_F(BootstrapTest, FirstSceneConditionTable) {
  struct Case {
    int level, total;
    std::string prefix;
    bool loads;  // a scene change is asked for
    std::string error;
  };
  // The level wraps around the total: 12 of 10 gives 2 and the name Level_2, 11 of 10 gives 1 and
  // Gam1. Neither is a SceneName, so an error is logged and no scene is asked for. A total of 0
  // cannot be wrapped by; that too is logged as an error, yet a scene change still follows.
  std::vector<Case> cases = {
      {12, 10, "Level_", false, "'Level_2' is not a SceneName"},
      {0, 0, "Level_", true, "totalLevelsCount is 0"},
      {11, 10, "Gam", false, "'Gam1' is not a SceneName"},
  };
  for (auto& c : cases) {
    // The cases share one engine, and without this reset the next Initializer would take itself
    // for a second one and remove itself.
    Initializer::ResetForNewRun();
    log.clear();
    auto* cond = Template<QuickPrototyping::FirstSceneLoadExampleCondition>("Condition");
    cond->currentLevelInLevelManager = c.level;
    cond->totalLevelsCount = c.total;
    cond->sceneNameStartsWith = c.prefix;
    settings->firstSceneConditionEnabled = true;
    settings->firstSceneLoadCondition = TemplateComponent<BaseSceneLoadCondition>(cond);
    LogCapture capture;
    Boot(1);
    // No services are set in this test, so the scene listener is the one writer, and a log with
    // anything in it means that a scene was asked for.
    EXPECT_EQ(!log.empty(), c.loads) << c.level;
    EXPECT_TRUE(capture.Contains(c.error, LogLevel::Error)) << c.error;
  }
}

TEST(AppCoreSettings, DefaultsWithoutAResourceAndLoadedOnce) {
  std::string root = Assets::Root();
  Assets::SetRoot(std::string(SK_TEST_FIXTURES_DIR) + "/app_core/settings/none");
  // Drops any instance left by another test, so that the call below has to look for a resource
  // under the root just set.
  AppCoreSettings::SetInstance(nullptr);
  AppCoreSettings& s = AppCoreSettings::Instance();
  EXPECT_FALSE(s.firstSceneConditionEnabled);
  EXPECT_EQ(s.firstSceneToLoad, SceneName::InitScene);
  EXPECT_TRUE(s.networkManagerEnabled);
  EXPECT_TRUE(s.inputManagerEnabled);
  EXPECT_FALSE(s.frameHelpersEnabled);
  EXPECT_FALSE(s.tapticEnabled);
  EXPECT_TRUE(s.serviceInitializers.empty());
  EXPECT_FALSE(s.jsonClient);
  EXPECT_FALSE(s.tapticClient);
  EXPECT_FALSE(s.firstSceneLoadCondition);
  EXPECT_TRUE(s.customPrefsKeys.empty());
  EXPECT_EQ(s.GetPrefsKeys().size(), 2u) << "the two volume keys";
  EXPECT_EQ(s.encryptedPrefs, EncryptedPrefsSettings{});
  // A second call hands back the same object, so a change made through one reference is seen by
  // later callers.
  EXPECT_EQ(&AppCoreSettings::Instance(), &s);
  AppCoreSettings::SetInstance(nullptr);
  Assets::SetRoot(root);
}

TEST(AppCoreSettings, ReadFromResourcesWithTemplatesAndABrokenFileFallsBack) {
  std::string root = Assets::Root();
  Engine engine;
  Assets::SetRoot(std::string(SK_TEST_FIXTURES_DIR) + "/app_core/settings/good");
  AppCoreSettings::SetInstance(nullptr);
  AppCoreSettings& s = AppCoreSettings::Instance();
  EXPECT_EQ(s.firstSceneToLoad, SceneName::Game);
  EXPECT_FALSE(s.networkManagerEnabled);
  EXPECT_TRUE(s.frameHelpersEnabled);
  ASSERT_EQ(s.serviceInitializers.size(), 1u);
  auto* probe = dynamic_cast<ProbeService*>(s.serviceInitializers[0].Get());
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->loadAfterFrames, 2);

  Assets::SetRoot(std::string(SK_TEST_FIXTURES_DIR) + "/app_core/settings/broken");
  // Without this, assets cached from the good folder could be served in place of the broken ones.
  Assets::Clear();
  AppCoreSettings::SetInstance(nullptr);
  // In place before Instance is called, because that call reads the file and writes the errors.
  LogCapture capture;
  // The good file named Game, so InitScene shows that the defaults are back and nothing of the
  // earlier settings is left.
  EXPECT_EQ(AppCoreSettings::Instance().firstSceneToLoad, SceneName::InitScene);
  EXPECT_TRUE(capture.Contains("firstSceneToLoad", LogLevel::Error));
  EXPECT_TRUE(capture.Contains("the default settings are used", LogLevel::Error));
  AppCoreSettings::SetInstance(nullptr);
  Assets::Clear();
  Assets::SetRoot(root);
}

}  // namespace
}  // namespace sk
