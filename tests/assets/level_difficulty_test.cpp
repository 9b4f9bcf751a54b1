// The built-in levels' difficulty curve, measured by tools/difficulty at reduced counts (fixed seeds, so the
// figures repeat): a first-time player wins the first level nearly always and the first three mostly, a
// middling player wins the tenth about half the time, the best wins every level, and at every skill the
// win rate falls gradually with the level. Tapping to start and doing nothing else wins the first level only.
#include "tests/e2e/e2e_run.h"

#include "engine/serial/assets.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace sk::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> BuiltInLevels() {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(Assets::FullPath("levels")))
    if (entry.path().extension() == ".json") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

class LevelDifficulty : public EndToEnd {
 protected:
  // Win rates by skill (as the report writes it) and level (from 0), from one report run.
  std::map<std::string, std::vector<double>> Report(const std::string& skills, int seeds,
                                                    const std::vector<std::string>& levels, const std::string& name) {
    std::string command = "python3 '" + std::string(SK_SOURCE_ROOT_DIR) + "/tools/difficulty' --game '" +
                          SK_GAME_BINARY + "' --skills " + skills + " --seeds " + std::to_string(seeds) +
                          " --jobs 3 --out '" + Path(name) + "'";
    for (const std::string& l : levels) command += " '" + l + "'";
    command += " > '" + Path(name + ".out") + "' 2>&1";
    std::map<std::string, std::vector<double>> rates;
    if (std::system(command.c_str()) != 0) {
      ADD_FAILURE() << "the report failed: " << std::ifstream(Path(name + ".out")).rdbuf();
      return rates;
    }
    std::ifstream in(Path(name) + "/difficulty.json");
    const nlohmann::json report = nlohmann::json::parse(in);
    for (const auto& level : report["levels"])
      for (auto it = level["skills"].begin(); it != level["skills"].end(); ++it)
        rates[it.key()].push_back(it.value()["wins"].get<double>() / it.value()["attempts"].get<double>());
    return rates;
  }
};

TEST_F(LevelDifficulty, TheCurveHoldsItsBounds) {
  const std::vector<std::string> levels = BuiltInLevels();
  ASSERT_EQ(levels.size(), 20u);

  // Every level at three skills, six players each: the shape of the curve.
  auto rates = Report("0,0.5,1", 6, levels, "all");
  ASSERT_EQ(rates.size(), 3u);
  for (size_t i = 0; i < levels.size(); ++i)
    EXPECT_GE(rates["1"][i], 0.9) << "the best player wins level " << i + 1;
  for (const auto& [skill, byLevel] : rates) {
    for (size_t i = 1; i < byLevel.size(); ++i) {
      // Six players make a step of one sixth; two of them either way is the noise of so few, and more is a
      // level out of its place or a wall. The teaching levels may drop by half where the mixtures come in
      // (level 7); from level 9 on, the levels stand in the order of their difficulty.
      const double wall = i < 8 ? 0.5 : 0.34;
      EXPECT_LE(byLevel[i], byLevel[i - 1] + 0.34) << "skill " << skill << ": level " << i + 1
                                                   << " much easier than the one before";
      EXPECT_GE(byLevel[i], byLevel[i - 1] - wall) << "skill " << skill << ": level " << i + 1 << " is a wall";
    }
    EXPECT_LE(byLevel.back(), byLevel.front()) << "skill " << skill << ": the last level is the harder";
    // Neighbours are noisy at six players; five levels together are not: each quarter of the list is at
    // least as hard as the one before it (a twentieth of slack, one attempt in thirty).
    if (skill == "1") continue;
    const auto quarter = [&](size_t q) {
      double sum = 0;
      for (size_t i = q * 5; i < q * 5 + 5; ++i) sum += byLevel[i];
      return sum / 5;
    };
    for (size_t q = 1; q < 4; ++q)
      EXPECT_LE(quarter(q), quarter(q - 1) + 0.05)
          << "skill " << skill << ": levels " << q * 5 + 1 << " to " << q * 5 + 5 << " are easier than the five before";
  }
  EXPECT_LT(rates["0"].back(), 0.5) << "the last levels are hard for a first-time player";

  // The bounds that matter most, with more players.
  const auto first = Report("0", 20, {levels[0], levels[1], levels[2]}, "first");
  ASSERT_EQ(first.at("0").size(), 3u);
  EXPECT_GE(first.at("0")[0], 0.95) << "a first-time player wins level 1";
  for (int i = 0; i < 3; ++i) EXPECT_GE(first.at("0")[i], 0.8) << "a first-time player wins level " << i + 1;
  const auto tenth = Report("0.5", 20, {levels[9]}, "tenth");
  ASSERT_EQ(tenth.at("0.5").size(), 1u);
  EXPECT_GE(tenth.at("0.5")[0], 0.4) << "a middling player wins level 10 about half the time";
  EXPECT_LE(tenth.at("0.5")[0], 0.7) << "a middling player wins level 10 about half the time";
}

TEST_F(LevelDifficulty, TappingToStartAloneWinsTheFirstLevelOnly) {
  const std::vector<std::string> levels = BuiltInLevels();
  ASSERT_FALSE(levels.empty());
  const std::string tap = Script("1 tap 270 480\n");
  for (size_t i = 0; i < levels.size(); ++i) {
    const RunOutcome r = [&] {
      std::vector<std::string> args = {"--levels", levels[i], "--script", tap, "--attempts", "1", "--seconds", "120"};
      fs::remove_all(DataDir());
      return Run(args);
    }();
    ASSERT_EQ(r.status, 0) << r.err;
    const bool won = r.out.find("attempt 1: level 1, Win") != std::string::npos;
    ASSERT_TRUE(won || r.out.find("attempt 1: level 1, Lose") != std::string::npos) << levels[i] << ": " << r.out;
    if (i == 0) EXPECT_TRUE(won) << "the first level is won by walking straight";
    else EXPECT_FALSE(won) << levels[i] << " is won by a player who only taps to start";
  }
}

}  // namespace
}  // namespace sk::test
