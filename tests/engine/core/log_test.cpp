// A log line that cannot be written (standard error on a full disk) is dropped; it never stops the caller.
#include "engine/core/log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace sk {
namespace {

TEST(Log, AStandardErrorThatCannotBeWrittenDropsTheLine) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(full, STDERR_FILENO);
  ::close(full);
  const LogLevel level = Log::Level();
  Log::SetLevel(LogLevel::Info);
  Log::SetStderr(true);
  LogCapture capture;
  bool threw = false;
  try {
    for (LogLevel l : {LogLevel::Info, LogLevel::Warning, LogLevel::Error}) Log::Write(l, "a line nobody can read");
  } catch (...) {
    threw = true;
  }
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  Log::SetLevel(level);
  EXPECT_FALSE(threw);
  EXPECT_EQ(capture.Lines().size(), 3u) << "captures still see every line";
}

}  // namespace
}  // namespace sk
