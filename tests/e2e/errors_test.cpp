// A run that cannot do what it was asked says so in one line and exits with status 2, before it writes
// anything to the data folder.
#include "tests/e2e/e2e_run.h"

namespace sk::test {
namespace {

struct BadRun {
  const char* name;
  std::vector<std::string> args;
  const char* mentions;  // a text the error line must hold
};

class EndToEndErrors : public EndToEnd, public ::testing::WithParamInterface<BadRun> {};

TEST_P(EndToEndErrors, OneLineAndStatus2) {
  const BadRun& c = GetParam();
  std::vector<std::string> args = c.args;
  for (std::string& a : args)
    if (a.rfind("@", 0) == 0) a = E2eFixture(a.substr(1));
  RunOutcome r = Run(args);
  EXPECT_EQ(r.status, 2) << r.err;
  ASSERT_EQ(Lines(r.err).size(), 1u) << r.err;
  EXPECT_EQ(r.err.rfind("sunkiss: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(std::filesystem::exists(DataDir() + "/prefs.sqlite3"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndToEndErrors,
    ::testing::Values(BadRun{"UnknownOption", {"--fly"}, "--fly"},
                      BadRun{"BadNumber", {"--attempts", "0"}, "--attempts"},
                      BadRun{"MissingValue", {"--seconds"}, "--seconds"},
                      BadRun{"ScriptMissing", {"--script", "/nonexistent/input.txt"}, "/nonexistent/input.txt"},
                      BadRun{"ScriptBadLine", {"--script", "@bad/script.txt"}, "script.txt:3"},
                      BadRun{"LevelsMissing", {"--levels", "/nonexistent/levels"}, "/nonexistent/levels"},
                      BadRun{"LevelWithoutFinish", {"--levels", "@bad/no_finish.json"}, "no_finish.json"},
                      BadRun{"TraceUnwritable", {"--trace", "/nonexistent/t.jsonl"}, "/nonexistent/t.jsonl"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EndToEnd, ADataFolderThatIsAFileIsRefused) {
  std::ofstream(Path("taken")) << "not a folder";
  LogCapture log;  // the one line is the run's own; no log line repeats it on the terminal
  std::ostringstream out, err;
  const int status = RunGame({"--headless", "--data-dir", Path("taken"), "--seconds", "1"}, out, err);
  EXPECT_EQ(status, 2);
  ASSERT_EQ(Lines(err.str()).size(), 1u) << err.str();
  EXPECT_NE(err.str().find(Path("taken")), std::string::npos) << err.str();
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(EndToEnd, HelpAndVersionEndWell) {
  for (const char* option : {"--help", "--version"}) {
    std::ostringstream out, err;
    EXPECT_EQ(RunGame({option}, out, err), 0) << option;
    EXPECT_FALSE(out.str().empty()) << option;
    EXPECT_EQ(err.str(), "") << option;
  }
}

}  // namespace
}  // namespace sk::test
