// A folder lock keeps out a second holder until the first lets go, in this process or another.
#include "engine/platform/folder_lock.h"

#include "tests/engine/prefs/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sk {
namespace {

TEST(FolderLock, ASecondHolderIsKeptOutUntilTheFirstLetsGo) {
  test::TempFolder dir;
  const std::string file = dir.File("lock");
  std::string why;
  // Both holders live in one process, so a lock owned by the process as a whole, as POSIX record
  // locks are, would let the second one in.
  FolderLock first, second;
  ASSERT_EQ(first.Acquire(file, why), FolderLock::Result::Held) << why;
  EXPECT_EQ(second.Acquire(file, why), FolderLock::Result::Busy);
  EXPECT_FALSE(second.IsHeld());
  // Another process is kept out too.
  const pid_t child = fork();
  // The child reports through its exit status, 0 for Busy. Leaving by _exit skips the destructors
  // of its copies of `first` and `dir` and keeps it out of the rest of the test.
  if (child == 0) {
    FolderLock other;
    std::string w;
    _exit(other.Acquire(file, w) == FolderLock::Result::Busy ? 0 : 1);
  }
  int status = -1;
  // The wait comes before Release, or the child could find the lock free. If waitpid fails, status
  // stays -1, which does not count as a normal exit.
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  first.Release();
  // A refused object can try again: `second` was Busy above.
  EXPECT_EQ(second.Acquire(file, why), FolderLock::Result::Held) << why;
}

TEST(FolderLock, SomethingThatIsNotAFileFails) {
  test::TempFolder dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
  const struct {
    std::string file;
    std::string why;
  } cases[] = {
      {dir.File("fifo"), "is not a regular file"},
      {dir.Path().string(), "Is a directory"},
      {dir.File("missing/lock"), "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    FolderLock lock;
    std::string why;
    EXPECT_EQ(lock.Acquire(c.file, why), FolderLock::Result::Failed);
    EXPECT_EQ(why, c.why);
  }
}

}  // namespace
}  // namespace sk
