// The executable in a window, on a virtual X server of the test's own: it starts, a click of the X pointer
// starts the attempt, she wins the short level, and a close (SIGTERM, which SDL turns into the same quit event
// as the window's close button) ends the run with status 0 and the store closed, the win in it. Skipped where
// Xvfb or xdotool is not installed (tools/install-deps brings both).
#include "tests/engine/platform/virtual_display.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace sk::test {
namespace {

namespace fs = std::filesystem;

// Waits until the condition holds or the process has ended, polling; false if it ended first. A run that
// hangs shows as the test binary's time-out, never as a figure this test checks.
bool WaitUntil(const std::function<bool()>& condition, pid_t pid) {
  for (;;) {
    if (condition()) return true;
    int raw = 0;
    if (::waitpid(pid, &raw, WNOHANG) == pid) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool TraceHasState(const fs::path& trace, const std::string& state) {
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const auto record = nlohmann::json::parse(line, nullptr, false);
    if (!record.is_discarded() && record.value("event", "") == "state" && record.value("state", "") == state)
      return true;
  }
  return false;
}

int StoredLevel(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_stmt* st = nullptr;
  int level = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'Level'", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    level = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return level;
}

TEST(WindowRun, StartsTakesAClickPlaysAndClosesCleanly) {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed (tools/install-deps)";
  const fs::path dir = fs::temp_directory_path() / ("sunkiss_window_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  VirtualDisplay display;
  ASSERT_TRUE(display.Start(dir / "xvfb.log")) << ReadAll(dir / "xvfb.log");

  const fs::path data = dir / "data", trace = dir / "trace.jsonl", log = dir / "run.log";
  // A windowed run probes a public host for connectivity; where the machine allows, the run gets a network
  // of its own with nothing in it, so the test stays off the network (X is reached through its socket file).
  std::vector<std::string> command;
  if (OnPath("unshare") && Wait(Spawn({"unshare", "-n", "true"}, {}, dir / "unshare.log")) == 0)
    command = {"unshare", "-n", "--"};
  // The run's own limit only keeps a broken close from hanging the test; the close comes long before it.
  command.insert(command.end(), {SK_GAME_BINARY, "--data-dir", data.string(), "--levels",
                                 std::string(SK_TEST_FIXTURES_DIR) + "/window/quick_win.json", "--trace",
                                 trace.string(), "--seconds", "120"});
  const pid_t game = Spawn(command, {"DISPLAY=" + display.Name(), "ALSOFT_DRIVERS=null"}, log);
  ASSERT_GT(game, 0);
  ASSERT_TRUE(WaitUntil([&] { return TraceHasState(trace, "WaitingForInput"); }, game)) << ReadAll(log);

  // The window fills the virtual screen; a click in its middle starts the attempt.
  const pid_t click = Spawn({"xdotool", "mousemove", "270", "480", "click", "1"}, {"DISPLAY=" + display.Name()},
                            dir / "xdotool.log");
  ASSERT_EQ(Wait(click), 0) << ReadAll(dir / "xdotool.log");
  ASSERT_TRUE(WaitUntil([&] { return TraceHasState(trace, "Win"); }, game)) << ReadAll(log);

  ::kill(game, SIGTERM);
  EXPECT_EQ(Wait(game), 0) << ReadAll(log);
  const std::string out = ReadAll(log);
  EXPECT_NE(out.find("[info] window: 540x960 pixels, "), std::string::npos) << out;
  EXPECT_NE(out.find("[info] sound: OpenAL Soft"), std::string::npos) << out;
  EXPECT_NE(out.find("attempt 1: level 1, Win"), std::string::npos) << out;
  EXPECT_EQ(out.find("no display"), std::string::npos) << out;
  // Looked at before the file is read here: a reader of a WAL file makes a -wal of its own.
  EXPECT_FALSE(fs::exists(data / "prefs.sqlite3-wal")) << "the store was not closed";
  EXPECT_EQ(StoredLevel(data / "prefs.sqlite3"), 1);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sk::test
