// Whole runs given, or finding in their data folder, something that is not a plain file of sensible size: a
// FIFO nobody writes to, a device that never ends, a file far larger than any real one. Each is refused in
// one line naming it, at once, without reading it whole and without waiting on it.
#include "tests/soak/own_folder_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sk::test {
namespace {

namespace fs = std::filesystem;

enum class Thing { Fifo, Zero, Huge };

struct HostileInput {
  const char* name;
  const char* option;
  Thing thing;
  const char* mentions;
};
void PrintTo(const HostileInput& c, std::ostream* os) { *os << c.name; }

class HostileInputs : public OwnFolderRun, public ::testing::WithParamInterface<HostileInput> {
 protected:
  std::string Make(Thing thing) {
    switch (thing) {
      case Thing::Fifo: {
        const std::string p = Path("fifo.json");
        EXPECT_EQ(::mkfifo(p.c_str(), 0644), 0);
        return p;
      }
      case Thing::Zero: return "/dev/zero";
      case Thing::Huge: {
        // Sparse: the size is there without the disk space.
        const std::string p = Path("huge.json");
        std::ofstream(p) << "{";
        fs::resize_file(p, (size_t{64} << 20) + 1);
        return p;
      }
    }
    return {};
  }
};

TEST_P(HostileInputs, AreRefusedInOneLineWithStatus2) {
  const HostileInput& c = GetParam();
  const std::string path = Make(c.thing);
  RunOutcome r = Run({c.option, path, "--seconds", "1"});
  EXPECT_EQ(r.status, 2) << r.err;
  ASSERT_EQ(Lines(r.err).size(), 1u) << r.err;
  EXPECT_EQ(r.err.rfind("sunkiss: " + path + ":", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(DataDir()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileInputs,
    ::testing::Values(HostileInput{"FifoAsLevels", "--levels", Thing::Fifo, "not a regular file (a FIFO)"},
                      HostileInput{"FifoAsScript", "--script", Thing::Fifo, "not a regular file (a FIFO)"},
                      HostileInput{"DeviceAsLevels", "--levels", Thing::Zero, "not a regular file (a character device)"},
                      HostileInput{"DeviceAsScript", "--script", Thing::Zero, "not a regular file (a character device)"},
                      HostileInput{"HugeLevels", "--levels", Thing::Huge, "larger than 64 MiB"},
                      HostileInput{"HugeScript", "--script", Thing::Huge, "larger than 64 MiB"}),
    [](const auto& info) { return std::string(info.param.name); });

// A FIFO where the run appends its logs would block the first write for ever; it is refused before the run
// starts, like any data folder the run cannot write.
class HostileDataFiles : public OwnFolderRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(HostileDataFiles, AFifoInTheDataFolderIsRefusedInOneLine) {
  fs::create_directories(DataDir());
  const std::string fifo = DataDir() + "/" + GetParam();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  RunOutcome r = Run({"--autoplay", "--attempts", "1"});
  EXPECT_EQ(r.status, 2) << r.err;
  ASSERT_EQ(Lines(r.err).size(), 1u) << r.err;
  EXPECT_NE(r.err.find(fifo), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("not a regular file (a FIFO)"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(DataDir() + "/prefs.sqlite3"));
}

INSTANTIATE_TEST_SUITE_P(Files, HostileDataFiles, ::testing::Values("sunkiss.log", "analytics.jsonl"),
                         [](const auto& info) {
                           std::string n = info.param;
                           return n.substr(0, n.find('.'));
                         });

// Standard error on a full disk: the log lines cannot be written, and the run plays on regardless.
TEST_F(OwnFolderRun, AStandardErrorThatCannotBeWrittenDoesNotStopTheRun) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(full, STDERR_FILENO);
  ::close(full);
  Log::SetStderr(true);
  RunOutcome r;
  std::string thrown;
  try {
    r = Run({"--autoplay", "--attempts", "1", "--log-level", "info"});
  } catch (const std::exception& e) {
    thrown = e.what();
  }
  Log::SetStderr(false);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  EXPECT_EQ(thrown, "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("attempt 1: level 1,"), std::string::npos) << r.out;
  // The log file still has the lines the terminal could not take.
  std::ifstream log(DataDir() + "/sunkiss.log");
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(log), {}).find("[info]") != std::string::npos);
}

}  // namespace
}  // namespace sk::test
