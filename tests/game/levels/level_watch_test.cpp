// Live reload of level files (--watch): the watcher reads a file once each time its stamp changes, no more
// often than its interval; a good edit replaces the level from the next attempt (or at once with L), a bad
// one is refused with its reason on the screen and in the log while the level in play stays whole. Stamps and
// the clock are given by the test, so nothing waits on the file system's clock.
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_text.h"
#include "game/flow/level_controller.h"
#include "game/levels/level_reload.h"
#include "game/levels/level_watch.h"
#include "tests/game/game_scene_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace sk {
namespace {

namespace fs = std::filesystem;

std::string Level(int pieces, bool finish = true) {
  std::string objects;
  for (int i = 0; i < pieces; ++i)
    objects += "{ \"prefab\": \"OutfitItem\", \"position\": [0, 0, " + std::to_string(12 * (i + 1)) + "] },\n";
  objects += finish ? "{ \"prefab\": \"Finish\", \"position\": [0, 0, 80] }" : "{ \"prefab\": \"Shade\", \"position\": [0, 0, 9] }";
  return "{ \"name\": \"Edited\", \"objects\": [\n" + objects + "] }\n";
}

// Level files in a folder of the test's own, and their stamps as the test says they are.
class WatchedLevels {
 public:
  WatchedLevels() {
    dir_ = fs::temp_directory_path() /
           ("sunkiss_watch_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Write("a.json", Level(1));
    Write("b.json", Level(2));
  }
  ~WatchedLevels() { fs::remove_all(dir_); }
  std::string File(const std::string& name) const { return (dir_ / name).string(); }
  std::string Folder() const { return dir_.string(); }
  // Writes the file and gives it a new stamp.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    FileStamp& s = stamps_[File(name)];
    s.exists = true;
    ++s.modified;
  }
  void Remove(const std::string& name) { stamps_[File(name)].exists = false; }
  FileStampReader Reader() {
    return [this](const std::string& path) { return stamps_[path]; };
  }

 private:
  fs::path dir_;
  std::map<std::string, FileStamp> stamps_;
};

size_t Objects(const LevelFileChange& c) { return c.loaded.levels.front()->Root().GetTransform().ChildCount(); }

TEST(LevelWatcher, ReadsEachChangedFileOnceAndNoOftenerThanItsInterval) {
  WatchedLevels files;
  LevelWatcher watcher({files.File("a.json"), files.File("b.json")}, files.Reader(), 0.25);
  EXPECT_TRUE(watcher.Poll(0).empty()) << "nothing changed since the start";
  files.Write("b.json", Level(4));
  EXPECT_TRUE(watcher.Poll(0.1).empty()) << "too soon after the last look";
  std::vector<LevelFileChange> changes = watcher.Poll(0.3);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].index, 1u);
  ASSERT_TRUE(changes[0].loaded.ok()) << changes[0].loaded.error;
  EXPECT_EQ(Objects(changes[0]), 5u);
  EXPECT_TRUE(watcher.Poll(0.6).empty()) << "a change is read once";

  files.Write("a.json", Level(1, /*finish=*/false));
  changes = watcher.Poll(0.9);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].index, 0u);
  EXPECT_FALSE(changes[0].loaded.ok());
  EXPECT_EQ(changes[0].loaded.error.rfind(files.File("a.json") + ":", 0), 0u) << changes[0].loaded.error;
  EXPECT_NE(changes[0].loaded.error.find("no finish line"), std::string::npos) << changes[0].loaded.error;
  EXPECT_TRUE(watcher.Poll(1.2).empty()) << "a refused file is said once, not at every look";

  // An editor that saves by renaming: the file is gone for a moment, then back with new contents.
  files.Remove("a.json");
  EXPECT_TRUE(watcher.Poll(1.5).empty());
  files.Write("a.json", Level(3));
  changes = watcher.Poll(1.8);
  ASSERT_EQ(changes.size(), 1u);
  ASSERT_TRUE(changes[0].loaded.ok()) << changes[0].loaded.error;
  EXPECT_EQ(Objects(changes[0]), 4u);
}

class LiveReloadTest : public test::GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    LevelLoadResult levels = LoadLevels(files.Folder());
    ASSERT_TRUE(levels.ok()) << levels.error;
    LevelSource::SetLevelOverride(levels.levels);
    LevelReload::Watch(
        std::make_shared<LevelWatcher>(std::vector<std::string>{files.File("a.json"), files.File("b.json")},
                                       files.Reader(), 0.0));
  }
  void TearDown() override {
    LevelReload::Watch(nullptr);
    GameSceneTest::TearDown();
  }
  SceneObject* Layout() { return engine.FindAnyObjectOfType<LevelController>()->CurrentLevel(); }
  // The layout's placed objects but its finish line; 0 without a layout.
  size_t Pieces() {
    SceneObject* layout = Layout();
    EXPECT_NE(layout, nullptr);
    return layout ? layout->GetTransform().ChildCount() - 1 : 0;
  }
  void Press(Key key) {
    engine.GetInput().KeyDown(key);
    Frames(2);
  }
  SceneObject* Notice() { return engine.FindObject("Canvas/Notice"); }

  WatchedLevels files;
};

TEST_F(LiveReloadTest, AGoodEditPlaysFromTheNextAttemptAndABadOneLeavesTheLevelWhole) {
  LogCapture log;
  BootToGame();
  ASSERT_FALSE(HasFatalFailure());
  Frames(1);  // the scene's objects start
  ASSERT_EQ(Pieces(), 1u);
  SceneObject* before = Layout();

  files.Write("a.json", Level(3));
  Frames(2);
  EXPECT_EQ(Layout(), before) << "the attempt in play keeps its layout";
  EXPECT_EQ(Pieces(), 1u);
  ASSERT_TRUE(Notice()->ActiveSelf());
  EXPECT_NE(Notice()->GetComponent<UiText>()->GetText().find("a.json reloaded"), std::string::npos);
  Tap();
  Frames(30);
  Press(Key::R);
  ASSERT_EQ(State(), GameState::WaitingForInput);
  EXPECT_EQ(Pieces(), 3u) << "the next attempt plays the edited level";

  log.Clear();
  files.Write("a.json", "{ \"name\": \"Broken\", \"objects\": [ { \"prefab\": \"Finish\" ");
  Frames(2);
  EXPECT_EQ(Pieces(), 3u);
  ASSERT_TRUE(Notice()->ActiveSelf());
  const std::string shown = Notice()->GetComponent<UiText>()->GetText();
  EXPECT_NE(shown.find("a.json"), std::string::npos) << shown;
  EXPECT_TRUE(log.Contains(shown + " (the level stays as it was)", LogLevel::Warning))
      << "the notice shows the logged reason whole: " << shown;
  Press(Key::L);
  EXPECT_EQ(Pieces(), 3u) << "L lays out the last good version";
  Press(Key::R);
  EXPECT_EQ(Pieces(), 3u);

  // L takes a good edit at once, restarting the attempt on it.
  files.Write("a.json", Level(5));
  Frames(2);
  Tap();
  ASSERT_EQ(State(), GameState::Gameplay);
  Press(Key::L);
  EXPECT_EQ(State(), GameState::WaitingForInput);
  EXPECT_EQ(Pieces(), 5u);
  // The notice goes after its seconds on the screen.
  Frames(7 * 60);
  EXPECT_FALSE(Notice()->ActiveSelf());
}

}  // namespace
}  // namespace sk
