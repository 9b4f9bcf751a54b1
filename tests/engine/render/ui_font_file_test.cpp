// The interface font is found where Debian puts it, in other folders and below them, and its absence is
// one line naming the file, the folders looked in and the package to install.
#include "engine/render/ui_font_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace sk {
namespace {

namespace fs = std::filesystem;

// Each test works in a folder of its own under the system's temporary folder, emptied before the
// test and removed after it. Put fills it with files, and the tests hand FindUiFont paths below
// it.
class UiFontFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Test name and process id together keep runs apart: two tests of one binary differ in the
    // name, two binaries running at once in the id.
    dir_ = fs::temp_directory_path() / ("sunkiss_font_" +
                                        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                        "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Makes the parent folders first, so "a/DejaVuSans-Bold.ttf/x" turns the font's own name into a
  // folder. The content is no real font, so the hits below rest on finding the file, not on
  // parsing it.
  fs::path Put(const fs::path& relative) {
    fs::create_directories((dir_ / relative).parent_path());
    std::ofstream(dir_ / relative) << "font";
    return dir_ / relative;
  }
  fs::path dir_;
};

TEST_F(UiFontFileTest, FindsTheFileInAFolderOrBelowIt) {
  struct Case {
    const char* name;
    std::vector<fs::path> files;    // made under the temporary folder
    std::vector<fs::path> folders;  // searched, relative to it
    fs::path expected;              // relative; empty: not found
  };
  const std::vector<Case> cases = {
      {"directly in the first folder", {"a/DejaVuSans-Bold.ttf"}, {"a", "b"}, "a/DejaVuSans-Bold.ttf"},
      {"directly in a later folder", {"b/DejaVuSans-Bold.ttf"}, {"a", "b"}, "b/DejaVuSans-Bold.ttf"},
      {"a direct hit wins over a nested one in an earlier folder",
       {"a/deep/er/DejaVuSans-Bold.ttf", "b/DejaVuSans-Bold.ttf"}, {"a", "b"}, "b/DejaVuSans-Bold.ttf"},
      {"nested deeper", {"a/truetype/dejavu/DejaVuSans-Bold.ttf"}, {"a"}, "a/truetype/dejavu/DejaVuSans-Bold.ttf"},
      {"other faces of the family do not count", {"a/DejaVuSans.ttf", "a/DejaVuSansMono-Bold.ttf"}, {"a"}, ""},
      {"a folder of that name is not the file", {"a/DejaVuSans-Bold.ttf/x"}, {"a"}, ""},
      {"missing folders are passed over", {"c/DejaVuSans-Bold.ttf"}, {"nowhere", "c"}, "c/DejaVuSans-Bold.ttf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole table, so each case clears the folder itself. Otherwise
    // a/DejaVuSans-Bold.ttf from the first case would still be there and win in the second, which
    // expects the one in b.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const auto& f : c.files) Put(f);
    std::vector<fs::path> folders;
    // The folders are named here but not made: in the first case "b" does not exist on disk.
    for (const auto& f : c.folders) folders.push_back(dir_ / f);
    std::string error;
    auto found = FindUiFont(folders, error);
    if (c.expected.empty()) {
      EXPECT_FALSE(found.has_value());
      EXPECT_FALSE(error.empty());
    } else {
      // Stops the test here, as the next line reads the optional's value.
      ASSERT_TRUE(found.has_value()) << error;
      EXPECT_EQ(*found, dir_ / c.expected);
    }
  }
}

TEST_F(UiFontFileTest, AbsenceIsOneLineNamingTheFileTheFoldersAndThePackage) {
  std::string error;
  // Neither folder exists, and both must still be named in the message.
  EXPECT_FALSE(FindUiFont({dir_ / "x", dir_ / "y"}, error).has_value());
  EXPECT_EQ(error.find('\n'), std::string::npos);
  for (const std::string& part : {std::string("DejaVuSans-Bold.ttf"), (dir_ / "x").string(), (dir_ / "y").string(),
                                 std::string("fonts-dejavu-core")})
    EXPECT_NE(error.find(part), std::string::npos) << part << " in: " << error;
}

TEST_F(UiFontFileTest, TheInstalledFontIsFound) {
  // tools/install-deps installs fonts-dejavu-core.
  std::string error;
  // This overload takes no folders, so the result depends on what the machine has installed.
  auto found = FindUiFont(error);
  ASSERT_TRUE(found.has_value()) << error;
  EXPECT_EQ(found->filename(), "DejaVuSans-Bold.ttf");
}

}  // namespace
}  // namespace sk
