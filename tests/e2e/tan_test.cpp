// The tan over whole attempts: the sun burns her after 25 s of play, shade holds the burn back by the time
// spent inside (and only inside, whatever the last attempt did), and sunscreen lowers the tan smoothly over
// its duration.
#include "tests/e2e/e2e_run.h"

namespace sk::test {
namespace {

constexpr const char* kStart = "1 tap 270 480\n";

TEST_F(EndToEnd, AnEmptyBeachBurnsHerAfter25SecondsOfPlay) {
  RunOutcome r = Run({"--levels", E2eFixture("burn.json"), "--script", Script(kStart), "--attempts", "1", "--trace",
                      Path("t.jsonl")});
  ASSERT_EQ(r.status, 0) << r.err;
  auto trace = JsonLines(Path("t.jsonl"));
  const double start = StateTime(trace, "Gameplay"), lose = StateTime(trace, "Lose");
  ASSERT_GE(start, 0);
  ASSERT_GE(lose, 0);
  EXPECT_NEAR(lose - start, 25.0, 2 * kFrame);
  EXPECT_EQ(StateTime(trace, "Finish"), -1) << "the finish is far beyond the burn";
  ASSERT_EQ(Lines(r.out).size(), 1u) << r.out;
  EXPECT_EQ(Lines(r.out)[0].rfind("attempt 1: level 1, Lose, 2", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("tan 1.00, pieces 0"), std::string::npos) << r.out;
}

TEST_F(EndToEnd, ShadeOverThePathDelaysTheBurnByTheTimeInside) {
  RunOutcome r = Run({"--levels", E2eFixture("shade.json"), "--script", Script(kStart), "--attempts", "1", "--trace",
                      Path("t.jsonl")});
  ASSERT_EQ(r.status, 0) << r.err;
  auto trace = JsonLines(Path("t.jsonl"));
  auto shade = Events(trace, "shade");
  ASSERT_EQ(shade.size(), 2u) << "one entry and one exit";
  EXPECT_EQ(shade[0]["inShadow"], true);
  EXPECT_EQ(shade[1]["inShadow"], false);
  const double inside = shade[1]["time"].get<double>() - shade[0]["time"].get<double>();
  EXPECT_GT(inside, 3.0);
  const double played = StateTime(trace, "Lose") - StateTime(trace, "Gameplay");
  EXPECT_NEAR(played, 25.0 + inside, 2 * kFrame);
}

TEST_F(EndToEnd, AnAttemptRestartedInTheShadeStartsTheNextOneInTheSun) {
  // R at 6 s, while she stands in the umbrella's shade; the next attempt starts at 7 s.
  RunOutcome r = Run({"--levels", E2eFixture("shade.json"), "--script",
                      Script("1 tap 270 480\n6 key R\n7 tap 270 480\n"), "--attempts", "1", "--trace",
                      Path("t.jsonl")});
  ASSERT_EQ(r.status, 0) << r.err;
  auto trace = JsonLines(Path("t.jsonl"));
  auto shade = Events(trace, "shade");
  std::string states;
  for (const auto& s : Events(trace, "state")) states += s.dump() + "\n";
  ASSERT_EQ(shade.size(), 4u) << "in, out at the restart, and in and out again\n" << r.out << states;
  const bool expected[] = {true, false, true, false};
  for (size_t i = 0; i < shade.size(); ++i) EXPECT_EQ(shade[i]["inShadow"], expected[i]) << i;
  EXPECT_NEAR(shade[1]["time"].get<double>(), 6.0, 2 * kFrame) << "cleared by the restart";
  const double inside = shade[3]["time"].get<double>() - shade[2]["time"].get<double>();
  double secondStart = -1;
  for (const auto& s : Events(trace, "state"))
    if (s["state"] == "Gameplay") secondStart = s["time"].get<double>();
  const double played = StateTime(trace, "Lose") - secondStart;
  EXPECT_NEAR(played, 25.0 + inside, 2 * kFrame) << "the walk up to the umbrella is in full sun";
}

TEST_F(EndToEnd, SunscreenLowersTheTanSmoothlyOverItsDuration) {
  RunOutcome r = Run({"--levels", E2eFixture("sunscreen.json"), "--script", Script(kStart), "--seconds", "20",
                      "--trace", Path("t.jsonl"), "--trace-every", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto trace = JsonLines(Path("t.jsonl"));
  auto change = Events(trace, "tan_change");
  ASSERT_EQ(change.size(), 1u);
  EXPECT_EQ(change[0]["amount"], -0.5);
  EXPECT_EQ(change[0]["duration"], 2.0);
  const double from = change[0]["time"].get<double>();
  std::vector<double> tan;  // one value a frame, from the pick-up to the last frame of the change
  for (const auto& s : Events(trace, "sample")) {
    const double t = s["time"].get<double>();
    if (t >= from - 1e-6 && t <= from + 2.0 - kFrame / 2) tan.push_back(s["tan"].get<double>());
  }
  ASSERT_GE(tan.size(), 118u);
  const double before = tan.front();
  EXPECT_GT(before, 0.55) << "about 15 s of sun before the bottle";
  double largestStep = 0;
  for (size_t i = 1; i < tan.size(); ++i) {
    EXPECT_LE(tan[i], tan[i - 1] + 1e-6) << "frame " << i << " of the change";
    largestStep = std::max(largestStep, tan[i - 1] - tan[i]);
  }
  // Spread over 120 frames rather than a jump: no frame takes more than a few times its share.
  EXPECT_LT(largestStep, 4 * 0.5 / 120);
  EXPECT_NEAR(tan.back(), before - 0.5, 0.01);
  // Halfway through, the tan is well on its way but not there yet.
  EXPECT_GT(tan[tan.size() / 2], tan.back() + 0.02);
  EXPECT_LT(tan[tan.size() / 2], before - 0.02);
}

}  // namespace
}  // namespace sk::test
