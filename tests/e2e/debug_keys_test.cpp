// The keyboard's debug keys in a whole run: R puts the attempt back at its start, F loses it.
#include "tests/e2e/e2e_run.h"

namespace sk::test {
namespace {

TEST_F(EndToEnd, RRestartsAndFLoses) {
  RunOutcome r = Run({"--levels", E2eFixture("burn.json"), "--script",
                      Script("1 tap 270 480\n3 key R\n4 tap 270 480\n6 key F\n"), "--attempts", "1", "--trace",
                      Path("t.jsonl"), "--trace-every", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto trace = JsonLines(Path("t.jsonl"));
  std::vector<std::pair<std::string, double>> states;
  for (const auto& s : Events(trace, "state")) states.emplace_back(s["state"], s["time"].get<double>());
  ASSERT_EQ(states.size(), 5u) << r.out;
  const char* expected[] = {"WaitingForInput", "Gameplay", "WaitingForInput", "Gameplay", "Lose"};
  const double at[] = {-1, 1, 3, 4, 6};
  for (size_t i = 0; i < states.size(); ++i) {
    EXPECT_EQ(states[i].first, expected[i]) << i;
    if (at[i] >= 0) { EXPECT_NEAR(states[i].second, at[i], 2 * kFrame) << i; }
  }
  // The restart put her back on the start line; the walk before it had taken her about 12 m.
  double zBefore = -1, zAfter = -1;
  for (const auto& s : Events(trace, "sample")) {
    const double t = s["time"].get<double>();
    if (t < 3 - 2 * kFrame) zBefore = s["z"].get<double>();
    if (zAfter < 0 && t > 3 + 2 * kFrame) zAfter = s["z"].get<double>();
  }
  EXPECT_GT(zBefore, 10);
  EXPECT_NEAR(zAfter, 0, 0.01);
  ASSERT_EQ(Lines(r.out).size(), 1u) << r.out;
  EXPECT_EQ(Lines(r.out)[0].rfind("attempt 1: level 1, Lose, 2.0", 0), 0u) << r.out;
}

}  // namespace
}  // namespace sk::test
