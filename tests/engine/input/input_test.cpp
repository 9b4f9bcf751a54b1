/*
 * Checks how raw pointer, key, screen size and safe area events turn into the state that the
 * engine reads each frame. Events are pushed first and take effect at the next BeginFrame, so the
 * tests repeat the same cycle of push, BeginFrame and query. The pointer tests run from a table of
 * frames, since the outcome depends on what earlier frames left behind: which pointer is primary,
 * where it was last and which events still wait. The last test covers the mapping between keys and
 * their names in both directions.
 */
#include "engine/input/input.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace sk {
namespace {

// One pointer call as data. The position has a default because an up carries none, so {Raw::Up, 0}
// is complete.
struct Raw {
  enum Op { Down, Move, Up } op;
  int id;
  glm::vec2 p{0.0f, 0.0f};
};

// The events of one frame and what the queries must answer once its BeginFrame has run.
struct ExpectedFrame {
  std::vector<Raw> pushed;  // before this frame's BeginFrame
  bool wentDown;
  bool isDown;
  bool wentUp;
  glm::vec2 position;
};

// The frames of a case run in order on one InputState, so each row builds on the rows before it.
struct PointerCase {
  const char* name;
  std::vector<ExpectedFrame> frames;
};

// Replays a table entry as the matching call; for an up the position in the entry is ignored.
void Push(InputState& input, const Raw& r) {
  switch (r.op) {
    case Raw::Down: input.PointerDown(r.id, r.p); break;
    case Raw::Move: input.PointerMove(r.id, r.p); break;
    case Raw::Up: input.PointerUp(r.id); break;
  }
}

// The points all differ, so the position read back shows which event was the last to be accepted.
// kOrigin is where the pointer stands before any position has been taken.
const glm::vec2 kA{10, 20}, kB{50, 60}, kC{70, 80}, kD{90, 100}, kOrigin{0, 0};
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(InputState, PrimaryPointerFrameByFrame) {
  // At most one press is let through per frame. For down A, up, down B, move C pushed together,
  // the first frame reports the press and release at A; the second down and the move behind it
  // wait, and the next frame reports a press already at C. A position with one bad coordinate is
  // dropped whole: {5, inf} leaves the pointer at the origin, though a press with such a position
  // still counts.
  const std::vector<PointerCase> cases = {
      {"press, hold and move, release; the position stays after the release",
       {{{{Raw::Down, 0, kA}}, true, true, false, kA},
        {{{Raw::Move, 0, kB}}, false, true, false, kB},
        {{}, false, true, false, kB},
        {{{Raw::Up, 0}}, false, false, true, kB},
        {{}, false, false, false, kB}}},
      {"a second finger is ignored while the primary is held",
       {{{{Raw::Down, 1, kA}}, true, true, false, kA},
        {{{Raw::Down, 2, kB}, {Raw::Move, 2, kC}}, false, true, false, kA},
        {{{Raw::Up, 2}}, false, true, false, kA},
        {{{Raw::Up, 1}}, false, false, true, kA}}},
      {"after the primary lifts, a held second finger becomes primary only on its next down",
       {{{{Raw::Down, 1, kA}}, true, true, false, kA},
        {{{Raw::Down, 2, kB}}, false, true, false, kA},
        {{{Raw::Up, 1}}, false, false, true, kA},
        {{{Raw::Move, 2, kC}}, false, false, false, kA},
        {{{Raw::Up, 2}}, false, false, false, kA},
        {{{Raw::Down, 2, kD}}, true, true, false, kD},
        {{{Raw::Move, 1, kA}}, false, true, false, kD}}},
      {"down and up in the same frame report both, and the pointer reads up",
       {{{{Raw::Down, 0, kA}, {Raw::Up, 0}}, true, false, true, kA},
        {{}, false, false, false, kA}}},
      {"down, up, down in one frame: the second press and what follows it wait a frame",
       {{{{Raw::Down, 0, kA}, {Raw::Up, 0}, {Raw::Down, 0, kB}, {Raw::Move, 0, kC}}, true, false, true, kA},
        {{}, true, true, false, kC},
        {{}, false, true, false, kC}}},
      {"a held pointer lifted and pressed again in one frame: release now, press next frame",
       {{{{Raw::Down, 0, kA}}, true, true, false, kA},
        {{{Raw::Up, 0}, {Raw::Down, 0, kB}}, false, false, true, kA},
        {{}, true, true, false, kB}}},
      {"two taps in one frame come out as two taps in successive frames",
       {{{{Raw::Down, 0, kA}, {Raw::Up, 0}, {Raw::Down, 0, kB}, {Raw::Up, 0}}, true, false, true, kA},
        {{}, true, false, true, kB},
        {{}, false, false, false, kB}}},
      {"a repeated down of the held primary is a move, not a new press",
       {{{{Raw::Down, 0, kA}}, true, true, false, kA},
        {{{Raw::Down, 0, kB}}, false, true, false, kB}}},
      {"ups and moves without a press change nothing",
       {{{{Raw::Up, 0}, {Raw::Move, 0, kA}}, false, false, false, kOrigin}}},
      {"non-finite positions are not stored",
       {{{{Raw::Down, 0, {kNaN, 1}}}, true, true, false, kOrigin},
        {{{Raw::Move, 0, {5, kInf}}}, false, true, false, kOrigin},
        {{{Raw::Move, 0, kB}}, false, true, false, kB}}},
  };
  for (const PointerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh state for each case, so no held pointer or waiting event leaks into the next one.
    InputState input;
    for (size_t f = 0; f < c.frames.size(); ++f) {
      SCOPED_TRACE("frame " + std::to_string(f));
      const ExpectedFrame& e = c.frames[f];
      // Some frames push nothing and still expect a press, because events held back from the frame
      // before are applied by BeginFrame.
      for (const Raw& r : e.pushed) Push(input, r);
      input.BeginFrame();
      EXPECT_EQ(input.PointerWentDown(), e.wentDown);
      EXPECT_EQ(input.PointerIsDown(), e.isDown);
      EXPECT_EQ(input.PointerWentUp(), e.wentUp);
      EXPECT_EQ(input.PointerPosition(), e.position);
    }
  }
}

// Before BeginFrame the queries must still give the old answers, so that state cannot change in
// the middle of a frame.
TEST(InputState, EventsWaitForBeginFrame) {
  InputState input;
  input.PointerDown(0, kA);
  input.KeyDown(Key::R);
  input.SetScreenSize(720, 1280);
  EXPECT_FALSE(input.PointerIsDown());
  EXPECT_FALSE(input.KeyWentDown(Key::R));
  EXPECT_EQ(input.ScreenWidth(), InputState::kDefaultScreenWidth);
  input.BeginFrame();
  EXPECT_TRUE(input.PointerIsDown());
  EXPECT_TRUE(input.KeyWentDown(Key::R));
  EXPECT_EQ(input.ScreenWidth(), 720);
}

TEST(InputState, KeyWentDownLastsExactlyOneFrame) {
  struct Frame {
    std::vector<Key> pushed;
    std::vector<Key> wentDown;
  };
  // R pushed twice still counts as one key that went down. Two frames in a row with different keys
  // show that the earlier keys are cleared even when new ones arrive.
  const std::vector<Frame> frames = {
      {{Key::R, Key::R, Key::F}, {Key::R, Key::F}},
      {{}, {}},
      {{Key::Up, Key::Digit5, Key::Escape}, {Key::Up, Key::Digit5, Key::Escape}},
      {{Key::Tab}, {Key::Tab}},
      {{}, {}},
  };
  InputState input;
  for (size_t f = 0; f < frames.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    for (Key k : frames[f].pushed) input.KeyDown(k);
    input.BeginFrame();
    // Goes through all keys and not just the expected ones, so a key that is set by mistake or
    // left over from the last frame fails too.
    for (int i = 0; i < kKeyCount; ++i) {
      Key k = static_cast<Key>(i);
      bool expected = std::find(frames[f].wentDown.begin(), frames[f].wentDown.end(), k) != frames[f].wentDown.end();
      EXPECT_EQ(input.KeyWentDown(k), expected) << KeyName(k);
    }
  }
  input.KeyDown(static_cast<Key>(200));  // outside the enumeration: ignored, not out of bounds
  input.BeginFrame();
  EXPECT_FALSE(input.KeyWentDown(static_cast<Key>(200)));
}

TEST(InputState, KeysAreNotHeldBackByAWaitingPress) {
  InputState input;
  input.PointerDown(0, kA);
  input.PointerUp(0);
  // This second press has to wait for the next frame. Space is pushed after it but must come
  // through at once, since only pointer events queue up behind a waiting press.
  input.PointerDown(0, kB);
  input.KeyDown(Key::Space);
  input.BeginFrame();
  EXPECT_TRUE(input.KeyWentDown(Key::Space));
  EXPECT_TRUE(input.PointerWentUp());
  input.BeginFrame();
  EXPECT_TRUE(input.PointerWentDown());
  // Space was delivered in the first frame and must not be reported again with the delayed press.
  EXPECT_FALSE(input.KeyWentDown(Key::Space));
}

TEST(InputState, ScreenSize) {
  InputState input;
  EXPECT_EQ(input.ScreenWidth(), 540);
  EXPECT_EQ(input.ScreenHeight(), 960);
  EXPECT_EQ(input.ScreenSize(), glm::vec2(540, 960));

  LogCapture capture;
  // The warnings are expected here, so they are kept off the test output while the capture counts
  // them. The setting belongs to Log as a whole and is switched back on below, or later tests
  // would run without it.
  Log::SetStderr(false);
  // One side that is zero or negative refuses the pair: with {0, 960} and {540, -1} the good half
  // changes nothing either, and the old size stays.
  for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 960}, {540, -1}, {-5, 0}}) {
    input.SetScreenSize(w, h);
    input.BeginFrame();
    EXPECT_EQ(input.ScreenSize(), glm::vec2(540, 960)) << w << "x" << h;
  }
  Log::SetStderr(true);
  EXPECT_EQ(capture.Count(LogLevel::Warning), 3u);
  EXPECT_TRUE(capture.Contains("screen size 0x960 refused"));

  // A valid size is still taken after the refusals.
  input.SetScreenSize(1080, 1920);
  input.BeginFrame();
  EXPECT_EQ(input.ScreenSize(), glm::vec2(1080, 1920));
}

TEST(InputState, SafeAreaTakesWithTheNextFrameAndNeverGoesNegative) {
  InputState input;
  EXPECT_EQ(input.SafeArea(), SafeAreaInsets{});
  input.SetSafeArea({0, 0, 102, 132});
  EXPECT_EQ(input.SafeArea(), SafeAreaInsets{}) << "before the frame";
  input.BeginFrame();
  EXPECT_EQ(input.SafeArea(), (SafeAreaInsets{0, 0, 102, 132}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Here each side is judged by itself, unlike the screen size. A negative or non-finite side
  // becomes 0 and does not keep its old value: the third goes from 102 to 0, while 20.5 is stored.
  input.SetSafeArea({-4, nan, inf, 20.5f});
  input.BeginFrame();
  EXPECT_EQ(input.SafeArea(), (SafeAreaInsets{0, 0, 0, 20.5f}));
}

TEST(KeyNames, ParseAndName) {
  struct Case {
    std::string_view text;
    bool ok;
    Key key;
  };
  // Names match in any case but only as a whole: "Upp", "Space " and "10" are refused. The last
  // row needs its explicit length, as a view made from the plain literal would end at the NUL and
  // read as a valid "R".
  const std::vector<Case> cases = {
      {"R", true, Key::R},         {"r", true, Key::R},           {"F", true, Key::F},
      {"z", true, Key::Z},         {"0", true, Key::Digit0},      {"5", true, Key::Digit5},
      {"Up", true, Key::Up},       {"down", true, Key::Down},     {"LEFT", true, Key::Left},
      {"Right", true, Key::Right}, {"Space", true, Key::Space},   {"Enter", true, Key::Enter},
      {"escape", true, Key::Escape}, {"Backspace", true, Key::Backspace}, {"Tab", true, Key::Tab},
      {"", false, Key::A},         {"F1", false, Key::A},         {"RR", false, Key::A},
      {"Upp", false, Key::A},      {"Space ", false, Key::A},     {"10", false, Key::A},
      {std::string_view("R\0", 2), false, Key::A},
  };
  for (const Case& c : cases) {
    // The refused rows expect Key::A, the starting value, which shows that a failed parse leaves
    // the output alone.
    Key out = Key::A;
    EXPECT_EQ(ParseKeyName(c.text, out), c.ok) << "'" << c.text << "'";
    EXPECT_EQ(out, c.key) << "'" << c.text << "'";
  }
  for (int i = 0; i < kKeyCount; ++i) {
    Key k = static_cast<Key>(i);
    // Starts as Tab so that a parse which reports success without writing the key is caught for
    // all keys but Tab itself.
    Key back = Key::Tab;
    ASSERT_TRUE(ParseKeyName(KeyName(k), back)) << KeyName(k);
    EXPECT_EQ(back, k);
  }
  // KeyName gives a C string, so the text is compared with STREQ; EXPECT_EQ would compare
  // pointers.
  EXPECT_STREQ(KeyName(Key::Digit5), "5");
  EXPECT_STREQ(KeyName(Key::Escape), "Escape");
  // kKeyCount is the first value past the last key, and such a value gets "?" as its name.
  EXPECT_STREQ(KeyName(static_cast<Key>(kKeyCount)), "?");
}

}  // namespace
}  // namespace sk
