// tools/tune-level: the figures it claims for the level it keeps are the report's for that level on the same
// players, the level it writes is a level the game plays, it changes only what its moves allow, and a wrong
// ask is refused in one line before anything is played.
#include "tests/e2e/e2e_run.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace sk::test {
namespace {

class TuneLevel : public EndToEnd {
 protected:
  // Runs the tool; returns its exit status and puts what it printed in `text`.
  int Tune(const std::string& args, std::string& text) {
    const std::string out = Path("tune_" + std::to_string(runs_++) + ".out");
    const std::string command = "python3 '" + std::string(SK_SOURCE_ROOT_DIR) + "/tools/tune-level' " + args +
                                " > '" + out + "' 2>&1";
    const int status = std::system(command.c_str());
    std::stringstream read;
    read << std::ifstream(out).rdbuf();
    text = read.str();
    return status;
  }
  static nlohmann::json Read(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
  }
  int runs_ = 0;
};

TEST_F(TuneLevel, KeepsWhatBringsItCloserAndItsFiguresAreTheReports) {
  const std::string level = std::string(SK_TEST_FIXTURES_DIR) + "/autoplay/long_sun.json";
  const std::string tuned = Path("tuned.json");
  std::string text;
  // The first-time player wins this beach only sometimes: asking for every win makes the search move.
  ASSERT_EQ(Tune("'" + level + "' --game '" + SK_GAME_BINARY + "' --target 0:100,1:100 --seeds 3 --tries 4 --jobs 3 "
                 "--random 5 --out '" + tuned + "'",
                 text),
            0)
      << text;

  // Every try is as far from the targets as the best before it or dropped; the best is the last kept.
  static const std::regex line(R"((as it is|try \d+|best): 0: (\d+) %, 1: (\d+) % \(distance (\d+)\)( kept| dropped)?)");
  double best = 1e18;
  int claimed0 = -1, claimed1 = -1, lines = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it, ++lines) {
    const std::smatch& m = *it;
    const double d = std::stod(m[4]);
    if (m[1] == "best") {
      EXPECT_EQ(d, best) << text;
      claimed0 = std::stoi(m[2]);
      claimed1 = std::stoi(m[3]);
    } else if (m[1] == "as it is" || m[5] == " kept") {
      EXPECT_LT(d, best) << text;
      best = d;
    } else {
      EXPECT_GE(d, best) << "a try as close as the best is dropped, a closer one kept\n" << text;
    }
  }
  EXPECT_EQ(lines, 6) << text;

  // The report on the written level, on the same players, gives the figures claimed for it.
  const std::string report = "python3 '" + std::string(SK_SOURCE_ROOT_DIR) + "/tools/difficulty' --game '" +
                             SK_GAME_BINARY + "' --skills 0,1 --seeds 3 --jobs 3 --out '" + Path("report") +
                             "' '" + tuned + "' > '" + Path("report.out") + "' 2>&1";
  ASSERT_EQ(std::system(report.c_str()), 0) << std::ifstream(Path("report.out")).rdbuf();
  const nlohmann::json figures = Read(Path("report") + "/difficulty.json")["levels"][0]["skills"];
  EXPECT_EQ(100 * figures["0"]["wins"].get<int>() / 3, claimed0);
  EXPECT_EQ(100 * figures["1"]["wins"].get<int>() / 3, claimed1);
}

TEST_F(TuneLevel, ChangesOnlyTheReliefWhenAskedTo) {
  const std::string level = std::string(SK_TEST_FIXTURES_DIR) + "/tools/tune_mixed.json";
  const std::string tuned = Path("moved.json");
  std::string text;
  // Asking that nobody wins keeps the first try that weakens her relief enough to burn her.
  ASSERT_EQ(Tune("'" + level + "' --game '" + SK_GAME_BINARY + "' --target 0:0,1:0 --seeds 2 --tries 6 " +
                     "--moves amount,place,size,count --random 1 --jobs 3 --out '" + tuned + "'",
                 text),
            0)
      << text;
  ASSERT_NE(text.find(" kept"), std::string::npos) << "the fixture should make a change worth keeping\n" << text;
  const nlohmann::json before = Read(level), after = Read(tuned);
  EXPECT_EQ(before["name"], after["name"]);
  const auto isRelief = [](const nlohmann::json& o) {
    const std::string p = o["prefab"].get<std::string>();
    return p == "Sunscreen" || p == "IceTank" || p == "Shade";
  };
  std::vector<nlohmann::json> restBefore, restAfter;
  for (const auto& o : before["objects"])
    if (!isRelief(o)) restBefore.push_back(o);
  for (const auto& o : after["objects"]) {
    if (!isRelief(o)) {
      restAfter.push_back(o);
      continue;
    }
    EXPECT_LE(std::abs(o["position"][0].get<double>()), 4.5) << o.dump() << ": off the walkable beach";
    EXPECT_GT(o["position"][2].get<double>(), 0) << o.dump();
    EXPECT_LT(o["position"][2].get<double>(), 200) << o.dump() << ": past the finish";
    for (const char* field : {"_tanReduceAmount", "_tanDecreaseAmount"}) {
      for (const char* component : {"Sunscreen", "IceTank"}) {
        if (o.contains("fields") && o["fields"].contains(component) && o["fields"][component].contains(field)) {
          EXPECT_LT(o["fields"][component][field].get<double>(), 0) << o.dump() << ": relief that burns";
        }
      }
    }
  }
  EXPECT_EQ(restBefore, restAfter) << "pieces, hazards, scenery and the finish stay as they were, in order";
  EXPECT_NE(before, after) << "the kept try changed the relief";
  // What is written is a level the game plays.
  std::ostringstream out, err;
  EXPECT_EQ(RunGame({"--headless", "--autoplay", "--attempts", "1", "--levels", tuned, "--data-dir", Path("data")},
                    out, err),
            0)
      << err.str();
  EXPECT_NE(out.str().find("attempt 1: level 1, "), std::string::npos) << out.str();
}

TEST_F(TuneLevel, RefusesBadAsksInOneLineNamingThem) {
  const std::string level = std::string(SK_TEST_FIXTURES_DIR) + "/autoplay/long_sun.json";
  const std::string noFinish = Path("no_finish.json");
  std::ofstream(noFinish) << R"({"name": "No End", "objects": [{"prefab": "Sunscreen", "position": [0, 0, 20]}]})";
  const std::string game = " --game '" + std::string(SK_GAME_BINARY) + "' --out '" + Path("x.json") + "'";
  const struct {
    std::string args, named;
  } cases[] = {
      {"'" + Path("missing.json") + "' --target 0:50" + game, Path("missing.json") + ": not a level file"},
      {"'" + noFinish + "' --target 0:50" + game, noFinish + ": a level needs exactly one Finish"},
      {"'" + level + "' --target 0:150" + game, "--target: '0:150'"},
      {"'" + level + "' --target 2:50" + game, "--target: '2:50'"},
      {"'" + level + "' --target 0:50 --bounds 0.5:70-40" + game, "--bounds: '0.5:70-40'"},
      {"'" + level + "' --target 0:50 --moves place,teleport" + game, "--moves: 'teleport'"},
      {"'" + level + "' --target 0:50 --game '" + Path("no_game") + "' --out '" + Path("x.json") + "'",
       "--game: '" + Path("no_game") + "'"},
  };
  for (const auto& c : cases) {
    std::string text;
    EXPECT_EQ(Tune(c.args, text), 2 << 8) << c.args << "\n" << text;
    EXPECT_NE(text.find("tune-level: " + c.named), std::string::npos) << c.args << "\n" << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << c.args << "\n" << text;
  }
  EXPECT_FALSE(std::filesystem::exists(Path("x.json"))) << "nothing is written for a refused ask";
}

}  // namespace
}  // namespace sk::test
