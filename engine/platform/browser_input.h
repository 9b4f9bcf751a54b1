// What a page's canvas, touches, mouse and keys mean to the engine, free of the browser's runtime so it is
// tested like any other code: the canvas's pixel size for its CSS size and the device's pixel ratio (capped,
// since a phone's full resolution costs more fill than its small screen shows), positions from CSS pixels
// with the origin at the top-left to drawable pixels with the origin at the bottom-left, the page's safe-area
// insets likewise, keys by the browser's key codes ("KeyA", "ArrowUp", "Space"), and fingers as pointers.
#pragma once

#include "engine/input/input.h"

#include <glm/vec2.hpp>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace sk {

// The canvas's size on the page (CSS pixels) and in drawable pixels.
struct CanvasGeometry {
  double cssWidth = 1;
  double cssHeight = 1;
  int pixelWidth = 1;
  int pixelHeight = 1;
};

// The most pixels drawn along the canvas's long and short sides: a portrait phone at 1080x1920.
inline constexpr int kCanvasMaxLongSide = 1920;
inline constexpr int kCanvasMaxShortSide = 1080;

// Drawable pixels for a canvas of that CSS size on a screen of that pixel ratio: CSS size times the ratio,
// scaled down evenly where either side would pass its cap, never below 1x1. A ratio that is not a positive
// number counts as 1, a size that is not one as 1 pixel.
CanvasGeometry CanvasPixelSize(double cssWidth, double cssHeight, double devicePixelRatio);
// A point in CSS pixels from the canvas's top-left as drawable pixels from its bottom-left.
glm::vec2 CanvasToPixels(double x, double y, const CanvasGeometry& g);

// The page's safe-area insets as its CSS gives them (CSS pixels, in CSS's order: top, right, bottom, left)
// in the canvas's drawable pixels. The canvas covers the page, so an inset of the page is one of the canvas.
// One that is negative or not a number counts as 0.
struct CssInsets {
  double top = 0, right = 0, bottom = 0, left = 0;
};
SafeAreaInsets CanvasInsetsToPixels(const CssInsets& css, const CanvasGeometry& g);
// The engine's key for a browser key code (KeyboardEvent.code), none for keys the game does not know.
std::optional<Key> KeyFromBrowserCode(std::string_view code);

// Touches and the mouse as the engine's pointers: the left button is pointer 0, each finger a pointer of its
// own from its start to its end (ids 1..), so the input view's first held pointer, the first finger, steers.
class BrowserPointers {
 public:
  void TouchStart(long finger, glm::vec2 pixels, InputState& input);
  void TouchMove(long finger, glm::vec2 pixels, InputState& input);
  // An end or a cancel: the finger is gone either way.
  void TouchEnd(long finger, InputState& input);
  // Buttons other than the left one (0) are not the game's.
  void MouseDown(int button, glm::vec2 pixels, InputState& input);
  // Only a held button steers; hovering moves nothing.
  void MouseMove(glm::vec2 pixels, InputState& input);
  void MouseUp(int button, InputState& input);
  // The page lost the focus: whatever is held is let go, since its release will not reach the page.
  void ReleaseAll(InputState& input);

 private:
  int FingerPointer(long finger, bool create);

  bool mouseHeld_ = false;
  std::vector<std::pair<long, int>> fingers_;
};

}  // namespace sk
