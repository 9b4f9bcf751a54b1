// The built-in player in whole headless games through the executable's entry point: it wins every built-in
// level within three attempts, takes pieces off its line, keeps clear of a crab and a gull on its way, and
// goes for sunscreen on a beach too long to cross in the sun; its choices are logged once per change.
#include "app/game_run.h"
#include "app_core/settings/app_core_settings.h"
#include "engine/core/log.h"
#include "engine/serial/assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace sk {
namespace {

namespace fs = std::filesystem;

struct Attempt {
  std::string result;
  int pieces = 0;
  float tan = 0;
};

class AutoplayGame : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / (std::string("sunkiss_autoplay_") + info->name() + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    network_ = AppCoreSettings::Instance().networkManagerEnabled;
    AppCoreSettings::Instance().networkManagerEnabled = false;  // no probe of the network from a test
    Log::SetStderr(false);
  }
  void TearDown() override {
    Log::SetStderr(true);
    AppCoreSettings::Instance().networkManagerEnabled = network_;
    fs::remove_all(dir_);
  }

  // Plays `levels` with the built-in player for `attempts` attempts in a fresh data folder.
  std::vector<Attempt> Play(const std::string& levels, int attempts, const std::string& data = "data") {
    std::ostringstream out, err;
    const int status = RunGame({"--headless", "--autoplay", "--levels", levels, "--attempts", std::to_string(attempts),
                                "--data-dir", (dir_ / data).string(), "--seed", "7", "--log-level", "info"},
                               out, err);
    EXPECT_EQ(status, 0) << err.str();
    std::vector<Attempt> played;
    // "attempt 1: level 1, Win, 25.73 s, tan 0.26, pieces 5"
    static const std::regex line(R"(attempt \d+: level \d+, (\w+), [\d.]+ s, tan ([\d.]+), pieces (\d+))");
    std::istringstream in(out.str());
    for (std::string text; std::getline(in, text);) {
      std::smatch m;
      if (std::regex_search(text, m, line)) played.push_back({m[1], std::stoi(m[3]), std::stof(m[2])});
    }
    return played;
  }
  std::vector<std::string> PlayerLines(const std::string& data = "data") const {
    std::ifstream in(dir_ / data / "sunkiss.log");
    std::vector<std::string> lines;
    for (std::string text; std::getline(in, text);)
      if (text.find("autoplay: ") != std::string::npos) lines.push_back(text);
    return lines;
  }
  static std::string Fixture(const std::string& name) {
    return std::string(SK_TEST_FIXTURES_DIR) + "/autoplay/" + name;
  }

  fs::path dir_;
  bool network_ = true;
};

TEST_F(AutoplayGame, WinsEveryBuiltInLevelWithinThreeAttempts) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(Assets::FullPath("levels")))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 20u);
  for (const fs::path& file : files) {
    const std::string name = file.stem().string();
    // One attempt is enough where it wins at once; otherwise the level is played again for three.
    std::vector<Attempt> played = Play(file.string(), 1, name);
    ASSERT_EQ(played.size(), 1u) << name;
    if (played[0].result != "Win") played = Play(file.string(), 3, name + "_again");
    ASSERT_FALSE(played.empty()) << name;
    const bool won = std::any_of(played.begin(), played.end(), [](const Attempt& a) { return a.result == "Win"; });
    EXPECT_TRUE(won) << name << ": first attempt " << played[0].result << " with tan " << played[0].tan << " and "
                     << played[0].pieces << " pieces";
  }
}

TEST_F(AutoplayGame, TakesThePiecesOffItsLineAndLogsEachChoiceOnce) {
  const std::vector<Attempt> played = Play(Fixture("pieces_off_the_line.json"), 1);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].result, "Win");
  EXPECT_EQ(played[0].pieces, 3) << "the second Top piece is passed up once the first is worn";
  const std::vector<std::string> lines = PlayerLines();
  auto count = [&](const std::string& part) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  EXPECT_EQ(count("pressing to start"), 1);
  EXPECT_EQ(count("going for the Head piece"), 1);
  EXPECT_EQ(count("going for the Top piece"), 1);
  EXPECT_EQ(count("going for the Bottom piece"), 1);
  EXPECT_LT(lines.size(), 12u) << "a line per change of mind, not per frame";
  for (const std::string& l : lines) EXPECT_NE(l.find("[info]"), std::string::npos) << l;
}

TEST_F(AutoplayGame, KeepsClearOfACrabAndAGullAfterThePieces) {
  const std::vector<Attempt> played = Play(Fixture("crab_on_the_line.json"), 1);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].result, "Win");
  EXPECT_EQ(played[0].pieces, 3);
  const std::vector<std::string> lines = PlayerLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("keeping clear of the crab") != std::string::npos;
  }));
}

TEST_F(AutoplayGame, GoesForSunscreenOnABeachTooLongForTheSun) {
  const std::vector<Attempt> played = Play(Fixture("long_sun.json"), 1);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].result, "Win") << "30 s in the sun burns her without the bottle";
  EXPECT_LT(played[0].tan, 1.f);
  const std::vector<std::string> lines = PlayerLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("going for the sunscreen") != std::string::npos;
  }));
}

TEST_F(AutoplayGame, TapsToRestartAfterALossAndPlaysAgain) {
  // The sun alone burns her on this beach if she does not reach the bottle; with no bottle left (a level of
  // the sun only) every attempt is lost, and the player restarts each time.
  const std::string sunOnly = (dir_ / "sun_only.json").string();
  fs::create_directories(dir_);
  std::ofstream(sunOnly) << R"({ "name": "Sun Only", "objects": [
      { "prefab": "Finish", "position": [0, 0, 200], "fields": { "FinishTrigger": { "_equippedItemsForWin": 0 } } } ] })";
  const std::vector<Attempt> played = Play(sunOnly, 2);
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].result, "Lose");
  EXPECT_EQ(played[1].result, "Lose");
  const std::vector<std::string> lines = PlayerLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("tapping to restart") != std::string::npos; }),
            1) << "the run stops at the second result, before a second tap";
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("started on level 1") != std::string::npos; }),
            2);
}

}  // namespace
}  // namespace sk
