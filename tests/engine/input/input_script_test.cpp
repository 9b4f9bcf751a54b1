/*
 * Drives script text through parsing, loading and playback, and compares what comes out with
 * tables of expected values. The parser tests turn events into short strings through Describe, so
 * that time, verb, frame delay and source line are checked together. The player tests go one stage
 * further: Play parses a script, feeds the events to an InputState on a 1/60 s clock and records
 * the frames in which something changed. In that loop Feed has to come before BeginFrame, because
 * pushed events become visible only when a frame begins.
 */
#include "engine/input/input_script.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace sk {
namespace {

using Kind = InputScriptEvent::Kind;

// One event as compact text, so tables read like the script: "0.25 down 5 6 @1", "+1" marks a frame delay.
std::string Describe(const InputScriptEvent& e) {
  // The g format drops trailing zeros and rounds to six significant digits, so 4e2 comes out as
  // "400" and float noise stays out of the tables.
  std::string s = fmt::format("{:g} ", e.time);
  switch (e.kind) {
    case Kind::Down: s += fmt::format("down {:g} {:g}", e.position.x, e.position.y); break;
    case Kind::Move: s += fmt::format("move {:g} {:g}", e.position.x, e.position.y); break;
    case Kind::Up: s += "up"; break;
    case Kind::Key: s += fmt::format("key {}", KeyName(e.key)); break;
  }
  // The delay is written only when it is not zero, which leaves plain events short; the up made by
  // a tap shows as "0.25 up +1 @1".
  if (e.frameDelay != 0) s += fmt::format(" +{}", e.frameDelay);
  return s + fmt::format(" @{}", e.line);
}

// Lets a whole event list be compared in one EXPECT_EQ, and a mismatch then prints readable lines
// instead of raw structs.
std::vector<std::string> Describe(const std::vector<InputScriptEvent>& events) {
  std::vector<std::string> out;
  for (const InputScriptEvent& e : events) out.push_back(Describe(e));
  return out;
}

TEST(InputScript, ParsesValidLines) {
  struct Case {
    const char* text;
    std::vector<std::string> events;
  };
  // A tap is the one verb that yields two events: "0.25 tap 5 6" becomes a down and an up with the
  // same time and line, the up one frame late. Blank and comment lines yield none, and key names
  // match in either case but are described in their canonical spelling.
  const std::vector<Case> cases = {
      {"0 down 10 20", {"0 down 10 20 @1"}},
      {"  1.5\tmove  -3.25 4e2   # drag left\n", {"1.5 move -3.25 400 @1"}},
      {"2 up", {"2 up @1"}},
      {"3 key r\n4 key Space\n5 key 7\n6 key Escape",
       {"3 key R @1", "4 key Space @2", "5 key 7 @3", "6 key Escape @4"}},
      {"0.25 tap 5 6", {"0.25 down 5 6 @1", "0.25 up +1 @1"}},
      {"# only comments\n\n   \n\t# indented\n", {}},
      {"", {}},
      {"1 up#no space before the comment", {"1 up @1"}},
      {"-0 up\n.5 up\n5. up", {"0 up @1", "0.5 up @2", "5 up @3"}},
      {"1 up\r\n2 down 1 2\r\n", {"1 up @1", "2 down 1 2 @2"}},
      {"7 move -1e30 3.4e38", {"7 move -1e+30 3.4e+38 @1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    InputScriptResult r = ParseInputScript(c.text, "moves.txt");
    // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(Describe(r.events), c.events);
  }
  InputScriptResult negativeZero = ParseInputScript("-0 up", "moves.txt");
  // ASSERT here, since the next line indexes the list. The sign needs signbit because -0.0 == 0.0
  // is true and a plain comparison could not tell them apart.
  ASSERT_EQ(negativeZero.events.size(), 1u);
  EXPECT_FALSE(std::signbit(negativeZero.events[0].time));
}

TEST(InputScript, ReportsEachFaultOnOneLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  // The tail of the unknown key message, kept apart from the table; it has to match the parser's
  // wording to the letter.
  const std::string keys = "(expected A-Z, 0-9, Up, Down, Left, Right, Space, Enter, Escape, Backspace or Tab)";
  // The quoted text is what remains after the comment is cut and the blanks are collapsed, so "1
  // key  # no name" is reported as '1 key'. Range matters as well as syntax: 1e39 is a fine double
  // but too large for a float coordinate. Control bytes are shown as \x01, and a word of 100
  // letters is cut to 48 plus "...". The explicit length 8 counts the bytes of "1 ", \x01, "jump"
  // and \x7f.
  const std::vector<Case> cases = {
      {"tap 10", "moves.txt:1: expected 'TIME tap X Y', got 'tap 10'"},
      {"0.5 tap 10", "moves.txt:1: expected 'TIME tap X Y', got '0.5 tap 10'"},
      {"1   key  # no name", "moves.txt:1: expected 'TIME key NAME', got '1 key'"},
      {"up", "moves.txt:1: expected 'TIME up', got 'up'"},
      {"0.5", "moves.txt:1: expected a verb (tap, down, move, up or key) after the time, got '0.5'"},
      {"# header\n\n1 jump 3 4", "moves.txt:3: unknown verb 'jump' (expected tap, down, move, up or key)"},
      {"1 TAP 1 2", "moves.txt:1: unknown verb 'TAP' (expected tap, down, move, up or key)"},
      {"abc tap 1 2", "moves.txt:1: bad time 'abc': expected a non-negative number of seconds"},
      {"-1 up", "moves.txt:1: bad time '-1': expected a non-negative number of seconds"},
      {"nan up", "moves.txt:1: bad time 'nan': expected a non-negative number of seconds"},
      {"inf up", "moves.txt:1: bad time 'inf': expected a non-negative number of seconds"},
      {"1e999 up", "moves.txt:1: bad time '1e999': expected a non-negative number of seconds"},
      {"1.5s up", "moves.txt:1: bad time '1.5s': expected a non-negative number of seconds"},
      {"+1 up", "moves.txt:1: bad time '+1': expected a non-negative number of seconds"},
      {"0x10 up", "moves.txt:1: bad time '0x10': expected a non-negative number of seconds"},
      {"1 tap x 2", "moves.txt:1: bad X 'x': expected a number of pixels"},
      {"1 move 2 1e39", "moves.txt:1: bad Y '1e39': expected a number of pixels"},
      {"1 down 2 nan", "moves.txt:1: bad Y 'nan': expected a number of pixels"},
      {"1 key F13", "moves.txt:1: unknown key name 'F13' " + keys},
      {"1 up now", "moves.txt:1: unexpected 'now' after 'TIME up'"},
      {"1 tap 1 2 3", "moves.txt:1: unexpected '3' after 'TIME tap X Y'"},
      {"1 key R F", "moves.txt:1: unexpected 'F' after 'TIME key NAME'"},
      {"1 up\r\n2 bad\r\n", "moves.txt:2: unknown verb 'bad' (expected tap, down, move, up or key)"},
      {std::string("1 \x01jump\x7f", 8),
       "moves.txt:1: unknown verb '\\x01jump\\x7f' (expected tap, down, move, up or key)"},
      {"1 " + std::string(100, 'a'),
       "moves.txt:1: unknown verb '" + std::string(48, 'a') + "...' (expected tap, down, move, up or key)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    InputScriptResult r = ParseInputScript(c.text, "moves.txt");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, c.error);
    // Holds even when earlier lines were good: in "1 up\r\n2 bad\r\n" the valid first line is
    // dropped as well.
    EXPECT_TRUE(r.events.empty()) << "a refused script hands back no events";
  }
}

TEST(InputScript, SortsByTimeKeepingFileOrderForEqualTimes) {
  InputScriptResult r = ParseInputScript(
      "2 key A\n"
      "1 down 1 1\n"
      "2 key B\n"
      "0.5 tap 3 4\n"
      "1 move 2 2\n"
      "0.5 key C\n",
      "moves.txt");
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(Describe(r.events),
            (std::vector<std::string>{"0.5 down 3 4 @4", "0.5 up +1 @4", "0.5 key C @6", "1 down 1 1 @2",
                                      "1 move 2 2 @5", "2 key A @1", "2 key B @3"}));
}

TEST(InputScript, SortIsStableOnLongScripts) {
  // Long enough that an unstable sort would shuffle equal times.
  std::string text;
  // (i * 7) % 3 runs 0, 1, 2, 0, ... so the 200 lines share three times, 66 or 67 lines each, and
  // neighbours in the file never have equal times.
  for (int i = 0; i < 200; ++i) text += fmt::format("{} key {}\n", (i * 7) % 3, i % 10);
  InputScriptResult r = ParseInputScript(text, "long.txt");
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.events.size(), 200u);
  for (size_t i = 1; i < r.events.size(); ++i) {
    const InputScriptEvent& a = r.events[i - 1];
    const InputScriptEvent& b = r.events[i];
    // The line number stands in for file order. Strictly less is right only because a key line
    // gives one event; a tap would put two events on the same line.
    ASSERT_TRUE(a.time < b.time || (a.time == b.time && a.line < b.line)) << "at " << i;
  }
}

TEST(InputScript, NeverCrashesOnArbitraryBytes) {
  // The fixed seed makes a failing round come back on the next run. Plain % is used on the output,
  // as mt19937 gives the same sequence on every standard library while the distributions may not.
  std::mt19937 rng(12345);
  // Fragments that get past the first checks more often than random bytes would: real verbs,
  // numbers that overflow or underflow, and a word of 5000 digits. The NUL is built with a count
  // because the literal "\0" would convert to an empty string.
  const std::vector<std::string> pieces = {"0", "1.5", "-2", "1e308", "1e-400", "9999999999999999999999", "nan",
                                           "tap", "down", "move", "up", "key", "Space", "#", "\n", "\r", " ",
                                           "\t", std::string(1, '\0'), "\xff", std::string(5000, '9'), "."};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // Gives 0 to 11 pieces, so empty text is tried too.
    int n = static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) {
      // About one piece in three is a raw byte with no blank after it, which lets it stick to the
      // next word; the others end in a blank and stay separate words.
      if (rng() % 3 == 0) {
        text += static_cast<char>(rng() % 256);
      } else {
        text += pieces[rng() % pieces.size()];
        text += ' ';
      }
    }
    InputScriptResult r = ParseInputScript(text, "fuzz.txt");
    // Either outcome is allowed for random text, but an error must name the script, stay on one
    // line and remain short even when the offending word has thousands of characters.
    if (!r.ok()) {
      EXPECT_EQ(r.error.rfind("fuzz.txt:", 0), 0u) << r.error;
      EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
      EXPECT_LT(r.error.size(), 300u) << r.error;
    }
    for (const InputScriptEvent& e : r.events) {
      EXPECT_TRUE(std::isfinite(e.time) && e.time >= 0.0);
      EXPECT_TRUE(std::isfinite(e.position.x) && std::isfinite(e.position.y));
    }
  }
}

TEST(InputScript, LoadsFilesAndNamesUnreadableOnes) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "input_script_test";
  std::filesystem::create_directories(dir);
  const std::filesystem::path good = dir / "moves.txt";
  {
    // Binary mode keeps \n from being translated on platforms that would do so. The inner scope
    // closes the stream, and so flushes it, before the file is loaded.
    std::ofstream out(good, std::ios::binary);
    out << "0.5 tap 10 20\n1 key R\n1 bogus\n";
  }
  InputScriptResult bad = LoadInputScript(good);
  // The path takes the place of the script name in front of the line number.
  EXPECT_EQ(bad.error, good.string() + ":3: unknown verb 'bogus' (expected tap, down, move, up or key)");
  {
    // Opening for output truncates, so the bogus line from the first round is gone.
    std::ofstream out(good, std::ios::binary);
    out << "0.5 tap 10 20\n1 key R\n";
  }
  InputScriptResult loaded = LoadInputScript(good);
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  // Two lines but three events, as the tap counts for a down and an up.
  EXPECT_EQ(loaded.events.size(), 3u);

  const std::filesystem::path missing = dir / "missing.txt";
  // No line number here, because the failure concerns the file and not a line in it.
  EXPECT_EQ(LoadInputScript(missing).error, missing.string() + ": cannot open the input script");
  EXPECT_EQ(LoadInputScript(dir).error, dir.string() + ": is a folder, not an input script");
  std::filesystem::remove_all(dir);
}

// What the engine's input step sees, frame by frame, when the script plays on the headless 1/60 s clock.
struct FrameView {
  int frame;
  // Edges are true for one frame. Both can be true in the same frame when a press and its release
  // arrive together, and isDown is then false.
  bool wentDown;
  bool isDown;
  bool wentUp;
  glm::vec2 position;
  // The only key watched, so a script in the table has to use R for its key to be seen.
  bool keyR;
};

// Returns only the frames with an edge, the R key or a change of isDown, so a drag's moves show up
// merely through the position in a later entry.
std::vector<FrameView> Play(const char* script, int frames, bool* finished = nullptr) {
  InputScriptResult r = ParseInputScript(script, "play.txt");
  EXPECT_TRUE(r.ok()) << r.error;
  InputScriptPlayer player(r.events);
  InputState input;
  std::vector<FrameView> changes;
  bool wasDown = false;
  for (int f = 0; f < frames; ++f) {
    // Dividing by 60.0 keeps the time fractional; integer division would stay at 0 until frame 60.
    player.Feed(f / 60.0, input);
    input.BeginFrame();
    FrameView v{f, input.PointerWentDown(), input.PointerIsDown(), input.PointerWentUp(), input.PointerPosition(),
                input.KeyWentDown(Key::R)};
    // Only frames where something happens, so the tables stay short.
    if (v.wentDown || v.wentUp || v.keyR || v.isDown != wasDown) changes.push_back(v);
    wasDown = v.isDown;
  }
  // Read after the last frame, so it tells whether the script fitted into the given number of
  // frames.
  if (finished) *finished = player.Finished();
  return changes;
}

TEST(InputScriptPlayer, PlaysIntoInputStateFrameByFrame) {
  struct Case {
    const char* name;
    const char* script;
    std::vector<FrameView> expected;
  };
  // An event lands in the first frame whose time has reached it: 0.5 is frame 30, while 0.101 and
  // 0.105 both fall after frame 6 (0.1) and land in frame 7 (0.1167). Events stay in line behind a
  // delayed one, which is why the R due at 0.5 is seen in frame 31, together with the tap's up.
  const std::vector<Case> cases = {
      {"a tap is down for exactly one frame",
       "1 tap 100 200",
       {{60, true, true, false, {100, 200}, false}, {61, false, false, true, {100, 200}, false}}},
      {"two taps at the same time become two presses, in file order",
       "0.5 tap 1 2\n0.5 tap 3 4",
       {{30, true, true, false, {1, 2}, false},
        {31, false, false, true, {1, 2}, false},
        {32, true, true, false, {3, 4}, false},
        {33, false, false, true, {3, 4}, false}}},
      {"an event due with a tap's up waits behind it",
       "0.5 tap 1 2\n0.5 key R",
       {{30, true, true, false, {1, 2}, false}, {31, false, false, true, {1, 2}, true}}},
      {"a drag: down, moves between frames, up",
       "0.1 down 10 10\n0.11 move 20 10\n0.12 move 30 10\n0.2 up",
       {{6, true, true, false, {10, 10}, false}, {12, false, false, true, {30, 10}, false}}},
      {"a press after a release due in the same frame waits a frame, so it is held for a frame",
       "0.5 down 1 1\n0.5 up\n0.5 down 2 2\n0.6 up",
       {{30, true, false, true, {1, 1}, false},
        {31, true, true, false, {2, 2}, false},
        {36, false, false, true, {2, 2}, false}}},
      {"events between two frames all arrive in the later one",
       "0.101 down 5 5\n0.105 up",
       {{7, true, false, true, {5, 5}, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool finished = false;
    // 90 frames cover 1.5 s, well past the last event in the table at frame 61.
    std::vector<FrameView> got = Play(c.script, 90, &finished);
    EXPECT_TRUE(finished);
    // The sizes must agree before the loop below indexes both lists.
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].frame, c.expected[i].frame);
      EXPECT_EQ(got[i].wentDown, c.expected[i].wentDown);
      EXPECT_EQ(got[i].isDown, c.expected[i].isDown);
      EXPECT_EQ(got[i].wentUp, c.expected[i].wentUp);
      EXPECT_EQ(got[i].position, c.expected[i].position);
      EXPECT_EQ(got[i].keyR, c.expected[i].keyR);
    }
  }
}

TEST(InputScriptPlayer, FinishesOnlyAfterTheDelayedUp) {
  InputScriptPlayer player(ParseInputScript("1 tap 5 5", "t.txt").events);
  InputState input;
  EXPECT_FALSE(player.Finished());
  player.Feed(0.5, input);
  EXPECT_FALSE(player.Finished());
  player.Feed(1.0, input);
  EXPECT_FALSE(player.Finished()) << "the up is still owed";
  // The same time again, yet the up goes out: the delay is counted in calls to Feed, not in
  // seconds.
  player.Feed(1.0, input);
  EXPECT_TRUE(player.Finished());
  // A player without events has nothing left to do and is finished from the start.
  EXPECT_TRUE(InputScriptPlayer().Finished());
}

TEST(InputScriptPlayer, SortsAnUnsortedList) {
  InputScriptEvent late{2.0, Kind::Key, {}, Key::B};
  InputScriptEvent early{1.0, Kind::Key, {}, Key::R};
  InputScriptPlayer player({late, early});
  InputState input;
  // 1.5 lies between the two events, so only the early one is due, although it stands second in
  // the list.
  player.Feed(1.5, input);
  input.BeginFrame();
  EXPECT_TRUE(input.KeyWentDown(Key::R));
  EXPECT_FALSE(input.KeyWentDown(Key::B));
}

}  // namespace
}  // namespace sk
