// The executable in a window, on a virtual X server of the test's own: it starts, a click of the X pointer
// starts the attempt, she picks up two pieces (each heard as she takes it, in what OpenAL Soft's wave writer
// records) and wins the short level, and a close (SIGTERM, which SDL turns into the same quit event as the
// window's close button) ends the run with status 0 and the store closed, the win in it; with --mute nothing
// is heard. Skipped where Xvfb or xdotool is not installed (tools/install-deps brings both).
#include "engine/audio/sound_clip.h"
#include "engine/serial/assets.h"
#include "tests/engine/platform/virtual_display.h"
#include "tests/engine/platform/wave_file.h"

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

std::vector<double> EquipTimes(const fs::path& trace) {
  std::vector<double> times;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const auto record = nlohmann::json::parse(line, nullptr, false);
    if (!record.is_discarded() && record.value("event", "") == "equip") times.push_back(record.value("real", -1.0));
  }
  return times;
}

class WindowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed (tools/install-deps)";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("sunkiss_window_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ASSERT_TRUE(display_.Start(dir_ / "xvfb.log")) << ReadAll(dir_ / "xvfb.log");
  }
  void TearDown() override {
    if (!HasFailure() && !dir_.empty()) fs::remove_all(dir_);
  }

  // Plays the short level in a window: a click starts it, she picks up two pieces and wins, then the window
  // is closed. What is heard goes to a wave file at the pick-up sound's own rate, in one channel.
  void PlayAndClose(const std::vector<std::string>& extra) {
    {
      std::ofstream conf(dir_ / "alsoft.conf");
      conf << "[general]\ndrivers = wave\nfrequency = 22050\nchannels = mono\nsample-type = int16\n"
              "period_size = 256\n[wave]\nfile = "
           << wave_.string() << "\n";
    }
    // A windowed run probes a public host for connectivity; where the machine allows, the run gets a network
    // of its own with nothing in it, so the test stays off the network (X is reached through its socket file).
    std::vector<std::string> command;
    if (OnPath("unshare") && Wait(Spawn({"unshare", "-n", "true"}, {}, dir_ / "unshare.log")) == 0)
      command = {"unshare", "-n", "--"};
    // The run's own limit only keeps a broken close from hanging the test; the close comes long before it.
    command.insert(command.end(), {SK_GAME_BINARY, "--data-dir", data_.string(), "--levels",
                                   std::string(SK_TEST_FIXTURES_DIR) + "/window/quick_win.json", "--trace",
                                   trace_.string(), "--seconds", "120", "--size", "270x480"});
    command.insert(command.end(), extra.begin(), extra.end());
    const pid_t game = Spawn(command, {"DISPLAY=" + display_.Name(), "ALSOFT_CONF=" + (dir_ / "alsoft.conf").string()},
                             log_);
    ASSERT_GT(game, 0);
    ASSERT_TRUE(WaitUntil([&] { return TraceHasState(trace_, "WaitingForInput"); }, game)) << ReadAll(log_);

    // The window sits in the middle of the virtual screen; a click there starts the attempt.
    const pid_t click = Spawn({"xdotool", "mousemove", "270", "480", "click", "1"}, {"DISPLAY=" + display_.Name()},
                              dir_ / "xdotool.log");
    ASSERT_EQ(Wait(click), 0) << ReadAll(dir_ / "xdotool.log");
    ASSERT_TRUE(WaitUntil([&] { return TraceHasState(trace_, "Win"); }, game)) << ReadAll(log_);

    ::kill(game, SIGTERM);
    status_ = Wait(game);
  }

  fs::path dir_;
  VirtualDisplay display_;
  fs::path data_, trace_, log_, wave_;
  int status_ = -1;

  void Paths() {
    data_ = dir_ / "data";
    trace_ = dir_ / "trace.jsonl";
    log_ = dir_ / "run.log";
    wave_ = dir_ / "heard.wav";
  }
};

TEST_F(WindowRun, StartsTakesAClickPlaysIsHeardAndClosesCleanly) {
  Paths();
  PlayAndClose({});
  EXPECT_EQ(status_, 0) << ReadAll(log_);
  const std::string out = ReadAll(log_);
  EXPECT_NE(out.find("[info] window: 270x480 pixels, "), std::string::npos) << out;
  EXPECT_NE(out.find("[info] sound: OpenAL Soft"), std::string::npos) << out;
  EXPECT_NE(out.find("attempt 1: level 1, Win"), std::string::npos) << out;
  EXPECT_EQ(out.find("no display"), std::string::npos) << out;
  // Looked at before the file is read here: a reader of a WAL file makes a -wal of its own.
  EXPECT_FALSE(fs::exists(data_ / "prefs.sqlite3-wal")) << "the store was not closed";
  EXPECT_EQ(StoredLevel(data_ / "prefs.sqlite3"), 1);

  // Each pick-up is heard when she takes the piece: the file holds the pick-up sound twice, the first time
  // not before the first piece (the file starts with the sound device, just before the run's clock), the
  // second as long after it as the second piece came after the first. The trace's clock is the game's
  // unscaled time, which falls behind the wall clock in frames longer than 0.1 s (a busy machine drawing on
  // its processor), hence the run's small window and the margin.
  const std::vector<double> equips = EquipTimes(trace_);
  ASSERT_EQ(equips.size(), 2u) << ReadAll(trace_);
  const Wave wave = ReadWave(wave_);
  ASSERT_TRUE(wave.error.empty()) << wave.error;
  std::string error;
  auto pickup = Assets::Load<SoundClip>("sounds/pickup", &error);
  ASSERT_TRUE(pickup) << error;
  ASSERT_EQ(pickup->SampleRate(), wave.rate);
  // The music plays under it, so a match is less than perfect: about 0.95 where it plays, under 0.3 elsewhere.
  const ClipMatch first = FirstClip(wave, pickup->Samples(), 0, 0.8);
  ASSERT_GE(first.at, 0) << "no pick-up sound in the file";
  EXPECT_GE(first.at, equips[0] - 0.05) << "the first pick-up is heard before she takes the piece";
  const ClipMatch second = FirstClip(wave, pickup->Samples(), first.at + pickup->Length(), 0.8);
  ASSERT_GE(second.at, 0) << "one pick-up sound in the file, not two";
  EXPECT_NEAR(second.at - first.at, equips[1] - equips[0], 0.25)
      << "the pick-ups are heard " << second.at - first.at << " s apart, the pieces were taken "
      << equips[1] - equips[0] << " s apart";
}

TEST_F(WindowRun, MuteIsSilentFromTheStart) {
  Paths();
  PlayAndClose({"--mute"});
  EXPECT_EQ(status_, 0) << ReadAll(log_);
  const Wave wave = ReadWave(wave_);
  ASSERT_TRUE(wave.error.empty()) << wave.error;
  ASSERT_GT(wave.Seconds(), 2.0);
  // Within a step of the 16-bit samples, where the mixer's rounding lies.
  EXPECT_LT(Peak(wave, 0, wave.Seconds()), 1e-3f) << "a muted run was heard";
}

}  // namespace
}  // namespace sk::test
