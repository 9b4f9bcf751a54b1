// The data folder: the command line's choice, else $XDG_DATA_HOME/<app> (absolute values only), else
// ~/.local/share/<app>, the name given by the application; Ensure creates it, and refuses a path taken by a file.
#include "engine/platform/data_dir.h"

#include "engine/core/log.h"
#include "tests/engine/prefs/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace sk {
namespace {

// Sets environment variables for one test and puts the old values back.
class EnvOverride {
 public:
  void Set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  EnvOverride() : name_(DataDir::AppName()) { DataDir::SetAppName("sunkiss"); }
  ~EnvOverride() {
    DataDir::SetAppName(name_);
    for (auto& [k, v] : saved_) {
      if (v) setenv(k.c_str(), v->c_str(), 1);
      else unsetenv(k.c_str());
    }
    DataDir::Set({});
  }

 private:
  std::string name_;
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(DataDir, DefaultFollowsXdgDataHomeThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/xdg/data", "/home/sun", "/xdg/data/sunkiss"},
      {"", "/home/sun", "/home/sun/.local/share/sunkiss"},
      {"relative/data", "/home/sun", "/home/sun/.local/share/sunkiss"},  // relative XDG values are ignored
      {nullptr, "/home/sun", "/home/sun/.local/share/sunkiss"},
      {nullptr, nullptr, "sunkiss-data"},
  };
  EnvOverride env;
  for (const Case& c : cases) {
    env.Set("XDG_DATA_HOME", c.xdg);
    env.Set("HOME", c.home);
    EXPECT_EQ(DataDir::Default(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    EXPECT_EQ(DataDir::Get(), c.expected);
  }
}

TEST(DataDir, TheFolderIsNamedByTheApplicationAndOnlyWithAPlainName) {
  struct Case {
    std::string name;
    std::string expected;  // the folder under $XDG_DATA_HOME=/xdg afterwards
  };
  const Case cases[] = {
      {"beachgame", "/xdg/beachgame"},
      {"", "/xdg/sunkiss"},          // refused: the name before stays
      {"a/b", "/xdg/sunkiss"},       // refused: it would be a folder inside another
      {"..", "/xdg/sunkiss"},        // refused: it would be the data home's parent
      {"/abs", "/xdg/sunkiss"},      // refused: it would replace the data home
  };
  for (const Case& c : cases) {
    EnvOverride env;  // names the folder "sunkiss" and puts the name back after
    env.Set("XDG_DATA_HOME", "/xdg");
    LogCapture log;
    DataDir::SetAppName(c.name);
    EXPECT_EQ(DataDir::Get(), c.expected) << "name '" << c.name << "'";
    const bool refused = c.expected == "/xdg/sunkiss";
    EXPECT_EQ(log.Contains("not a plain folder name", LogLevel::Error), refused) << "name '" << c.name << "'";
  }
  EnvOverride env;
  env.Set("XDG_DATA_HOME", nullptr);
  env.Set("HOME", nullptr);
  DataDir::SetAppName("beachgame");
  EXPECT_EQ(DataDir::Get(), "beachgame-data") << "no home: beside the working folder, under the app's name";
}

TEST(DataDir, TheChosenFolderHoldsTheFilesAndEnsureCreatesIt) {
  EnvOverride env;
  test::TempFolder tmp;
  const std::string dir = tmp.File("a/b/data");
  DataDir::Set(dir);
  EXPECT_EQ(DataDir::Get(), dir);
  EXPECT_EQ(DataDir::File("prefs.sqlite3"), dir + "/prefs.sqlite3");
  EXPECT_FALSE(std::filesystem::exists(dir)) << "reading the folder must not create it";
  EXPECT_TRUE(DataDir::Ensure());
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  EXPECT_TRUE(DataDir::Ensure()) << "again, on an existing folder";

  test::WriteFile(tmp.File("taken"), "a file");
  DataDir::Set(tmp.File("taken"));
  LogCapture log;
  EXPECT_FALSE(DataDir::Ensure());
  EXPECT_TRUE(log.Contains(tmp.File("taken"), LogLevel::Error));
  DataDir::Set({});
  env.Set("XDG_DATA_HOME", "/xdg");
  EXPECT_EQ(DataDir::Get(), "/xdg/sunkiss") << "an empty choice returns to the default";
}

TEST(DataDir, PrepareMakesTheFolderOrSaysWhyNotWithoutALogLine) {
  EnvOverride env;
  test::TempFolder tmp;
  test::WriteFile(tmp.File("taken"), "a file");
  struct Case {
    std::string path;
    bool ok;
    std::string reason;
  };
  const Case cases[] = {
      {tmp.File("new/nested"), true, ""},
      {tmp.File("taken"), false, "cannot create the data folder '" + tmp.File("taken") + "'"},
      {tmp.File("taken/below"), false, "cannot create the data folder '" + tmp.File("taken/below") + "'"},
  };
  for (const Case& c : cases) {
    DataDir::Set(c.path);
    LogCapture log;
    std::string error;
    EXPECT_EQ(DataDir::Prepare(error), c.ok) << c.path;
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.path << ": " << error;
    if (c.ok) { EXPECT_TRUE(std::filesystem::is_directory(c.path)); }
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u) << "the caller reports: " << c.path;
  }
}

}  // namespace
}  // namespace sk
