// Whole runs facing a bad file or folder around them: each says what is wrong in one line naming the file,
// and loses nothing (a damaged file is kept aside, not deleted; a run that cannot start writes nothing).
// Bad command lines, scripts and level files are in tests/e2e/errors_test.cpp and
// tests/game/levels/level_file_test.cpp.
#include "app_core/settings/app_core_settings.h"
#include "engine/serial/assets.h"
#include "tests/soak/own_folder_run.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>


namespace sk::test {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The log lines of a level, from the run's own log file.
std::vector<std::string> LogLines(const fs::path& file, const char* level) {
  std::vector<std::string> found;
  for (const std::string& line : Lines(ReadText(file)))
    if (line.find(level) != std::string::npos) found.push_back(line);
  return found;
}

class BadInput : public OwnFolderRun {
 protected:
  void TearDown() override {
    if (!assets_.empty()) {
      Assets::SetRoot(root_);
      Assets::Clear();
      AppCoreSettings::SetInstance(nullptr);
      AppCoreSettings::Instance().networkManagerEnabled = false;  // as the fixture left it
    }
    OwnFolderRun::TearDown();
  }
  // A copy of the shipped assets folder to break; the run then reads from it.
  fs::path CopyOfAssets() {
    root_ = Assets::Root();
    assets_ = dir_ / "assets";
    fs::copy(SK_SOURCE_ASSETS_DIR, assets_, fs::copy_options::recursive);
    return assets_;
  }
  void UseAssets(const fs::path& root) {
    if (root_.empty()) root_ = Assets::Root();
    if (assets_.empty()) assets_ = root;
    Assets::SetRoot(root.string());
    Assets::Clear();
    AppCoreSettings::SetInstance(nullptr);
  }
  // The run in a child process as the unprivileged user 'nobody' (as setpriv would make it: its user, its
  // group, no supplementary groups), for a test running as root, for whom permissions do not hold. The
  // child must be able to reach everything it reads: UseAssets(CopyOfAssets()) first puts the assets in the
  // test's own folder, which anyone may read, whatever folder the tests were built in.
  RunOutcome RunAsNobody(const std::vector<std::string>& args) {
    const passwd* nobody = getpwnam("nobody");
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    int fds[2];
    RunOutcome r;
    if (pipe(fds) != 0) {
      ADD_FAILURE() << "pipe failed";
      return r;
    }
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(97);
      if (setuid(0) == 0) _exit(98);  // the privilege must be gone for good
      const RunOutcome child = Run(args);
      const std::string report = std::to_string(child.status) + "\n" + child.err;
      if (write(fds[1], report.data(), report.size()) != static_cast<ssize_t>(report.size())) _exit(96);
      _exit(0);
    }
    close(fds[1]);
    std::string report;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child as uid " << uid << " did not report (exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1)
        << ")";
    const size_t nl = report.find('\n');
    if (nl == std::string::npos) return r;
    r.status = std::stoi(report.substr(0, nl));
    r.err = report.substr(nl + 1);
    return r;
  }

  std::string root_;
  fs::path assets_;
};

TEST_F(BadInput, ADamagedPreferenceFileIsKeptAsideAndTheRunSavesAfresh) {
  fs::create_directories(DataDir());
  const std::string garbage(4096, '\x5a');
  std::ofstream(DataDir() + "/prefs.sqlite3", std::ios::binary) << "not a database\n" << garbage;
  RunOutcome r = Run({"--autoplay", "--attempts", "1", "--log-level", "warning"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("attempt 1: level 1, Win"), std::string::npos) << r.out;
  const auto lines = LogLines(DataDir() + "/sunkiss.log", "]");
  ASSERT_EQ(lines.size(), 1u) << r.err;
  EXPECT_NE(lines[0].find("prefs.sqlite3"), std::string::npos) << lines[0];
  // Nothing lost: the damaged bytes are kept whole beside the fresh file, which holds the win.
  int aside = 0;
  for (const auto& e : fs::directory_iterator(DataDir()))
    if (e.path().filename().string().rfind("prefs.sqlite3.bad-", 0) == 0) {
      ++aside;
      EXPECT_EQ(ReadText(e.path()), "not a database\n" + garbage);
    }
  EXPECT_EQ(aside, 1);
  RunOutcome next = Run({"--autoplay", "--attempts", "1", "--log-level", "warning"});
  EXPECT_NE(next.out.find("attempt 1: level 2,"), std::string::npos) << next.out;
}

TEST_F(BadInput, APreferenceFileThatCannotBeOpenedIsOneLineAndTheRunPlaysOn) {
  // A folder where the file should be: no one can open it, root included.
  fs::create_directories(DataDir() + "/prefs.sqlite3/keep");
  RunOutcome r = Run({"--autoplay", "--attempts", "1", "--log-level", "warning"});
  // It played as asked, but the win could not be saved: the status of its own says so.
  ASSERT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("sunkiss: progress not saved"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("attempt 1: level 1, Win"), std::string::npos) << r.out;
  // The first line says it all; the store's later lines (the first failed write-back, the close) name the
  // same file.
  const auto lines = LogLines(DataDir() + "/sunkiss.log", "]");
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("will not be saved in this run"), std::string::npos) << lines[0];
  for (const std::string& line : lines) EXPECT_NE(line.find("prefs.sqlite3"), std::string::npos) << line;
  EXPECT_LE(lines.size(), 3u) << ReadText(DataDir() + "/sunkiss.log");
  EXPECT_TRUE(fs::is_directory(DataDir() + "/prefs.sqlite3/keep"));
}

// The run in a child process as the unprivileged user 'nobody', for a test running as root (permissions do
// not hold for root). The child reads a copy of the assets in the test's own folder, which anyone may read,
// whatever folder the tests were built in.
TEST_F(BadInput, AnUnreadableDataFolderIsOneLine) {
  fs::create_directories(DataDir());
  { std::ofstream(DataDir() + "/kept.txt") << "kept"; }
  const std::vector<std::string> args = {"--autoplay", "--attempts", "1", "--log-level", "warning"};
  const bool root = geteuid() == 0;
  if (root) UseAssets(CopyOfAssets());
  chmod(DataDir().c_str(), 0);
  RunOutcome r = root ? RunAsNobody(args) : Run(args);
  chmod(DataDir().c_str(), 0755);
  EXPECT_EQ(r.status, 2) << r.err;
  ASSERT_EQ(Lines(r.err).size(), 1u) << r.err;
  EXPECT_NE(r.err.find(DataDir()), std::string::npos) << r.err;
  EXPECT_EQ(ReadText(DataDir() + "/kept.txt"), "kept");
}

TEST_F(BadInput, AMissingAssetsFolderIsOneLineAndTouchesNoData) {
  UseAssets(dir_ / "no_assets_here");
  RunOutcome r = Run({"--autoplay", "--attempts", "1"});
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(Lines(r.err).size(), 1u) << r.err;
  EXPECT_NE(r.err.find("no_assets_here"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(DataDir()));
}

TEST_F(BadInput, AMissingSettingsFileIsOneLineAndTouchesNoData) {
  const fs::path assets = CopyOfAssets();
  fs::remove(assets / "Resources" / "AppCoreSettings.json");
  UseAssets(assets);
  RunOutcome r = Run({"--autoplay", "--attempts", "1"});
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(Lines(r.err).size(), 1u) << r.err;
  EXPECT_NE(r.err.find("AppCoreSettings.json"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(DataDir()));
}

// The settings asset, broken: one line on the terminal names the file and the field, and the run ends before
// it touches the data folder (the framework's defaults would not reach the game scene).
struct SettingsFault {
  const char* name;
  const char* content;
  const char* mentions;
};

class BadSettings : public BadInput, public ::testing::WithParamInterface<SettingsFault> {};

TEST_P(BadSettings, OneLineNamesTheFileAndTheFieldAndTouchesNoData) {
  const fs::path assets = CopyOfAssets();
  std::ofstream(assets / "Resources" / "AppCoreSettings.json") << GetParam().content;
  UseAssets(assets);
  RunOutcome r = Run({"--autoplay", "--attempts", "1", "--log-level", "warning"});
  EXPECT_EQ(r.status, 1) << r.err;
  ASSERT_EQ(Lines(r.err).size(), 1u) << r.err;
  EXPECT_NE(r.err.find("AppCoreSettings.json"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(GetParam().mentions), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(DataDir()));
}

INSTANTIATE_TEST_SUITE_P(Cases, BadSettings,
                         ::testing::Values(SettingsFault{"NotJson", "{ \"firstSceneToLoad\": ", "AppCoreSettings"},
                                           SettingsFault{"WrongField", R"({"networkManagerEnabled": "yes"})",
                                                         "networkManagerEnabled"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sk::test
