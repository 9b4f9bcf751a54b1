// The trace file keeps every record it was given even when the process never closes it, writes the clock
// members first, and turns values JSON cannot hold into null rather than into a broken line.
#include "app/trace_file.h"
#include "engine/core/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <unistd.h>

#include <unistd.h>

namespace sk {
namespace {

TEST(TraceFile, EachRecordIsOnDiskAsSoonAsItIsWritten) {
  Engine engine;
  // The process id in the name keeps test processes that run at the same time from sharing a file.
  const auto path = std::filesystem::temp_directory_path() / ("sunkiss_trace_flush_" + std::to_string(::getpid()) + ".jsonl");
  TraceFile trace;
  std::string error;
  ASSERT_TRUE(trace.Open(path.string(), error)) << error;
  trace.Begin();
  trace.Write("state", {{"state", "Gameplay"}, {"level", 1}});
  trace.Write("shade", {{"inShadow", true}});
  // Read while the writer is still open, as after a kill.
  std::ifstream in(path);
  std::string first, second;
  // Asserted because parsing the empty string left by a failed read would throw instead of
  // reporting a missing record.
  ASSERT_TRUE(std::getline(in, first));
  ASSERT_TRUE(std::getline(in, second));
  EXPECT_EQ(nlohmann::json::parse(first)["state"], "Gameplay");
  EXPECT_EQ(nlohmann::json::parse(second)["inShadow"], true);
  std::filesystem::remove(path);
}

// Open must leave old content alone and Begin is the step that empties the file, so a run that
// stops between the two loses nothing.
TEST(TraceFile, OpeningKeepsWhatTheFileHeldUntilTheRunBegins) {
  Engine engine;
  const auto path = std::filesystem::temp_directory_path() / ("sunkiss_trace_begin_" + std::to_string(::getpid()) + ".jsonl");
  std::ofstream(path) << "{\"frame\":1}\n";
  TraceFile trace;
  std::string error;
  ASSERT_TRUE(trace.Open(path.string(), error)) << error;
  std::ifstream kept(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{\"frame\":1}\n");
  trace.Begin();
  trace.Write("shade", {{"inShadow", true}});
  std::ifstream in(path);
  std::string first, second;
  ASSERT_TRUE(std::getline(in, first));
  EXPECT_EQ(nlohmann::json::parse(first)["event"], "shade");
  // A second line here would mean the new record was added beside the old one instead of replacing
  // it.
  EXPECT_FALSE(std::getline(in, second));
  std::filesystem::remove(path);
}

TEST(TraceFile, LinesOpenWithTheClockAndRoundTheirNumbers) {
  struct Case {
    double value;
    const char* written;
  };
  // Rounding is to four decimals, so 1/60 = 0.01666... is written 0.0167. The float 0.04 widens to
  // a double of about 0.039999999 and must still come out as 0.04, and -0.00001 rounds to zero
  // without keeping its minus sign.
  const Case cases[] = {{1.0 / 60.0, "0.0167"}, {0.04f, "0.04"}, {-0.00001, "0.0"},
                        {std::numeric_limits<double>::infinity(), "null"}, {std::nan(""), "null"}};
  for (const Case& c : cases) {
    const std::string line = TraceFile::FormatLine(3, 0.05, 0.05, "sample", {{"tan", Rounded(c.value)}});
    // The exact text fixes the member order, the spacing and the closing newline, which the JSON
    // check below would not notice.
    EXPECT_EQ(line, std::string("{\"frame\":3, \"time\":0.05, \"real\":0.05, \"event\":\"sample\", \"tan\":") +
                        c.written + "}\n")
        << c.value;
    EXPECT_TRUE(nlohmann::json::accept(line)) << line;
  }
}

TEST(TraceFile, AnUnwritablePathIsNamedInTheError) {
  TraceFile trace;
  std::string error;
  EXPECT_FALSE(trace.Open("/nonexistent-folder/trace.jsonl", error));
  EXPECT_NE(error.find("/nonexistent-folder/trace.jsonl"), std::string::npos) << error;
  // A failed Open leaves the object closed, and Write must then do nothing, so callers need not
  // guard each record.
  EXPECT_FALSE(trace.IsOpen());
  trace.Write("state", {{"state", "Win"}});  // harmless while closed
}

}  // namespace
}  // namespace sk
