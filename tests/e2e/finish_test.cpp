// The finish over whole attempts: enough worn pieces win once the ceremony is over, 4.9 s after the finish
// line; a crab that knocks one off on the way turns the same course into a loss.
#include "tests/e2e/e2e_run.h"

namespace sk::test {
namespace {

struct FinishCase {
  const char* level;
  const char* result;
  int pieces;
};

class EndToEndFinish : public EndToEnd, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(EndToEndFinish, TheCeremonyDecidesByTheWornPieces) {
  const FinishCase& c = GetParam();
  RunOutcome r = Run({"--levels", E2eFixture(c.level), "--script", Script("1 tap 270 480\n"), "--attempts", "1",
                      "--trace", Path("t.jsonl")});
  ASSERT_EQ(r.status, 0) << r.err;
  auto trace = JsonLines(Path("t.jsonl"));
  EXPECT_EQ(Events(trace, "equip").size(), 3u);
  const double finish = StateTime(trace, "Finish"), result = StateTime(trace, c.result);
  ASSERT_GE(finish, 0);
  ASSERT_GE(result, 0) << r.out;
  EXPECT_NEAR(result - finish, 4.9, 3 * kFrame);
  ASSERT_EQ(Lines(r.out).size(), 1u) << r.out;
  EXPECT_NE(r.out.find(std::string("level 1, ") + c.result + ","), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("pieces " + std::to_string(c.pieces)), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Courses, EndToEndFinish,
                         ::testing::Values(FinishCase{"three_pieces.json", "Win", 3},
                                           FinishCase{"crab_after_pieces.json", "Lose", 2}));

TEST_F(EndToEnd, TheCrabStrikesOnceAfterThePieces) {
  RunOutcome r = Run({"--levels", E2eFixture("crab_after_pieces.json"), "--script", Script("1 tap 270 480\n"),
                      "--attempts", "1", "--trace", Path("t.jsonl")});
  ASSERT_EQ(r.status, 0) << r.err;
  auto trace = JsonLines(Path("t.jsonl"));
  auto impacts = Events(trace, "impact");
  ASSERT_EQ(impacts.size(), 1u);
  EXPECT_EQ(impacts[0]["result"], true);
  EXPECT_GT(impacts[0]["time"].get<double>(), Events(trace, "equip").back()["time"].get<double>());
  EXPECT_LT(impacts[0]["time"].get<double>(), StateTime(trace, "Finish"));
}

}  // namespace
}  // namespace sk::test
