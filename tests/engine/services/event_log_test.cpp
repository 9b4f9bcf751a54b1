// The event log keeps every line whole: a record that does not fit on the disk leaves no part of itself
// behind, and a file that an earlier run left ending mid-line gets its next record on a line of its own.
#include "engine/services/event_log.h"

#include "engine/core/log.h"
#include "tests/engine/prefs/file_size_limit.h"
#include "tests/engine/prefs/temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

namespace sk {
namespace {

TEST(EventLog, ARecordAfterATornLineStartsOnALineOfItsOwn) {
  test::TempFolder dir;
  const std::string path = dir.File("analytics.jsonl");
  const std::string torn = "{\"time\":1.0, \"event\":\"design\", \"id\":\"game_st";
  const struct {
    const char* name;
    std::string before;
    std::string kept;  // what stays in front of the new record
  } cases[] = {
      {"torn", torn, torn + "\n"},
      {"whole", "{\"time\":1.0}\n", "{\"time\":1.0}\n"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(path, c.before);
    EventLog log(path);
    log.SetClock([] { return 2.0; });
    ASSERT_TRUE(log.Open());
    ASSERT_TRUE(log.Append({{"event", "design"}, {"id", "next"}}));
    EXPECT_EQ(test::ReadFile(path), c.kept + "{\"time\":2.0, \"event\":\"design\", \"id\":\"next\"}\n");
  }
}

TEST(EventLog, ARecordThatDoesNotFitLeavesNothingBehind) {
  test::TempFolder dir;
  const std::string path = dir.File("analytics.jsonl");
  const std::string first = "{\"time\":1.0, \"event\":\"design\", \"id\":\"first\"}\n";
  test::WriteFile(path, first);
  EventLog log(path);
  log.SetClock([] { return 2.0; });
  ASSERT_TRUE(log.Open());
  LogCapture capture;
  {
    // Room for a few bytes more than the file holds: the next record would be cut in the middle.
    test::FileSizeLimit full(first.size() + 10);
    EXPECT_FALSE(log.Append({{"event", "design"}, {"id", "second"}}));
  }
  EXPECT_TRUE(capture.Contains(path, LogLevel::Error));
  EXPECT_EQ(test::ReadFile(path), first) << "no part of the record is left";
  // Room again: the next record is whole and on its own line.
  ASSERT_TRUE(log.Append({{"event", "design"}, {"id", "third"}}));
  EXPECT_EQ(test::ReadFile(path), first + "{\"time\":2.0, \"event\":\"design\", \"id\":\"third\"}\n");
}

}  // namespace
}  // namespace sk
