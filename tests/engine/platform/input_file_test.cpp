// Input files: a regular file is read whole; anything else is refused at once, with no wait and no read.
#include "engine/platform/input_file.h"

#include "tests/engine/prefs/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace sk {
namespace {

// Builds one path of each kind in a temporary folder, reads them all through the same call and
// compares status, content and the start of the problem text. The limit is inclusive, as the
// ten-byte file shows: it is read at 10 and refused at 9. Links are followed to their target, and
// an empty file counts as a successful read.
TEST(InputFile, OnlyRegularFilesWithinTheLimitAreRead) {
  test::TempFolder dir;
  test::WriteFile(dir.File("level.json"), "{\"a\": 1}");
  test::WriteFile(dir.File("empty.json"), "");
  test::WriteFile(dir.File("ten.txt"), std::string(10, 'x'));
  // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test
  // instead of failing it.
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
  std::filesystem::create_directory(dir.File("folder"));
  std::filesystem::create_symlink(dir.File("level.json"), dir.File("link.json"));
  const struct {
    std::string path;
    size_t limit;
    InputFileStatus status;
    std::string content;
    std::string problem;  // start of the description
  } cases[] = {
      {dir.File("level.json"), kMaxInputFileBytes, InputFileStatus::Ok, "{\"a\": 1}", "read"},
      {dir.File("link.json"), kMaxInputFileBytes, InputFileStatus::Ok, "{\"a\": 1}", "read"},
      {dir.File("empty.json"), kMaxInputFileBytes, InputFileStatus::Ok, "", "read"},
      {dir.File("ten.txt"), 10, InputFileStatus::Ok, std::string(10, 'x'), "read"},
      {dir.File("ten.txt"), 9, InputFileStatus::TooLarge, "", "is larger than 9 bytes"},
      {dir.File("fifo"), kMaxInputFileBytes, InputFileStatus::NotRegular, "", "is not a regular file (a FIFO)"},
      {"/dev/zero", kMaxInputFileBytes, InputFileStatus::NotRegular, "", "is not a regular file (a character device)"},
      {dir.File("folder"), kMaxInputFileBytes, InputFileStatus::Folder, "", "is a folder"},
      {dir.File("missing.json"), kMaxInputFileBytes, InputFileStatus::CannotOpen, "",
       "cannot be opened: No such file or directory"},
      {dir.File(std::string(300, 'n')), kMaxInputFileBytes, InputFileStatus::CannotOpen, "", "cannot be opened: File name too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " limit " + std::to_string(c.limit));
    // Starts non-empty so that a refused or empty read has to clear the caller's string; text left
    // from before would fail the content check.
    std::string out = "left over";
    const InputFileRead r = ReadInputFile(c.path, out, c.limit);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(out, c.content);
    EXPECT_EQ(DescribeInputFileProblem(r, c.limit).rfind(c.problem, 0), 0u) << DescribeInputFileProblem(r, c.limit);
  }
}

TEST(InputFile, SizesReadAsPeopleSayThem) {
  // A larger unit appears where the count is a whole number of it: 512 * 1024 gives 512 KiB, while
  // 1000 stays in bytes.
  EXPECT_EQ(ByteSizeText(kMaxInputFileBytes), "64 MiB");
  EXPECT_EQ(ByteSizeText(512 * 1024), "512 KiB");
  EXPECT_EQ(ByteSizeText(1000), "1000 bytes");
  EXPECT_EQ(ByteSizeText(1), "1 byte");
}

}  // namespace
}  // namespace sk
