// Whole runs that could lose what a player or a tester keeps: a second run on the same data folder, a trace
// aimed at the run's own files, and progress that cannot be saved. Nothing kept is overwritten, and a run
// that could not save says so and ends with a status of its own.
#include "engine/platform/folder_lock.h"
#include "tests/soak/own_folder_run.h"

namespace sk::test {
namespace {

namespace fs = std::filesystem;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr int kUnsavedStatus = 3;

TEST_F(OwnFolderRun, ASecondRunOnAFolderInUseIsRefused) {
  fs::create_directories(DataDir());
  FolderLock other;  // as another run of the game holds it
  std::string why;
  ASSERT_EQ(other.Acquire(DataDir() + "/sunkiss.lock", why), FolderLock::Result::Held) << why;
  RunOutcome r = Run({"--autoplay", "--attempts", "1"});
  EXPECT_EQ(r.status, 2) << r.err;
  ASSERT_EQ(Lines(r.err).size(), 1u) << r.err;
  EXPECT_NE(r.err.find("'" + DataDir() + "'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("in use"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(DataDir() + "/prefs.sqlite3"));
  EXPECT_FALSE(fs::exists(DataDir() + "/analytics.jsonl"));

  other.Release();
  RunOutcome next = Run({"--autoplay", "--attempts", "1", "--log-level", "warning"});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_NE(next.out.find("attempt 1: level 1,"), std::string::npos) << next.out;
}

// --trace naming a file the run reads or keeps: refused before anything is touched, the file as it was.
struct OwnFile {
  const char* name;
  const char* file;  // under the test folder; "data/..." lies in the data folder
  const char* option;  // the option that makes the file the run's own, if any
};
void PrintTo(const OwnFile& c, std::ostream* os) { *os << c.name; }

class TraceOnOwnFile : public OwnFolderRun, public ::testing::WithParamInterface<OwnFile> {};

TEST_P(TraceOnOwnFile, IsRefusedAndTheFileKept) {
  const OwnFile& c = GetParam();
  // A first run leaves a save, an analytics log and a log file.
  ASSERT_EQ(Run({"--autoplay", "--attempts", "1", "--log-level", "warning"}).status, 0);
  Script("0 key Up\n", "moves.txt");
  fs::create_directories(Path("levels"));
  std::ofstream(Path("levels/beach.json")) << R"({"objects": [{"prefab": "Finish", "position": [0, 0, 40]}]})";
  const std::string target = Path(c.file);
  ASSERT_TRUE(fs::is_regular_file(target)) << target;
  const std::string before = Contents(target);
  std::vector<std::string> args = {"--autoplay", "--attempts", "1", "--trace", target};
  if (std::string(c.option) == "--script") args.insert(args.end(), {"--script", Path("moves.txt")});
  if (std::string(c.option) == "--levels") args.insert(args.end(), {"--levels", Path("levels/beach.json")});
  if (std::string(c.option) == "--levels-folder") args.insert(args.end(), {"--levels", Path("levels")});
  RunOutcome r = Run(args);
  EXPECT_EQ(r.status, 2) << r.err;
  ASSERT_EQ(Lines(r.err).size(), 1u) << r.err;
  EXPECT_NE(r.err.find("--trace"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(target), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Contents(target), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TraceOnOwnFile,
    ::testing::Values(OwnFile{"TheSave", "data/prefs.sqlite3", ""}, OwnFile{"TheAnalyticsLog", "data/analytics.jsonl", ""},
                      OwnFile{"TheLog", "data/sunkiss.log", ""}, OwnFile{"TheScript", "moves.txt", "--script"},
                      OwnFile{"TheLevelFile", "levels/beach.json", "--levels"},
                      OwnFile{"ALevelOfTheFolder", "levels/beach.json", "--levels-folder"},
                      OwnFile{"TheSaveByAnotherName", "data/../data/./prefs.sqlite3", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A run refused for any reason leaves an existing trace file as it was.
TEST_F(OwnFolderRun, ARefusedRunLeavesTheTraceFileAlone) {
  std::ofstream(Path("run.jsonl")) << "{\"frame\":1}\n";
  std::ofstream(Path("taken")) << "a file where the data folder should be";
  std::ostringstream out, err;
  const int status =
      RunGame({"--headless", "--data-dir", Path("taken"), "--trace", Path("run.jsonl"), "--seconds", "1"}, out, err);
  EXPECT_EQ(status, 2) << err.str();
  EXPECT_EQ(Contents(Path("run.jsonl")), "{\"frame\":1}\n");
}

// Progress that cannot be written to the save: said on the terminal when it happens, and the run ends with
// its own status, although it played as asked.
class UnsavedProgress : public OwnFolderRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnsavedProgress, IsSaidOnTheTerminalAndEndsWithItsOwnStatus) {
  fs::create_directories(DataDir() + "/" + GetParam() + "/keep");
  RunOutcome r = Run({"--autoplay", "--attempts", "1", "--log-level", "off"});
  EXPECT_EQ(r.status, kUnsavedStatus) << r.err;
  EXPECT_NE(r.out.find("attempt 1: level 1, Win"), std::string::npos) << r.out;
  const auto lines = Lines(r.err);
  ASSERT_EQ(lines.size(), 1u) << r.err;
  EXPECT_EQ(lines[0].rfind("sunkiss: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(DataDir() + "/prefs.sqlite3"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("not saved"), std::string::npos) << lines[0];
  EXPECT_TRUE(fs::is_directory(DataDir() + "/" + GetParam() + "/keep"));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnsavedProgress, ::testing::Values("prefs.sqlite3", "prefs.sqlite3-wal"),
                         [](const auto& info) { return std::string(info.param).find("wal") != std::string::npos ? "Wal" : "Save"; });

TEST_F(OwnFolderRun, ARunThatSavesNothingNewEndsWell) {
  // A run that wins nothing has no progress to lose, whatever stands in the save's place.
  fs::create_directories(DataDir() + "/prefs.sqlite3");
  RunOutcome r = Run({"--seconds", "0.5", "--log-level", "off"});
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace sk::test
