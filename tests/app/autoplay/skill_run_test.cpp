// Whole runs of the built-in player at a skill: the same seed and skill play the same run, record for
// record; another seed is another person; --skill 1 is the player's own play, as without the option.
#include "tests/e2e/e2e_run.h"

namespace sk::test {
namespace {

class SkillRun : public EndToEnd {
 protected:
  // The trace of two attempts on a beach with pieces off her line and a crab across it, without the
  // unscaled clock (which is the only member that may differ between equal runs).
  std::vector<nlohmann::json> Trace(const std::vector<std::string>& extra, const std::string& name) {
    std::vector<std::string> args = {"--autoplay", "--levels", std::string(SK_TEST_FIXTURES_DIR) + "/autoplay/crab_on_the_line.json",
                                     "--attempts", "2", "--trace", Path(name + ".jsonl"), "--trace-every", "10"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.begin(), {"--data-dir", Path(name)});
    std::ostringstream out, err;
    args.insert(args.begin(), "--headless");
    EXPECT_EQ(RunGame(args, out, err), 0) << err.str();
    std::vector<nlohmann::json> records = JsonLines(Path(name + ".jsonl"));
    for (auto& r : records) r.erase("real");
    EXPECT_GT(records.size(), 20u) << name;
    return records;
  }
};

TEST_F(SkillRun, TheSameSeedAndSkillPlayTheSameRun) {
  const auto a = Trace({"--skill", "0.3", "--seed", "5"}, "a");
  const auto b = Trace({"--skill", "0.3", "--seed", "5"}, "b");
  EXPECT_EQ(a, b);
  const auto other = Trace({"--skill", "0.3", "--seed", "6"}, "c");
  EXPECT_NE(a, other) << "another seed is another person";
}

TEST_F(SkillRun, SkillOneIsThePlayersOwnPlay) {
  const auto own = Trace({"--seed", "5"}, "own");
  const auto best = Trace({"--skill", "1", "--seed", "5"}, "best");
  EXPECT_EQ(own, best);
  const auto first = Trace({"--skill", "0", "--seed", "5"}, "first");
  EXPECT_NE(own, first) << "a first-time player plays otherwise";
}

}  // namespace
}  // namespace sk::test
