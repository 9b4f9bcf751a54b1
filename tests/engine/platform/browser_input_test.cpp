// The page's canvas size, safe-area insets, touches, mouse and keys as the engine sees them: the pixel cap,
// the flip to the bottom-left origin, the insets in drawable pixels, the first finger as the pointer, and
// nothing left held when the page loses the focus.
#include "engine/platform/browser_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sk {
namespace {

struct SizeCase {
  double cssWidth, cssHeight, ratio;
  int width, height;
};

TEST(BrowserCanvasSize, CssSizeTimesRatioCappedEvenly) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const SizeCase cases[] = {
      {390, 844, 1, 390, 844},       // a phone at one pixel per CSS pixel
      {390, 844, 2, 780, 1688},      // under the cap: the full ratio
      {390, 844, 3, 887, 1920},      // a phone at 3x: the long side is capped, the shape kept
      {540, 960, 2, 1080, 1920},     // exactly at the cap
      {1920, 1080, 2, 1920, 1080},   // a landscape desktop: the long side is the width
      {2000, 2000, 1, 1080, 1080},   // a square: the short side's cap is the one that holds
      {390, 844, nan, 390, 844},     // a ratio that is no number counts as 1
      {390, 844, -2, 390, 844},
      {0, 0, 2, 2, 2},               // a canvas not laid out yet: one CSS pixel
  };
  for (const SizeCase& c : cases) {
    const CanvasGeometry g = CanvasPixelSize(c.cssWidth, c.cssHeight, c.ratio);
    EXPECT_EQ(g.pixelWidth, c.width) << c.cssWidth << "x" << c.cssHeight << " at " << c.ratio;
    EXPECT_EQ(g.pixelHeight, c.height) << c.cssWidth << "x" << c.cssHeight << " at " << c.ratio;
  }
}

TEST(BrowserCanvasSize, PositionsFlipToTheBottomLeftInDrawablePixels) {
  const CanvasGeometry g = CanvasPixelSize(390, 844, 2);
  EXPECT_EQ(CanvasToPixels(0, 0, g), glm::vec2(0, 1688));
  EXPECT_EQ(CanvasToPixels(390, 844, g), glm::vec2(780, 0));
  EXPECT_EQ(CanvasToPixels(195, 211, g), glm::vec2(390, 1266));
  // Capped: CSS pixels still land on the same place of the picture.
  const CanvasGeometry capped = CanvasPixelSize(390, 844, 3);
  const glm::vec2 middle = CanvasToPixels(195, 422, capped);
  EXPECT_NEAR(middle.x, capped.pixelWidth / 2.0, 0.01);
  EXPECT_NEAR(middle.y, capped.pixelHeight / 2.0, 0.01);
}

TEST(BrowserSafeArea, CssInsetsInTheCanvasPixelsOfEachSide) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    CanvasGeometry g;
    CssInsets css;            // top, right, bottom, left
    SafeAreaInsets expected;  // left, right, bottom, top
  };
  const Case cases[] = {
      {"none", CanvasPixelSize(390, 844, 2), {}, {}},
      {"an upright phone at 2x", CanvasPixelSize(390, 844, 2), {47, 0, 34, 0}, {0, 0, 68, 94}},
      {"sideways at 2x", CanvasPixelSize(844, 390, 2), {0, 47, 21, 47}, {94, 94, 42, 0}},
      // At 3x the canvas is capped to 887x1920: the insets shrink with it, each side by its own ratio.
      {"capped at 3x", CanvasPixelSize(390, 844, 3), {47, 0, 34, 0}, {0, 0, 34 * 1920 / 844.0f, 47 * 1920 / 844.0f}},
      {"negative or no number", CanvasPixelSize(390, 844, 1), {-10, nan, 5, -0.5}, {0, 0, 5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SafeAreaInsets got = CanvasInsetsToPixels(c.css, c.g);
    EXPECT_NEAR(got.left, c.expected.left, 1e-3f);
    EXPECT_NEAR(got.right, c.expected.right, 1e-3f);
    EXPECT_NEAR(got.bottom, c.expected.bottom, 1e-3f);
    EXPECT_NEAR(got.top, c.expected.top, 1e-3f);
  }
}

TEST(BrowserKeys, CodesOfTheGamesKeys) {
  const std::pair<const char*, std::optional<Key>> cases[] = {
      {"KeyA", Key::A},           {"KeyZ", Key::Z},         {"Digit0", Key::Digit0}, {"Digit9", Key::Digit9},
      {"Numpad5", Key::Digit5},   {"ArrowUp", Key::Up},     {"ArrowLeft", Key::Left}, {"Space", Key::Space},
      {"Enter", Key::Enter},      {"NumpadEnter", Key::Enter}, {"Escape", Key::Escape},
      {"Backspace", Key::Backspace}, {"Tab", Key::Tab},
      {"F5", std::nullopt},       {"Keya", std::nullopt},   {"Key", std::nullopt},   {"KeyAB", std::nullopt},
      {"DigitX", std::nullopt},   {"ShiftLeft", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [code, key] : cases) EXPECT_EQ(KeyFromBrowserCode(code), key) << code;
}

class BrowserPointersTest : public ::testing::Test {
 protected:
  void Frame() { input.BeginFrame(); }
  InputState input;
  BrowserPointers pointers;
};

TEST_F(BrowserPointersTest, TheFirstFingerSteersASecondIsIgnored) {
  pointers.TouchStart(7, {100, 200}, input);
  pointers.TouchStart(3, {500, 500}, input);
  Frame();
  EXPECT_TRUE(input.PointerWentDown());
  EXPECT_EQ(input.PointerPosition(), glm::vec2(100, 200));
  pointers.TouchMove(3, {600, 600}, input);
  pointers.TouchMove(7, {150, 200}, input);
  Frame();
  EXPECT_EQ(input.PointerPosition(), glm::vec2(150, 200));
  pointers.TouchEnd(3, input);
  Frame();
  EXPECT_TRUE(input.PointerIsDown());
  pointers.TouchEnd(7, input);
  Frame();
  EXPECT_TRUE(input.PointerWentUp());
  EXPECT_FALSE(input.PointerIsDown());
}

TEST_F(BrowserPointersTest, AnUnknownFingerAndOtherButtonsAreNotThePointer) {
  pointers.TouchMove(9, {1, 1}, input);
  pointers.TouchEnd(9, input);
  pointers.MouseDown(2, {5, 5}, input);
  pointers.MouseMove({6, 6}, input);
  pointers.MouseUp(2, input);
  Frame();
  EXPECT_FALSE(input.PointerWentDown());
  EXPECT_FALSE(input.PointerWentUp());
  EXPECT_EQ(input.PendingPointerCount(), 0u);
}

TEST_F(BrowserPointersTest, TheMouseSteersOnlyWhileHeld) {
  pointers.MouseMove({10, 10}, input);
  Frame();
  EXPECT_EQ(input.PointerPosition(), glm::vec2(0, 0));
  pointers.MouseDown(0, {20, 30}, input);
  pointers.MouseMove({40, 30}, input);
  Frame();
  EXPECT_TRUE(input.PointerIsDown());
  EXPECT_EQ(input.PointerPosition(), glm::vec2(40, 30));
  pointers.MouseUp(0, input);
  pointers.MouseMove({90, 90}, input);
  Frame();
  EXPECT_TRUE(input.PointerWentUp());
  EXPECT_EQ(input.PointerPosition(), glm::vec2(40, 30));
}

TEST_F(BrowserPointersTest, LosingTheFocusLetsGoOfEverythingHeld) {
  pointers.TouchStart(1, {10, 10}, input);
  pointers.MouseDown(0, {20, 20}, input);
  Frame();
  ASSERT_TRUE(input.PointerIsDown());
  pointers.ReleaseAll(input);
  Frame();
  EXPECT_FALSE(input.PointerIsDown());
  // The fingers are forgotten: a later end of one changes nothing, and a new touch is a new press.
  pointers.TouchEnd(1, input);
  Frame();
  EXPECT_FALSE(input.PointerWentUp());
  pointers.TouchStart(1, {30, 30}, input);
  Frame();
  EXPECT_TRUE(input.PointerWentDown());
  EXPECT_EQ(input.PointerPosition(), glm::vec2(30, 30));
}

}  // namespace
}  // namespace sk
