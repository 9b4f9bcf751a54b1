// The analytics client writes one JSON line per event to analytics.jsonl, exactly in the documented form,
// refuses events before it is initialised, and never lets an odd id break the one-line-per-event rule.
#include "engine/services/analytics_client.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/data_dir.h"
#include "tests/engine/prefs/temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace sk {
namespace {

using test::ReadFile;
using test::TempFolder;

// Each test builds an EventLog on a temporary path, hands it to an AnalyticsClient, calls
// Initialize and only then sends events, because the client refuses them until that call has
// succeeded. The file is then read back with Lines and compared as exact text or parsed as JSON.
// Where the time matters, a fixed clock set on the log makes it predictable; one test leaves the
// clock alone to see the engine's own time. The stderr switch, the time scale and the data folder
// are shared by the whole process, so the tests put them back after use.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(path));
  // getline drops the newline and also returns a last line that has none, so these comparisons
  // cannot tell whether the final newline was written.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(AnalyticsClient, EachEventIsOneLineInTheDocumentedForm) {
  struct Case {
    const char* name;
    // Wrapping the call in a function lets one table cover both DesignEvent and ProgressionEvent.
    std::function<bool(AnalyticsClient&)> send;
    const char* line;
  };
  const Case cases[] = {
      {"design", [](AnalyticsClient& c) { return c.DesignEvent("game_start"); },
       R"({"time":12.5, "event":"design", "id":"game_start"})"},
      {"start", [](AnalyticsClient& c) { return c.ProgressionEvent(ProgressionStatus::Start, "level_1"); },
       R"({"time":12.5, "event":"progression", "status":"Start", "name":"level_1"})"},
      {"complete", [](AnalyticsClient& c) { return c.ProgressionEvent(ProgressionStatus::Complete, "level_10"); },
       R"({"time":12.5, "event":"progression", "status":"Complete", "name":"level_10"})"},
      {"fail", [](AnalyticsClient& c) { return c.ProgressionEvent(ProgressionStatus::Fail, "level_4"); },
       R"({"time":12.5, "event":"progression", "status":"Fail", "name":"level_4"})"},
  };
  TempFolder dir;
  const std::string path = dir.File("analytics.jsonl");
  EventLog log(path);
  log.SetClock([] { return 12.5; });
  AnalyticsClient client(log);
  ASSERT_TRUE(client.Initialize());
  // Grows by one line per case, so each comparison also proves that the earlier lines are still
  // there, unchanged and in order.
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.send(client));
    expected.push_back(c.line);
    // Flushed line by line: the file holds it before the next event.
    EXPECT_EQ(Lines(path), expected);
  }
}

TEST(AnalyticsClient, TimeIsTheEnginesRealTimeInMilliseconds) {
  TempFolder dir;
  const std::string path = dir.File("analytics.jsonl");
  Engine engine;
  Time::SetTimeScale(0.f);  // real time, not game time
  EventLog log(path);
  AnalyticsClient client(log);
  ASSERT_TRUE(client.Initialize());
  // 30 frames of 1/60 s add up to 0.5 s of real time, although the time scale of 0 keeps game time
  // still.
  for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60);
  client.DesignEvent("a");
  // Real time becomes 0.5 + 0.0123456 = 0.5123456, which is written as 0.512. The first event
  // shows that trailing zeros are not padded: 0.5, not 0.500.
  engine.Frame(0.0123456);
  client.DesignEvent("b");
  // The scale is static and would carry over into later tests.
  Time::SetTimeScale(1.f);
  EXPECT_EQ(Lines(path), (std::vector<std::string>{R"({"time":0.5, "event":"design", "id":"a"})",
                                                   R"({"time":0.512, "event":"design", "id":"b"})"}));
}

TEST(AnalyticsClient, EventsBeforeInitialisationAreRefusedAloud) {
  TempFolder dir;
  const std::string path = dir.File("analytics.jsonl");
  EventLog log(path);
  AnalyticsClient client(log);
  // Must exist before the refused sends. It still receives the lines while stderr output is off.
  LogCapture capture;
  Log::SetStderr(false);
  EXPECT_FALSE(client.DesignEvent("game_start"));
  EXPECT_FALSE(client.ProgressionEvent(ProgressionStatus::Start, "level_1"));
  Log::SetStderr(true);
  EXPECT_EQ(capture.Count(LogLevel::Error), 2u);
  EXPECT_TRUE(capture.Contains("'game_start' sent before the client was initialised", LogLevel::Error));
  EXPECT_TRUE(capture.Contains("Start 'level_1' sent before the client was initialised", LogLevel::Error));
  // Neither constructing the log nor a refused event creates the file; that is left to opening it.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(AnalyticsClient, TheDefaultLogIsInTheDataFolderAndAppendsAcrossRuns) {
  TempFolder dir;
  // Set before the logs are built, since an EventLog without a path takes its place from the data
  // folder.
  DataDir::Set((dir.Path() / "data").string());  // not there yet: opening makes it
  {
    EventLog log;
    log.SetClock([] { return 1.0; });
    AnalyticsClient client(log);
    ASSERT_TRUE(client.Initialize());
    EXPECT_EQ(log.Path(), (dir.Path() / "data" / "analytics.jsonl").string());
    client.DesignEvent("game_start");
  }
  {
    // The first log has gone out of scope by now, so this one opens an existing file as a second
    // run would. Its clock says 2.0 to tell the two runs apart.
    EventLog log;
    log.SetClock([] { return 2.0; });
    AnalyticsClient client(log);
    ASSERT_TRUE(client.Initialize());
    EXPECT_TRUE(client.Initialize());  // again: harmless
    client.ProgressionEvent(ProgressionStatus::Start, "level_1");
  }
  DataDir::Set({});
  EXPECT_EQ(Lines((dir.Path() / "data" / "analytics.jsonl").string()),
            (std::vector<std::string>{R"({"time":1.0, "event":"design", "id":"game_start"})",
                                      R"({"time":2.0, "event":"progression", "status":"Start", "name":"level_1"})"}));
}

TEST(AnalyticsClient, AnUnwritableLogNamesTheFileAndRecordsNothing) {
  TempFolder dir;
  // The parent folder is never created, so opening has to fail. Unlike the default data folder,
  // the parent of an explicit path is not made on demand.
  const std::string path = (dir.Path() / "missing" / "analytics.jsonl").string();
  EventLog log(path);
  AnalyticsClient client(log);
  LogCapture capture;
  Log::SetStderr(false);
  EXPECT_FALSE(client.Initialize());
  // A failed Initialize leaves the client uninitialised, so the event is refused as well.
  EXPECT_FALSE(client.DesignEvent("game_start"));
  Log::SetStderr(true);
  EXPECT_TRUE(capture.Contains("'" + path + "' cannot be opened", LogLevel::Error));
}

TEST(AnalyticsClient, OddIdsStayOneLineOfValidJson) {
  // The order matters: the check below picks out the invalid UTF-8 entry by its index, 3. The
  // empty id is accepted like the others.
  const std::string ids[] = {"say \"hi\"", "two\nlines", "tab\tand back\\slash", "bad \xff utf-8", ""};
  TempFolder dir;
  const std::string path = dir.File("analytics.jsonl");
  EventLog log(path);
  log.SetClock([] { return 3.25; });
  AnalyticsClient client(log);
  ASSERT_TRUE(client.Initialize());
  for (const std::string& id : ids) EXPECT_TRUE(client.DesignEvent(id)) << id;
  const std::vector<std::string> lines = Lines(path);
  // A raw newline from the second id would make six lines instead of five. Stopping here also
  // keeps ids[i] within bounds in the loop.
  ASSERT_EQ(lines.size(), std::size(ids));
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    nlohmann::json j = nlohmann::json::parse(lines[i]);
    EXPECT_EQ(j["time"], 3.25);
    EXPECT_EQ(j["event"], "design");
    // The byte 0xFF cannot occur in UTF-8. It comes back as U+FFFD, whose three bytes are EF BF
    // BD, while the text around it is kept.
    if (i == 3) EXPECT_EQ(j["id"], "bad \xEF\xBF\xBD utf-8");  // replaced, not thrown
    else EXPECT_EQ(j["id"], ids[i]);
  }
}

}  // namespace
}  // namespace sk
