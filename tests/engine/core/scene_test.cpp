// Scene loads replace every scene but the persistent one, synchronously at the end of a frame or over frames.
#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

class Marker : public Behaviour {
  SK_COMPONENT(Marker)
 public:
  // Static, because the markers are made inside the scene builders, which have no access to the
  // fixture. Null turns the recording off.
  static inline std::vector<std::string>* log = nullptr;
  // Notes the active scene as well, which shows that the new scene is already the active one when
  // its objects are created.
  void OnCreate() override {
    if (log) log->push_back("create " + GetObject().Name() + " in " + Engine::Current().ActiveSceneName());
  }
  void OnDestroy() override {
    if (log) log->push_back("destroy " + GetObject().Name());
  }
};
SK_REGISTER_COMPONENT(Marker)

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Marker::log = &log;
    // The builder captures the name by value, since it runs during a later load, when the loop
    // variable no longer exists.
    for (std::string name : {"InitScene", "Game"})
      engine.SceneList().Register(name, [name](auto& roots, std::string&) {
        auto o = SceneObject::CreateDetached(name + "Root");
        o->AddComponent<Marker>();
        roots.push_back(std::move(o));
        return true;
      });
    // Adds a root before it fails, so the loader has something half-built to throw away.
    engine.SceneList().Register("Broken", [](auto& roots, std::string& error) {
      roots.push_back(SceneObject::CreateDetached("half"));
      error = "bad data";
      return false;
    });
  }
  // The static pointer outlives the fixture; left set, it would point to a destroyed vector.
  void TearDown() override { Marker::log = nullptr; }
  std::vector<std::string> log;
  Engine engine;
};

TEST_F(SceneTest, SynchronousLoadAtTheEndOfTheFrameKeepsPersistentObjects) {
  ASSERT_TRUE(engine.LoadScene("InitScene"));
  engine.Frame(1.0 / 60);
  EXPECT_EQ(engine.ActiveSceneName(), "InitScene");
  SceneObject* manager = engine.CreateObject("Manager");
  manager->AddComponent<Marker>();
  engine.KeepAcrossLoads(manager);
  // Drops the entries made while setting up, so the list below shows the second load alone.
  log.clear();
  engine.LoadScene("Game");
  // LoadScene only asks for the change; the old scene stays active until the frame ends.
  EXPECT_EQ(engine.ActiveSceneName(), "InitScene");
  engine.Frame(1.0 / 60);
  // The old scene is destroyed before the new one is created, and Manager, which carries a Marker
  // too, appears in neither step.
  EXPECT_EQ(log, (std::vector<std::string>{"destroy InitSceneRoot", "create GameRoot in Game"}));
  EXPECT_EQ(engine.ActiveSceneName(), "Game");
  EXPECT_TRUE(manager->IsAlive());
  EXPECT_EQ(manager->GetScene(), &engine.PersistentScene());
  // The persistent scene and Game.
  EXPECT_EQ(engine.LoadedScenes().size(), 2u);
}

TEST_F(SceneTest, AsynchronousLoadReportsProgressOverFrames) {
  auto op = engine.LoadSceneAsync("Game");
  std::vector<float> progress{op->progress};
  bool completed = false;
  op->OnCompleted.Subscribe([&] { completed = true; });
  // The limit of five frames makes a load that never finishes fail the test instead of hanging it.
  for (int i = 0; i < 5 && !op->isDone; ++i) {
    engine.Frame(1.0 / 60);
    progress.push_back(op->progress);
  }
  EXPECT_TRUE(op->isDone);
  EXPECT_FALSE(op->failed);
  EXPECT_TRUE(completed);
  // The load takes two frames: 0 before the first, 0.9 after it, and 1 once the scene is in place.
  EXPECT_EQ(progress, (std::vector<float>{0.f, 0.9f, 1.f}));
  EXPECT_EQ(engine.ActiveSceneName(), "Game");
  EXPECT_NE(engine.FindObject("GameRoot"), nullptr);
}

TEST_F(SceneTest, UnknownAndBrokenScenesLeaveTheCurrentOneInPlace) {
  LogCapture capture;
  engine.LoadScene("InitScene");
  engine.Frame(1.0 / 60);
  EXPECT_FALSE(engine.LoadScene("Nowhere"));
  // The known scenes are listed by name, not in the order they were registered.
  EXPECT_TRUE(capture.Contains("scene 'Nowhere' is not registered (known scenes: Broken, Game, InitScene)", LogLevel::Error));
  // An unknown name still yields an operation, already done and failed, so a caller can check it
  // without waiting a frame.
  auto op = engine.LoadSceneAsync("Nowhere");
  EXPECT_TRUE(op->isDone);
  EXPECT_TRUE(op->failed);
  engine.LoadScene("Broken");
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(capture.Contains("scene 'Broken' not loaded: bad data", LogLevel::Error));
  EXPECT_EQ(engine.ActiveSceneName(), "InitScene");
  EXPECT_NE(engine.FindObject("InitSceneRoot"), nullptr);
  EXPECT_EQ(engine.FindObject("half"), nullptr) << "nothing half-built stays";
}

TEST_F(SceneTest, KeepAcrossLoadsOnlyForTopLevelObjects) {
  LogCapture capture;
  SceneObject* root = engine.CreateObject("Root");
  SceneObject* child = engine.CreateObject("Child", &root->GetTransform());
  // The load destroys the child, so the test holds a reference that can tell; a raw pointer would
  // dangle.
  Ref<SceneObject> childRef(child);
  // The refused call leaves the child in its scene, and it goes with its parent at the next load.
  engine.KeepAcrossLoads(child);
  EXPECT_TRUE(capture.Contains("top-level objects only", LogLevel::Warning));
  engine.LoadScene("Game");
  engine.Frame(1.0 / 60);
  EXPECT_FALSE(childRef);
}

}  // namespace
}  // namespace sk
