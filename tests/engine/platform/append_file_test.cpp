// Appended lines are whole: a torn last line is closed before the next, a line that does not fit is taken
// back, and only a regular file is opened.
#include "engine/platform/append_file.h"

#include "tests/engine/prefs/file_size_limit.h"
#include "tests/engine/prefs/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace sk {
namespace {

TEST(AppendFile, ALineAfterATornOneStartsOnItsOwn) {
  test::TempFolder dir;
  const std::string path = dir.File("log");
  const struct {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"no file", "", "new\n"},
      {"whole lines", "a\nb\n", "a\nb\nnew\n"},
      {"torn", "a\nb", "a\nb\nnew\n"},
      {"a lone line break", "\n", "\nnew\n"},
  };
  // A fresh AppendFile opens the same path in every case, so the old file is removed first. An
  // empty `before` writes nothing, which leaves Open to create the file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path);
    if (!c.before.empty()) test::WriteFile(path, c.before);
    AppendFile f;
    std::string why;
    ASSERT_TRUE(f.Open(path, why)) << why;
    ASSERT_TRUE(f.Append("new\n", why)) << why;
    // The second append follows a line that already ends in a break, so no extra one may be added:
    // the torn case reads "a\nb\nnew\nmore\n".
    ASSERT_TRUE(f.Append("more\n", why)) << why;
    EXPECT_EQ(test::ReadFile(path), c.after + "more\n");
  }
}

TEST(AppendFile, ALineThatDoesNotFitIsTakenBack) {
  test::TempFolder dir;
  const std::string path = dir.File("log");
  AppendFile f;
  std::string why;
  ASSERT_TRUE(f.Open(path, why)) << why;
  ASSERT_TRUE(f.Append("first\n", why));
  {
    // "first\n" fills 6 bytes and the next line needs 12, which makes 18 against a limit of 10.
    // Any part that reached the file has to go again, and the inner scope lifts the limit before
    // the third line.
    test::FileSizeLimit full(10);
    EXPECT_FALSE(f.Append("second line\n", why));
    EXPECT_FALSE(why.empty());
  }
  EXPECT_EQ(test::ReadFile(path), "first\n");
  // The same open object must stay usable after the failure, with its next line directly behind
  // the first.
  ASSERT_TRUE(f.Append("third\n", why)) << why;
  EXPECT_EQ(test::ReadFile(path), "first\nthird\n");
}

TEST(AppendFile, OnlyARegularFileIsOpened) {
  test::TempFolder dir;
  // Nobody reads this FIFO, so a plain blocking open for writing would hang the test instead of
  // failing.
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
  std::filesystem::create_directory(dir.File("folder"));
  const struct {
    std::string path;
    std::string why;
  } cases[] = {
      {dir.File("fifo"), "is not a regular file (a FIFO)"},
      {dir.File("folder"), "is not a regular file (a folder)"},
      {"/dev/null", "is not a regular file (a character device)"},
      {dir.File("no/such/folder/log"), "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    AppendFile f;
    std::string why;
    EXPECT_FALSE(f.Open(c.path, why));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(why, c.why);
  }
}

}  // namespace
}  // namespace sk
