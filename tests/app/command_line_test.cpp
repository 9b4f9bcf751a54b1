// The command line either yields the options it names or one line that says what was wrong.
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

// Switches without a value sit between options that take one, so a parser that consumed one
// argument too many or too few would lose its place and fail somewhere below.
TEST(CommandLine, OptionsAreRead) {
  auto r = ParseCommandLine({"--headless", "--size", "720x1280", "--seconds", "2.5", "--attempts", "3", "--seed",
                             "42", "--screenshot", "1.5:a.png", "--log-level", "warning", "--trace", "t.jsonl",
                             "--trace-every", "10", "--autoplay", "--skill", "0.25", "--script", "s.txt", "--levels", "lv", "--data-dir", "d"});
  // Stops the test on an error, since the checks below dereference seconds, attempts and seed,
  // which must hold a value by then.
  ASSERT_TRUE(r.ok()) << r.error;
  const Options& o = r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.autoplay);
  EXPECT_EQ(o.skill, 0.25);
  EXPECT_EQ(o.width, 720);
  EXPECT_EQ(o.height, 1280);
  EXPECT_EQ(*o.seconds, 2.5);
  EXPECT_EQ(*o.attempts, 3);
  EXPECT_EQ(*o.seed, 42u);
  // The count is asserted before element 0 is read. The argument 1.5:a.png splits at the colon
  // into the time 1.5 and the path a.png.
  ASSERT_EQ(o.screenshots.size(), 1u);
  EXPECT_EQ(o.screenshots[0].time, 1.5);
  EXPECT_EQ(o.screenshots[0].path, "a.png");
  EXPECT_EQ(o.logLevel, LogLevel::Warning);
  EXPECT_EQ(o.traceEvery, 10);
  EXPECT_EQ(o.script, "s.txt");
  EXPECT_FALSE(o.fullscreen);
  EXPECT_FALSE(o.mute);
}

TEST(CommandLine, WindowAndSoundSwitches) {
  auto r = ParseCommandLine({"--fullscreen", "--mute"});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_TRUE(r.options.fullscreen);
  EXPECT_TRUE(r.options.mute);
  EXPECT_FALSE(r.options.headless);
  EXPECT_EQ(r.options.skill, 1) << "without --skill the built-in player plays as it is";
}

TEST(CommandLine, TheHelpNamesEveryExitStatus) {
  // A run that played but could not save ends with 3; a tester reading only --help must learn that too.
  const std::string help = UsageText();
  // The search is narrowed to the text from this heading on, so a matching phrase earlier in the
  // help cannot satisfy it. The npos check has to come first, as substr throws on that position.
  const auto line = help.find("Exit status:");
  ASSERT_NE(line, std::string::npos);
  const std::string statuses = help.substr(line);
  // Each phrase joins a number to the start of its meaning, so swapping two statuses fails even if
  // both texts remain.
  for (const char* s : {"0 done as asked", "1 the game could not start", "2 a bad option or file", "3 played"})
    EXPECT_NE(statuses.find(s), std::string::npos) << s;
}

TEST(CommandLine, ErrorsNameTheOption) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // Two wordings are pinned: an option with nothing after it says what it needs, while an unusable
  // value is quoted after "got". 0x10 has the WxH shape but a width of 0, below the minimum of 1.
  // nan needs its own care because every ordered comparison with it is false, so a plain test for
  // "below 0" would let it through.
  std::vector<Case> cases = {
      {{"--size", "540"}, "--size: expected WxH with sizes from 1 to 16384, got '540'"},
      {{"--size", "0x10"}, "--size: expected WxH with sizes from 1 to 16384, got '0x10'"},
      {{"--size"}, "--size needs WxH, for example 540x960"},
      {{"--seconds", "-1"}, "--seconds: expected a number of seconds >= 0, got '-1'"},
      {{"--seconds", "nan"}, "--seconds: expected a number of seconds >= 0, got 'nan'"},
      {{"--attempts", "0"}, "--attempts: expected a whole number >= 1, got '0'"},
      {{"--skill", "1.5"}, "--skill: expected a number from 0 to 1, got '1.5'"},
      {{"--skill", "-0.1"}, "--skill: expected a number from 0 to 1, got '-0.1'"},
      {{"--skill", "nan"}, "--skill: expected a number from 0 to 1, got 'nan'"},
      {{"--skill"}, "--skill needs a value: a number from 0 to 1"},
      {{"--headless", "--seed"}, "--seed needs a value: a whole number >= 0"},
      {{"--seconds"}, "--seconds needs a value: a number of seconds >= 0"},
      {{"--attempts"}, "--attempts needs a value: a whole number >= 1"},
      {{"--trace-every"}, "--trace-every needs a value: a whole number >= 1"},
      {{"--seconds", ""}, "--seconds: expected a number of seconds >= 0, got ''"},
      {{"--seed", "x"}, "--seed: expected a whole number >= 0, got 'x'"},
      {{"--screenshot", "2.5"}, "--screenshot: expected T:PATH, for example 2.5:shot.png, got '2.5'"},
      {{"--log-level", "loud"}, "--log-level: expected info, warning, error or off, got 'loud'"},
      {{"--log-level"}, "--log-level needs a value: info, warning, error or off"},
      {{"--fly"}, "unknown option '--fly' (see --help)"},
  };
  for (auto& c : cases) {
    auto r = ParseCommandLine(c.args);
    EXPECT_EQ(r.error, c.error) << c.args[0];
  }
}

// CSS's order, top first, into the input's insets; anything but four whole pixel counts is refused whole.
TEST(CommandLine, SafeAreaInsets) {
  EXPECT_EQ(ParseCommandLine({}).options.safeArea, SafeAreaInsets{}) << "no insets without the option";
  auto r = ParseCommandLine({"--safe-area", "88,4,68,0"});
  ASSERT_TRUE(r.ok()) << r.error;
  // Four different numbers expose a mix-up: top 88, right 4, bottom 68 and left 0 land in the
  // struct as left, right, bottom, top.
  EXPECT_EQ(r.options.safeArea, (SafeAreaInsets{0, 4, 68, 88}));
  const std::string expected =
      "--safe-area: expected T,R,B,L, four whole numbers of pixels from 0 to 16384 (top, right, bottom, left), got ";
  // Covers too few and too many numbers, a gap, a negative, a trailing comma, a fraction, an empty
  // value and 20000, which is over the limit of 16384.
  for (const char* bad : {"88,0,68", "88,0,68,0,1", "88,,68,0", "88,0,68,-1", "88,0,68,0,", "1.5,0,0,0", "",
                          "88,0,68,20000"})
    EXPECT_EQ(ParseCommandLine({"--safe-area", bad}).error, expected + "'" + bad + "'") << bad;
  EXPECT_EQ(ParseCommandLine({"--safe-area"}).error, "--safe-area needs T,R,B,L, for example 88,0,68,0");
}

}  // namespace
}  // namespace sk
