// The level counter and the analytics log across attempts and runs: a win stores the next level at once,
// the change is announced only after the tap on the result screen, a second run with the same data folder
// starts there, and analytics.jsonl holds one game start and the progression events in order; a stored
// counter outside its range is played, reported and stored inside it.
#include "app/frame_input.h"
#include "engine/prefs/prefs_store.h"
#include "game/flow/game_controller.h"
#include "tests/e2e/e2e_run.h"

#include <sqlite3.h>

#include <limits>

namespace sk::test {
namespace {

// The campaign folder: level 1 is won by walking straight, level 2 burns her.
std::string Campaign() { return E2eFixture("campaign"); }

int StoredLevel(const std::string& dataDir) {
  auto store = PrefsStore::OpenFile(dataDir + "/prefs.sqlite3");
  return store ? store->GetInt("Level", -1) : -2;
}

TEST_F(EndToEnd, TheWinStoresTheLevelAndASecondRunStartsThere) {
  RunOutcome first = Run({"--levels", Campaign(), "--script", Script("1 tap 270 480\n"), "--attempts", "1",
                          "--trace", Path("first.jsonl")});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("level 1, Win"), std::string::npos) << first.out;
  // The run stopped on the frame of the win: stored, but nobody has tapped, so nothing was announced.
  EXPECT_EQ(StoredLevel(DataDir()), 1);
  EXPECT_TRUE(Events(JsonLines(Path("first.jsonl")), "level").empty());

  RunOutcome second = Run({"--levels", Campaign(), "--script", Script("1 tap 270 480\n"), "--attempts", "1",
                           "--trace", Path("second.jsonl")});
  ASSERT_EQ(second.status, 0) << second.err;
  auto trace = JsonLines(Path("second.jsonl"));
  ASSERT_FALSE(Events(trace, "state").empty());
  EXPECT_EQ(Events(trace, "state")[0]["level"], 2);
  EXPECT_NE(second.out.find("attempt 1: level 2, Lose"), std::string::npos) << second.out;
  EXPECT_EQ(StoredLevel(DataDir()), 1) << "a loss keeps the counter";
}

TEST_F(EndToEnd, TheLevelChangeIsAnnouncedAfterTheTapAndAnalyticsFollowInOrder) {
  // Start, win at about 15.7 s, tap the result screen at 18, start level 2 at 19, burn at about 44.
  RunOutcome r = Run({"--levels", Campaign(), "--script", Script("1 tap 270 480\n18 tap 270 480\n19 tap 270 480\n"),
                      "--attempts", "2", "--trace", Path("t.jsonl")});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Lines(r.out).size(), 2u) << r.out;
  EXPECT_EQ(Lines(r.out)[0].rfind("attempt 1: level 1, Win", 0), 0u) << r.out;
  EXPECT_EQ(Lines(r.out)[1].rfind("attempt 2: level 2, Lose", 0), 0u) << r.out;

  auto trace = JsonLines(Path("t.jsonl"));
  auto level = Events(trace, "level");
  ASSERT_EQ(level.size(), 1u);
  EXPECT_EQ(level[0]["level"], 2);
  EXPECT_GE(level[0]["time"].get<double>(), 18.0);
  EXPECT_LT(level[0]["time"].get<double>(), 18.0 + 3 * kFrame);
  EXPECT_GT(level[0]["time"].get<double>(), StateTime(trace, "Win"));
  // The announcement comes before the new attempt's WaitingForInput.
  bool levelSeen = false, waitingAfter = false;
  for (const auto& rec : trace) {
    if (rec["event"] == "level") levelSeen = true;
    if (levelSeen && rec["event"] == "state" && rec["state"] == "WaitingForInput") {
      waitingAfter = true;
      EXPECT_EQ(rec["level"], 2);
      break;
    }
  }
  EXPECT_TRUE(waitingAfter);

  std::vector<std::string> design, progression;
  for (const auto& line : JsonLines(DataDir() + "/analytics.jsonl")) {
    if (line["event"] == "design") design.push_back(line["id"]);
    if (line["event"] == "progression")
      progression.push_back(line["status"].get<std::string>() + " " + line["name"].get<std::string>());
  }
  EXPECT_EQ(design, std::vector<std::string>{"game_start"});
  EXPECT_EQ(progression,
            (std::vector<std::string>{"Start level_1", "Complete level_1", "Start level_2", "Fail level_2"}));
}

TEST_F(EndToEnd, AfterTheLevelsAreReorderedTheNextRunStartsOnTheLevelReached) {
  // The campaign's two levels, then the same two with a third put between them and renamed for their new
  // places, as a reorder of the built-in levels renames their files.
  namespace fs = std::filesystem;
  const fs::path before = dir_ / "before", after = dir_ / "after";
  fs::create_directories(before);
  fs::create_directories(after);
  fs::copy_file(Campaign() + "/1_three_pieces.json", before / "1_three_pieces.json");
  fs::copy_file(Campaign() + "/2_burn.json", before / "2_burn.json");
  fs::copy_file(Campaign() + "/1_three_pieces.json", after / "1_three_pieces.json");
  std::ofstream(after / "2_new.json") << R"({"name": "New", "objects": [{"prefab": "Finish", "position": [0, 0, 40]}]})";
  fs::copy_file(Campaign() + "/2_burn.json", after / "3_burn.json");

  RunOutcome first = Run({"--levels", before.string(), "--script", Script("1 tap 270 480\n"), "--attempts", "1"});
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_NE(first.out.find("level 1, Win"), std::string::npos) << first.out;
  {
    auto store = PrefsStore::OpenFile(DataDir() + "/prefs.sqlite3");
    EXPECT_EQ(store->GetInt("Level", -1), 1);
    EXPECT_EQ(store->GetString("LevelReached"), R"({"level":1,"name":"Empty Beach"})") << "the won level's next";
  }

  RunOutcome second = Run({"--levels", after.string(), "--seconds", "0.5", "--trace", Path("t.jsonl")});
  ASSERT_EQ(second.status, 0) << second.err;
  auto states = Events(JsonLines(Path("t.jsonl")), "state");
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states[0]["level"], 3) << "the burn level, third now";
  EXPECT_TRUE(Events(JsonLines(Path("t.jsonl")), "level").empty()) << "nothing is announced: it starts there";
  std::ifstream log(DataDir() + "/sunkiss.log");
  const std::string text(std::istreambuf_iterator<char>(log), {});
  EXPECT_NE(text.find("[info] saved progress in file '"), std::string::npos) << text;
  EXPECT_NE(text.find("'Empty Beach' (level 2 when stored) is level 3 of today's levels"), std::string::npos) << text;
  EXPECT_EQ(StoredLevel(DataDir()), 2);

  // Back on the old list the save follows the level again.
  RunOutcome third = Run({"--levels", before.string(), "--seconds", "0.5", "--trace", Path("t2.jsonl")});
  ASSERT_EQ(third.status, 0) << third.err;
  EXPECT_EQ(Events(JsonLines(Path("t2.jsonl")), "state")[0]["level"], 2);
  EXPECT_EQ(StoredLevel(DataDir()), 1);
}

TEST_F(EndToEnd, TheLogLevelDecidesWhatTheLogFileKeeps) {
  auto logOf = [&](std::vector<std::string> extra) {
    std::filesystem::remove_all(DataDir());
    std::vector<std::string> args = {"--levels", Campaign(), "--seconds", "1"};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(Run(args).status, 0);
    std::ifstream in(DataDir() + "/sunkiss.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_NE(logOf({}).find("[info] *** Analytics ->  game_start"), std::string::npos);
  EXPECT_EQ(logOf({"--log-level", "warning"}).find("[info]"), std::string::npos);
}

TEST_F(EndToEnd, TheDataFolderHoldsTheStoreTheAnalyticsAndTheLog) {
  RunOutcome r = Run({"--levels", Campaign(), "--seconds", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* file : {"prefs.sqlite3", "analytics.jsonl", "sunkiss.log"})
    EXPECT_TRUE(std::filesystem::is_regular_file(DataDir() + "/" + file)) << file;
}

}  // namespace
}  // namespace sk::test

namespace sk::test {
namespace {

// Reads the stored counter from the file through a connection of its own, as another process would.
int LevelInFile(const std::string& path) {
  sqlite3* db = nullptr;
  int level = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'Level'", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      level = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return level;
}

// Stands in for the built-in player: starts the attempt, then looks at the file every frame after the win.
class StoreWatcher final : public FrameInputSource {
 public:
  static inline std::string file;
  static inline int framesAfterWin = -1;
  static inline int levelSeen = -1;

  void Feed(double now, InputState& input) override {
    if (!started_ && now >= 1.0) {
      input.PointerDown(InputState::kMousePointerId, {270, 480});
      input.PointerUp(InputState::kMousePointerId);
      started_ = true;
    }
    GameController* g = GameController::Instance();
    if (!g || g->GetGameState() != GameState::Win || levelSeen >= 0) return;
    ++framesAfterWin;
    const int stored = LevelInFile(file);
    if (stored == 1) levelSeen = stored;
  }

 private:
  bool started_ = false;
};

TEST_F(EndToEnd, TheWinIsInTheFileWhileTheRunGoesOn) {
  StoreWatcher::file = DataDir() + "/prefs.sqlite3";
  StoreWatcher::framesAfterWin = -1;
  StoreWatcher::levelSeen = -1;
  const AutoplayMaker previous = CurrentAutoplayMaker();
  SetAutoplayMaker([]() -> std::unique_ptr<FrameInputSource> { return std::make_unique<StoreWatcher>(); });
  RunOutcome r = Run({"--levels", Campaign(), "--autoplay", "--seconds", "20"});
  SetAutoplayMaker(previous);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_NE(r.out.find("level 1, Win"), std::string::npos) << r.out;
  EXPECT_EQ(StoreWatcher::levelSeen, 1);
  // Seen before the second frame after the win: written back at the end of the win's frame.
  EXPECT_EQ(StoreWatcher::framesAfterWin, 0);
}

TEST_F(EndToEnd, AStoredCounterAtTheEndsOfTheRangePlaysInsideIt) {
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    int stored;
    const char* shown;
    const char* sent;
    int storedAfter;
  };
  // The campaign's first level (every even counter) is won by walking straight.
  const Case cases[] = {
      {kMax, "attempt 1: level 2147483647, Win", "level_2147483647", kMax - 1},
      {kMax - 1, "attempt 1: level 2147483647, Win", "level_2147483647", kMax - 1},
      {-5, "attempt 1: level 1, Win", "level_1", 1},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(DataDir());
    std::filesystem::create_directories(DataDir());
    {
      auto store = PrefsStore::OpenFile(DataDir() + "/prefs.sqlite3");
      ASSERT_NE(store, nullptr);
      store->SetInt("Level", c.stored);
      ASSERT_TRUE(store->Save());
    }
    RunOutcome r = Run({"--levels", Campaign(), "--script", Script("1 tap 270 480\n"), "--attempts", "1"});
    ASSERT_EQ(r.status, 0) << c.stored << ": " << r.err;
    EXPECT_EQ(r.out.rfind(c.shown, 0), 0u) << c.stored << ": " << r.out;
    std::vector<std::string> names;
    for (const auto& line : JsonLines(DataDir() + "/analytics.jsonl"))
      if (line.value("event", "") == "progression") names.push_back(line["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{c.sent, c.sent})) << c.stored << ": start and complete";
    EXPECT_EQ(StoredLevel(DataDir()), c.storedAfter) << c.stored;
  }
}

}  // namespace
}  // namespace sk::test
