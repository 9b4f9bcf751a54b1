// The trace of a whole run: every record kind with exactly its members, in clock order, with samples at the
// asked interval; and a run stopped by time rather than attempts.
#include "tests/e2e/e2e_run.h"

#include <map>
#include <set>

namespace sk::test {
namespace {

TEST_F(EndToEnd, TheTraceHoldsEveryRecordWithItsMembers) {
  // Win the course of every beach object, tap the result screen, and stop a second into the next attempt.
  RunOutcome r = Run({"--levels", E2eFixture("all_records.json"), "--script",
                      Script("1 tap 270 480\n25 tap 270 480\n"), "--seconds", "26", "--trace", Path("t.jsonl"),
                      "--trace-every", "30"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("attempt 1: level 1, Win"), std::string::npos) << r.out;
  const std::map<std::string, std::vector<std::string>> members = {
      {"state", {"state", "level"}},
      {"level", {"level"}},
      {"equip", {"point", "result"}},
      {"impact", {"points", "result"}},
      {"shade", {"inShadow"}},
      {"tan_change", {"amount", "duration"}},
      {"sample", {"state", "tan", "progress", "x", "z", "equipped"}},
  };
  std::set<std::string> seen;
  uint64_t lastFrame = 0;
  for (const auto& rec : JsonLines(Path("t.jsonl"))) {
    std::vector<std::string> keys;
    for (auto it = rec.begin(); it != rec.end(); ++it) keys.push_back(it.key());
    const std::string event = rec["event"];
    ASSERT_TRUE(members.count(event)) << rec.dump();
    std::vector<std::string> want = {"event", "frame", "real", "time"};
    for (const auto& m : members.at(event)) want.push_back(m);
    std::sort(want.begin(), want.end());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, want) << rec.dump();
    const uint64_t frame = rec["frame"];
    EXPECT_GE(frame, lastFrame) << rec.dump();
    lastFrame = frame;
    // Nothing here changes the time scale, so the scaled and real clocks agree with the frame count.
    EXPECT_NEAR(rec["time"].get<double>(), frame / 60.0, 1e-4) << rec.dump();
    EXPECT_NEAR(rec["real"].get<double>(), frame / 60.0, 1e-4) << rec.dump();
    if (event == "sample") { EXPECT_EQ(frame % 30, 0u) << rec.dump(); }
    seen.insert(event);
  }
  for (const auto& [event, unused] : members) EXPECT_TRUE(seen.count(event)) << "no '" << event << "' record";
  EXPECT_EQ(lastFrame, 26u * 60u);
}

TEST_F(EndToEnd, SecondsStopTheRunWithoutAResult) {
  RunOutcome r = Run({"--levels", E2eFixture("burn.json"), "--seconds", "2", "--trace", Path("t.jsonl"),
                      "--trace-every", "60"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  auto samples = Events(JsonLines(Path("t.jsonl")), "sample");
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples.back()["frame"], 120);
  EXPECT_EQ(samples.back()["state"], "WaitingForInput");
}

}  // namespace
}  // namespace sk::test
