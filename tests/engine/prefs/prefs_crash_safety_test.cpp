// The preference file survives being killed at any moment: a child process writes values frame after frame
// (each frame's write-back one transaction) and is killed with SIGKILL at a random moment, twenty times over
// the same file. After each kill the file opens without an error, and it holds exactly the values of one
// whole frame: the last frame the child reported as written back, or the one after it (written back but
// killed before it could say so), never a part of a frame and never an older one.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "tests/engine/prefs/temp_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace sk {
namespace {

constexpr int kKills = 20;
constexpr int kSlots = 8;

// What frame `frame` of run `run` writes on top of what was there. Every frame rewrites a slot, deletes
// another, changes the type of one key and grows or shrinks a long text, so a transaction cut in two would
// show as a mix of frames.
void WriteFrame(std::map<std::string, PrefsValue>& state, int run, int frame) {
  state["run"] = int32_t{run};
  state["frame"] = int32_t{frame};
  state["slot" + std::to_string(frame % kSlots)] = "run " + std::to_string(run) + " frame " + std::to_string(frame);
  state.erase("slot" + std::to_string((frame + kSlots / 2) % kSlots));
  state["count" + std::to_string(frame % 5)] = int32_t{frame};
  state["ratio"] = static_cast<float>(frame) + 0.25f;
  switch (frame % 3) {
    case 0: state["mixed"] = int32_t{frame}; break;
    case 1: state["mixed"] = static_cast<float>(frame) * 0.5f; break;
    default: state["mixed"] = std::to_string(frame); break;
  }
  state["long"] = std::string(static_cast<size_t>((frame * 397) % 6000), static_cast<char>('a' + frame % 26));
}

// Writes the state's values and deletes every other key a frame may write, whatever the file held before.
void Apply(PrefsStore& store, const std::map<std::string, PrefsValue>& state) {
  for (int i = 0; i < kSlots; ++i)
    if (!state.count("slot" + std::to_string(i))) store.DeleteKey("slot" + std::to_string(i));
  for (const auto& [key, value] : state) {
    if (auto* i = std::get_if<int32_t>(&value)) store.SetInt(key, *i);
    else if (auto* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
    else store.SetString(key, std::get<std::string>(value));
  }
}

// The keys a frame may write, as the file holds them.
std::map<std::string, PrefsValue> ReadKnown(const PrefsStore& store) {
  std::vector<std::string> keys = {"run", "frame", "ratio", "mixed", "long"};
  for (int i = 0; i < kSlots; ++i) keys.push_back("slot" + std::to_string(i));
  for (int i = 0; i < 5; ++i) keys.push_back("count" + std::to_string(i));
  std::map<std::string, PrefsValue> state;
  for (const std::string& key : keys) {
    if (!store.TypeOf(key)) continue;
    switch (*store.TypeOf(key)) {
      case PrefsType::Int: state[key] = int32_t{store.GetInt(key)}; break;
      case PrefsType::Float: state[key] = store.GetFloat(key); break;
      case PrefsType::String: state[key] = store.GetString(key); break;
    }
  }
  return state;
}

// The child: opens the file, writes frames until it is killed and reports each frame once its write-back
// is done. No test macros here; any failure is an exit code the parent sees.
[[noreturn]] void WriteUntilKilled(const std::string& path, int run, int reportFd) {
  Log::SetStderr(false);
  Engine engine;
  auto store = PrefsStore::OpenFile(path);
  store->AttachTo(engine);
  std::map<std::string, PrefsValue> state = ReadKnown(*store);
  for (int frame = 0;; ++frame) {
    WriteFrame(state, run, frame);
    Apply(*store, state);
    engine.Frame(1.0 / 60);
    if (store->HasPendingChanges()) _exit(4);
    const int32_t done = frame;
    if (write(reportFd, &done, sizeof done) != static_cast<ssize_t>(sizeof done)) _exit(5);
  }
}

// Every value of the expected state, and nothing else.
void ExpectHolds(const PrefsStore& store, const std::map<std::string, PrefsValue>& expected) {
  EXPECT_EQ(store.Count(), expected.size());
  for (const auto& [key, value] : expected) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(store.TypeOf(key).has_value());
    ASSERT_EQ(*store.TypeOf(key), TypeOf(value));
    if (auto* i = std::get_if<int32_t>(&value)) EXPECT_EQ(store.GetInt(key), *i);
    else if (auto* f = std::get_if<float>(&value)) EXPECT_EQ(store.GetFloat(key), *f);
    else EXPECT_EQ(store.GetString(key), std::get<std::string>(value));
  }
}

TEST(PrefsCrashSafety, TwentyKillsAtRandomMomentsLoseNoCompletedFrame) {
  test::TempFolder dir;
  const std::string path = dir.File("prefs.sqlite3");
  std::random_device device;
  const unsigned seed = device();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // From before the child has opened the file to a few hundred frames into its run.
  std::uniform_int_distribution<int> killAfterMicros(0, 40000);

  std::map<std::string, PrefsValue> expected;  // the file's contents as the last run left them
  int framesSeen = 0;
  for (int run = 0; run < kKills; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(report[0]);
      WriteUntilKilled(path, run, report[1]);
    }
    close(report[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(killAfterMicros(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child stopped by itself, exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

    int lastReported = -1;
    int32_t frame = 0;
    ssize_t got = 0;
    while ((got = read(report[0], &frame, sizeof frame)) == static_cast<ssize_t>(sizeof frame)) lastReported = frame;
    ASSERT_EQ(got, 0) << "a report cut short";
    close(report[0]);
    framesSeen += lastReported + 1;

    LogCapture log;
    auto store = PrefsStore::OpenFile(path);
    ASSERT_EQ(log.Count(LogLevel::Error), 0u) << (log.Lines().empty() ? "" : log.Lines().front().text);
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
      ASSERT_FALSE(e.path().filename().string().starts_with("prefs.sqlite3.bad-")) << "the file was moved aside";

    // Which frame the file holds: none of this run, the last reported one, or the one after it.
    const bool thisRun = store->GetInt("run", -1) == run;
    const int held = thisRun ? store->GetInt("frame", -1) : -1;
    ASSERT_TRUE(held == lastReported || held == lastReported + 1)
        << "the file holds frame " << held << " but frame " << lastReported << " was reported written back";
    for (int f = 0; f <= held; ++f) WriteFrame(expected, run, f);
    ExpectHolds(*store, expected);
    if (HasFailure()) break;
  }
  // Not a check of speed: only that the kills did land among the frames, not all before the first.
  RecordProperty("frames_written_back", framesSeen);
}

}  // namespace
}  // namespace sk
