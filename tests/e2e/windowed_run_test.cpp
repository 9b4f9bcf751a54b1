// What a run without --headless does around its window, played in-process with a stand-in for the window:
// a person plays (no built-in player), the run goes on until the window closes and then ends cleanly with
// the store written back; without a window it says why in one line and the built-in player plays headless.
#include "app/frame_driver.h"
#include "app/frame_input.h"
#include "app/window_run.h"
#include "app_core/audio/audio_settings_manager.h"
#include "tests/e2e/e2e_run.h"

#include <sqlite3.h>

namespace sk::test {
namespace {

// Headless frames that report the window closed after a number of frames.
class ClosingWindow final : public FrameDriver {
 public:
  ClosingWindow(Engine& engine, std::optional<InputScriptPlayer> script, int frames)
      : frames_(engine, std::move(script)), left_(frames) {}
  double Now() const override { return frames_.Now(); }
  double NextFrameEnd() const override { return frames_.NextFrameEnd(); }
  bool RunFrame() override { return left_-- > 0 && frames_.RunFrame(); }

 private:
  HeadlessFrames frames_;
  int left_;
};

WindowOpener ClosingAfter(int frames) {
  return [frames](Engine& engine, const Options&, std::optional<InputScriptPlayer>& script, std::string&) {
    return std::make_unique<ClosingWindow>(engine, std::move(script), frames);
  };
}

// Counts the frames the built-in player is asked about, and how many of them had the sound muted.
class Watcher final : public FrameInputSource {
 public:
  static inline int frames = 0, framesWithSound = 0, framesMuted = 0;
  void Feed(double, InputState&) override {
    ++frames;
    if (AudioSettingsLayer* sound = AudioSettingsManager::GlobalLayer()) {
      ++framesWithSound;
      if (sound->GetMute()) ++framesMuted;
    }
  }
};

class WindowedRun : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    previous_ = CurrentAutoplayMaker();
    SetAutoplayMaker([]() -> std::unique_ptr<FrameInputSource> { return std::make_unique<Watcher>(); });
    Watcher::frames = Watcher::framesWithSound = Watcher::framesMuted = 0;
  }
  void TearDown() override {
    SetAutoplayMaker(previous_);
    EndToEnd::TearDown();
  }
  RunOutcome RunWindowed(std::vector<std::string> args, const WindowOpener& opener) const {
    args.insert(args.begin(), {"--data-dir", DataDir()});
    std::ostringstream out, err;
    RunOutcome r;
    r.status = RunGame(args, out, err, opener);
    r.out = out.str();
    r.err = err.str();
    return r;
  }
  std::string LogText() const {
    std::ifstream in(std::filesystem::path(DataDir()) / "sunkiss.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  AutoplayMaker previous_ = nullptr;
};

int StoredLevel(const std::string& file) {
  sqlite3* db = nullptr;
  int level = -1;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'Level'", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    level = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return level;
}

TEST_F(WindowedRun, APersonPlaysUntilTheWindowClosesAndTheStoreIsWrittenBack) {
  // Started by a tap, won at about 6 s, closed at 8 s: no limit stops this run but the window.
  const std::string level = Script(R"({ "name": "Quick", "objects": [
      { "prefab": "Finish", "position": [0, 0, 6], "fields": { "FinishTrigger": { "_equippedItemsForWin": 0 } } } ] })",
                                   "quick.json");
  RunOutcome r = RunWindowed({"--levels", level, "--script", Script("0.5 tap 270 480\n")}, ClosingAfter(8 * 60));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Watcher::frames, 0) << "the built-in player played in a window";
  EXPECT_EQ(Lines(r.out).size(), 1u) << r.out;
  EXPECT_EQ(r.out.rfind("attempt 1: level 1, Win", 0), 0u) << r.out;
  // Before the file is read here: a reader of a WAL file makes a -wal of its own.
  EXPECT_FALSE(std::filesystem::exists(DataDir() + "/prefs.sqlite3-wal")) << "the store was not closed";
  EXPECT_EQ(StoredLevel(DataDir() + "/prefs.sqlite3"), 1);
  EXPECT_EQ(LogText().find("no display"), std::string::npos) << LogText();
}

TEST_F(WindowedRun, WithoutAWindowOneLineSaysWhyAndTheBuiltInPlayerPlaysHeadless) {
  struct Case {
    const char* name;
    WindowOpener opener;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"no opener", {}, "[warning] sunkiss: no display was found (this run opens no windows); playing headless with the built-in player"},
      {"an opener that finds no display",
       [](Engine&, const Options&, std::optional<InputScriptPlayer>&, std::string& whyNot) -> std::unique_ptr<FrameDriver> {
         whyNot = "no display was found (DISPLAY is not set); use xvfb-run";
         return nullptr;
       },
       "[warning] sunkiss: no display was found (DISPLAY is not set); use xvfb-run; playing headless with the built-in player"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(DataDir());
    Watcher::frames = 0;
    RunOutcome r = RunWindowed({"--seconds", "2"}, c.opener);
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_EQ(Watcher::frames, 120) << c.name << ": the built-in player is asked before every headless frame";
    EXPECT_NE(LogText().find(c.line + "\n"), std::string::npos) << c.name << ":\n" << LogText();
  }
}

TEST_F(WindowedRun, MuteStartsWithTheSoundOff) {
  for (bool mute : {false, true}) {
    Watcher::frames = Watcher::framesWithSound = Watcher::framesMuted = 0;
    std::vector<std::string> args = {"--headless", "--data-dir", DataDir(), "--autoplay", "--seconds", "2"};
    if (mute) args.push_back("--mute");
    std::ostringstream out, err;
    ASSERT_EQ(RunGame(args, out, err), 0) << err.str();
    ASSERT_GT(Watcher::framesWithSound, 0) << "the sound settings never appeared";
    EXPECT_EQ(Watcher::framesMuted, mute ? Watcher::framesWithSound : 0) << "--mute " << mute;
  }
}

}  // namespace
}  // namespace sk::test
