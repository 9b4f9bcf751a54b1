// Whole runs killed with SIGKILL at random moments: each kill leaves a data folder that the next run opens
// without complaint, holding every value the game had written by the last frame that ended before the kill.
// A forked child plays with the built-in player and reports, before each frame, what its store held after the
// frame before (the frame's write-back included). The quick form kills 3 runs; `make soak` kills 20
// (SK_CRASH_KILLS). The seed of the moments is printed, and SK_CRASH_SEED replays them.
#include "engine/prefs/prefs_store.h"
#include "game/flow/game_controller.h"
#include "tests/soak/own_folder_run.h"
#include "tests/soak/frame_probe.h"

#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>

namespace sk::test {
namespace {

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// What a child reported about the frame that had just ended.
struct FrameReport {
  long frame = -1;
  int level = -1;    // -1: no game controller yet
  long keys = -1;    // live keys in the store, -1: no store yet
};

bool ParseReport(const std::string& line, FrameReport& r) {
  return std::sscanf(line.c_str(), "frame %ld level %d keys %ld", &r.frame, &r.level, &r.keys) == 3;
}

// The file's rows and its Level, read through a connection of its own, as the next process would.
struct FileState {
  bool opened = false;
  long rows = 0;
  int level = -1;  // -1: no Level row
};

FileState ReadFile(const std::string& path) {
  FileState s;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return s;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    s.opened = true;
    s.rows = sqlite3_column_int64(st, 0);
  }
  sqlite3_finalize(st);
  if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'Level'", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    s.level = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return s;
}

class KillRun : public OwnFolderRun {
 protected:
  // Plays in a child until it is killed; returns the last complete report line read from it.
  FrameReport PlayAndKill(double killAfterSeconds) {
    int fds[2];
    if (pipe(fds) != 0) ADD_FAILURE() << "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      long frame = 0;
      FrameProbe probe([&](double) {
        FrameReport r;
        r.frame = frame++;
        if (GameController* g = GameController::Instance()) r.level = g->GetLevel();
        r.keys = static_cast<long>(PrefsStore::Instance().Count());
        const std::string line = fmt::format("frame {} level {} keys {}\n", r.frame, r.level, r.keys);
        if (write(fds[1], line.data(), line.size()) < 0) _exit(3);
      });
      Run({"--autoplay", "--attempts", "100000", "--log-level", "warning"});
      _exit(0);
    }
    close(fds[1]);
    std::string pending;
    FrameReport last;
    auto readSome = [&](int timeoutMs) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) return false;
      char buf[4096];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) return false;
      pending.append(buf, static_cast<size_t>(n));
      for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
        FrameReport r;
        if (ParseReport(pending.substr(0, nl), r)) last = r;
      }
      return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(killAfterSeconds);
    while (std::chrono::steady_clock::now() < deadline) readSome(1);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended by itself before the kill";
    while (readSome(0)) {
    }
    close(fds[0]);
    return last;
  }
};

TEST_F(KillRun, KilledRunsLeaveAFolderTheNextRunOpensWithEveryCompletedFrame) {
  const int kills = EnvInt("SK_CRASH_KILLS", 3);
  const unsigned seed = static_cast<unsigned>(EnvInt("SK_CRASH_SEED", static_cast<int>(std::random_device{}() >> 1)));
  std::printf("kill run: %d kills, seed %u (SK_CRASH_SEED replays)\n", kills, seed);
  std::mt19937 rng(seed);
  // Early kills land in start-up and the first attempt, late ones after a few won levels.
  std::uniform_real_distribution<double> moment(0.0, 2.5);
  const std::string prefs = DataDir() + "/prefs.sqlite3";
  int killsAfterAWin = 0;
  for (int k = 0; k < kills; ++k) {
    const double after = moment(rng);
    const FileState before = ReadFile(prefs);
    const FrameReport last = PlayAndKill(after);
    const FileState file = ReadFile(prefs);
    SCOPED_TRACE(fmt::format("kill {} after {:.3f} s, last completed frame {} (level {}, {} keys), file: {} rows, "
                             "level {}",
                             k + 1, after, last.frame, last.level, last.keys, file.rows, file.level));
    std::printf("kill %d after %.3f s: last completed frame %ld, level %d, keys %ld; file rows %ld, level %d\n",
                k + 1, after, last.frame, last.level, last.keys, file.rows, file.level);
    if (last.level >= 0) {
      ASSERT_TRUE(file.opened) << "no readable preference file after a frame of the game ended";
      // Either the last completed frame's state, or that of the frame after it (written back, not reported).
      // A file without a Level row holds level 0, as the game reads it (a kill before the first win).
      const int fileLevel = std::max(file.level, 0);
      EXPECT_GE(fileLevel, last.level);
      EXPECT_LE(fileLevel, last.level + 1);
      EXPECT_GE(file.rows, last.keys);
      if (last.level > std::max(before.level, 0)) ++killsAfterAWin;
    } else if (before.opened) {
      EXPECT_TRUE(file.opened);
      EXPECT_GE(file.level, before.level);
    }

    // The next run opens the folder as it is, says nothing about it, and plays on from the stored level.
    const std::string logBefore = [&] {
      std::ifstream in(DataDir() + "/sunkiss.log");
      return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    RunOutcome next = Run({"--autoplay", "--attempts", "1", "--log-level", "warning"});
    ASSERT_EQ(next.status, 0) << next.err;
    const int stored = std::max(file.level, 0);
    EXPECT_NE(next.out.find(fmt::format("attempt 1: level {},", stored + 1)), std::string::npos)
        << next.out << " (stored level " << stored << ")";
    std::ifstream in(DataDir() + "/sunkiss.log");
    const std::string logAfter(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(logAfter.substr(std::min(logBefore.size(), logAfter.size())), "") << "the next run logged";
    for (const auto& entry : std::filesystem::directory_iterator(DataDir()))
      EXPECT_EQ(entry.path().filename().string().find("prefs.sqlite3.bad-"), std::string::npos)
          << "a file was moved aside: " << entry.path();
  }
  std::printf("kill run: %d of %d kills came after a won level\n", killsAfterAWin, kills);
}

}  // namespace
}  // namespace sk::test
