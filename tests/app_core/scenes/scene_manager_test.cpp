// Scene changes announce start and end in order; asynchronous ones report progress once a frame.
#include "app_core/scenes/scene_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

// The fixture turns the manager's three events into lines of text, so a test can compare the whole
// order of a scene change at once. Two scenes are registered with loaders that add one root object
// and succeed. A change starts in ChangeScene; an asynchronous one then advances as frames run,
// while a synchronous one ends inside the call. The Frame helper writes its line after the
// engine's frame, so entries just before "frame 2" happened during frame 2.
class SceneManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* n : {"InitScene", "Game"})
      engine.SceneList().Register(n, [](auto& roots, std::string&) {
        roots.push_back(SceneObject::CreateDetached("Content"));
        return true;
      });
    engine.CreateObject("SceneManager")->AddComponent<SceneManager>();
    m = SceneManager::Instance();
    m->OnSceneLoadStartedEvent.Subscribe([this](SceneName n) { log.push_back(std::string("started ") + SceneNameText(n)); });
    // Three characters are kept, so 0.900000 becomes "0.9" and small rounding in the progress
    // value does not matter.
    m->OnSceneLoadPercentChangedEvent.Subscribe([this](float p) { log.push_back("progress " + std::to_string(p).substr(0, 3)); });
    m->OnSceneLoadEndedEvent.Subscribe([this](LoadSceneResult r, SceneName n) {
      // The result is used as an index, so the order of these names has to match the values of
      // LoadSceneResult.
      const char* names[] = {"Success", "Failed", "Interrupted"};
      log.push_back(std::string("ended ") + names[int(r)] + " " + SceneNameText(n));
    });
  }
  void Frame() {
    engine.Frame(1.0 / 60);
    log.push_back("frame " + std::to_string(Time::FrameCount()));
  }
  Engine engine;
  ISceneManager* m = nullptr;
  std::vector<std::string> log;
};

TEST_F(SceneManagerTest, AsynchronousChangeReportsProgressThenSuccess) {
  // The request itself logs the start and a first 0.0. Frame 1 reports 0.0 again, frame 2 reports
  // 0.9, and frame 3 brings the end without a report of 1.0.
  m->ChangeScene(SceneName::Game);
  Frame();
  Frame();
  Frame();
  // One report in the frame of the request and one in every frame after it until the load is done.
  EXPECT_EQ(log, (std::vector<std::string>{"started Game", "progress 0.0", "progress 0.0", "frame 1", "progress 0.9",
                                           "frame 2", "ended Success Game", "frame 3"}));
  EXPECT_EQ(m->CurrentScene(), SceneName::Game);
}

TEST_F(SceneManagerTest, SynchronousChangeEndsBeforeItReturns) {
  m->ChangeScene("Game", false);
  // No frame has run, so both entries were written inside ChangeScene.
  EXPECT_EQ(log, (std::vector<std::string>{"started Game", "ended Success Game"}));
  Frame();
  EXPECT_EQ(engine.ActiveSceneName(), "Game");
}

TEST_F(SceneManagerTest, ASecondChangeInterruptsTheFirstAndNamesTheNewScene) {
  m->ChangeScene(SceneName::Game);
  // The interruption is announced before the new start and carries the name of the scene now asked
  // for, InitScene, not the one given up.
  m->ChangeScene(SceneName::InitScene);
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"started Game", "progress 0.0", "ended Interrupted InitScene",
                                           "started InitScene", "progress 0.0", "progress 0.0", "frame 1", "progress 0.9", "frame 2",
                                           "ended Success InitScene", "frame 3"}));
  log.clear();
  m->ChangeScene(SceneName::Game, false);
  EXPECT_EQ(log, (std::vector<std::string>{"ended Interrupted Game", "started Game", "ended Success Game"}))
      << "an ended asynchronous load still counts as interrupted";
}

TEST_F(SceneManagerTest, NamesAreCaseSensitiveAndFailuresAreReported) {
  EXPECT_THROW(m->ChangeScene("game"), std::invalid_argument);
  // An unknown name is refused before anything is announced, so listeners see no start without an
  // end.
  EXPECT_TRUE(log.empty());
  EXPECT_THROW(m->CurrentScene(), std::runtime_error) << "the first scene is not a SceneName";
  Engine bare;  // an engine that knows no scenes
  bare.CreateObject("SceneManager")->AddComponent<SceneManager>();
  LogCapture capture;
  // A scene that cannot be loaded is reported through the end event and the log, and no exception
  // leaves the call. The start is still announced.
  m->ChangeScene(SceneName::Game, false);
  EXPECT_EQ(log, (std::vector<std::string>{"started Game", "ended Failed Game"}));
  EXPECT_TRUE(capture.Contains("scene change to 'Game' failed", LogLevel::Error));
}

TEST_F(SceneManagerTest, ASecondManagerRemovesItself) {
  SceneObject* o = engine.CreateObject("SceneManager");
  // Taken while the object is alive, because the raw pointer cannot be used once the frame below
  // has removed it.
  Ref<SceneObject> r(o);
  o->AddComponent<SceneManager>();
  EXPECT_FALSE(o->ActiveSelf()) << "switched off at once";
  engine.Frame(1.0 / 60);
  EXPECT_FALSE(r) << "gone at the end of the frame";
  EXPECT_EQ(SceneManager::Instance(), m);
}

}  // namespace
}  // namespace sk
