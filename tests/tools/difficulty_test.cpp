// The difficulty report's figures for a tiny level set are those of the same attempts counted one by one:
// every (level, skill, seed) played through the game's entry point, each result line read back.
#include "tests/e2e/e2e_run.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace sk::test {
namespace {

// The report script runs once as a child process over two levels, two skills and four seeds, while
// Direct replays the same 16 attempts in this process, one RunGame call each. A Count holds the
// outcome of one attempt or, summed over the seeds, of one level and skill, which is the grain of
// the report's JSON figures. The second test needs no attempts: it passes bad arguments and reads
// only the exit status and the printed text.
struct Count {
  int attempts = 0, wins = 0, burnt = 0, otherLosses = 0;
};

class DifficultyReport : public EndToEnd {
 protected:
  // Plays one attempt and sorts its result line into a Count with one outcome set. The run counter
  // keeps data folders apart when seed and skill recur for the next level: seed 1 at skill 0 uses
  // direct_1_0_0 for the first level and direct_1_0_8 for the second, so nothing saved by one
  // attempt reaches another.
  Count Direct(const std::string& level, const std::string& skill, int seed) {
    const std::string folder = Path("direct_" + std::to_string(seed) + "_" + skill + "_" + std::to_string(runs_++));
    std::ostringstream out, err;
    EXPECT_EQ(RunGame({"--headless", "--autoplay", "--attempts", "1", "--levels", level, "--skill", skill, "--seed",
                       std::to_string(seed), "--data-dir", folder},
                      out, err),
              0)
        << err.str();
    static const std::regex line(R"(attempt 1: level 1, (\w+), [\d.]+ s, tan ([\d.]+), pieces \d+)");
    std::smatch m;
    const std::string text = out.str();
    Count c;
    if (!std::regex_search(text, m, line)) {
      // ADD_FAILURE is used because a fatal assertion cannot return from a function with a value.
      // The empty Count then makes the attempts comparison fail as well.
      ADD_FAILURE() << "no result line: " << text;
      return c;
    }
    c.attempts = 1;
    // The win is tested first, so a win with a high tan stays a win. Among losses the printed tan
    // decides: 1.00 counts as burnt, 0.62 as another loss.
    if (m[1] == "Win") c.wins = 1;
    else if (std::stod(m[2]) >= 0.995) c.burnt = 1;
    else c.otherLosses = 1;
    return c;
  }
  int runs_ = 0;
};

TEST_F(DifficultyReport, FiguresMatchADirectCountOfTheAttempts) {
  const std::string fixtures = std::string(SK_TEST_FIXTURES_DIR) + "/autoplay/";
  const std::vector<std::string> levels = {fixtures + "crab_on_the_line.json", fixtures + "long_sun.json"};
  const std::vector<std::string> skills = {"0", "1"};
  const int seeds = 4;
  // Skills and seed count must match the loops below, or the two sides would count different
  // attempts. Both output streams go to a file that the assertion prints on failure.
  const std::string command = "python3 '" + std::string(SK_SOURCE_ROOT_DIR) + "/tools/difficulty' --game '" +
                              SK_GAME_BINARY + "' --skills 0,1 --seeds " + std::to_string(seeds) +
                              " --jobs 2 --out '" + Path("report") + "' '" + levels[0] + "' '" + levels[1] +
                              "' > '" + Path("report.out") + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(Path("report.out")).rdbuf();
  std::ifstream in(Path("report") + "/difficulty.json");
  ASSERT_TRUE(in) << "no difficulty.json";
  const nlohmann::json report = nlohmann::json::parse(in);
  ASSERT_EQ(report["levels"].size(), levels.size());
  std::ifstream table(Path("report") + "/difficulty.md"), picture(Path("report") + "/difficulty.svg");
  EXPECT_TRUE(table && picture) << "the table and the picture are written";

  int lossesSeen = 0;
  for (size_t i = 0; i < levels.size(); ++i) {
    // Entries are matched by position, so the report has to keep the order of the level files on
    // the command line.
    const nlohmann::json& entry = report["levels"][i];
    for (const std::string& skill : skills) {
      Count direct;
      // Seeds run from 1 to 4 here; the figures agree only if the script numbers its seeds the
      // same way.
      for (int seed = 1; seed <= seeds; ++seed) {
        const Count c = Direct(levels[i], skill, seed);
        direct.attempts += c.attempts;
        direct.wins += c.wins;
        direct.burnt += c.burnt;
        direct.otherLosses += c.otherLosses;
      }
      const nlohmann::json& figures = entry["skills"][skill];
      const std::string where = levels[i] + " at skill " + skill;
      EXPECT_EQ(figures["attempts"].get<int>(), direct.attempts) << where;
      EXPECT_EQ(figures["wins"].get<int>(), direct.wins) << where;
      EXPECT_EQ(figures["causes"]["burnt"].get<int>(), direct.burnt) << where;
      // The result line does not tell these two causes apart, so only their sum can be compared.
      EXPECT_EQ(figures["causes"]["knocked off"].get<int>() + figures["causes"]["too few pieces"].get<int>(),
                direct.otherLosses)
          << where;
      ASSERT_EQ(figures["lost_at"].size(), static_cast<size_t>(direct.burnt + direct.otherLosses)) << where;
      for (const auto& lost : figures["lost_at"]) {
        // This must be fatal: reading a null place as a double would throw on the next line.
        ASSERT_TRUE(lost[1].is_number()) << where << ": every loss has a place";
        EXPECT_GE(lost[1].get<double>(), 0) << where;
        EXPECT_LE(lost[1].get<double>(), 1) << where;
      }
      lossesSeen += direct.burnt + direct.otherLosses;
    }
  }
  // Without a loss, the burnt figures would compare 0 with 0 and the loop over places would check
  // nothing.
  EXPECT_GT(lossesSeen, 0) << "the set should have losses for the causes to be checked";
}

// What a report is asked wrongly is refused before any attempt is played, in one line that names the option
// or the file at fault (a missing game would otherwise fail every attempt with the system's words).
TEST_F(DifficultyReport, RefusesBadAsksInOneLineNamingThem) {
  const std::string level = std::string(SK_TEST_FIXTURES_DIR) + "/autoplay/long_sun.json";
  const struct {
    std::string args, named;
  } cases[] = {
      {"--game '" + Path("no_such_game") + "' '" + level + "'", "--game: '" + Path("no_such_game") + "'"},
      {"--game '" + std::string(SK_GAME_BINARY) + "' '" + Path("no_such_level.json") + "'",
       Path("no_such_level.json") + ": no such level file"},
      {"--game '" + std::string(SK_GAME_BINARY) + "' --skills 0,2 '" + level + "'", "--skills: expected numbers"},
  };
  for (const auto& c : cases) {
    const std::string out = Path("refused.out");
    const std::string command = "python3 '" + std::string(SK_SOURCE_ROOT_DIR) + "/tools/difficulty' --out '" +
                                Path("refused") + "' " + c.args + " > '" + out + "' 2>&1";
    const int status = std::system(command.c_str());
    std::stringstream read;
    read << std::ifstream(out).rdbuf();
    const std::string text = read.str();
    EXPECT_NE(status, 0) << c.args;
    EXPECT_NE(text.find(c.named), std::string::npos) << c.args << "\n" << text;
    // Standard output and error share the file, so a single newline rules out a Python traceback
    // and any progress text printed before the refusal.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << c.args << "\n" << text;
  }
}

}  // namespace
}  // namespace sk::test
