/*
 * Converts what a page reports in CSS pixels, key code strings and touch identifiers into the
 * engine's canvas pixels, keys and pointer ids. The geometry from CanvasPixelSize is what the two
 * other conversions scale by, so points and insets follow the same capped size as the drawing.
 * BrowserPointers keeps the fingers and mouse button that are down between events, and passes on
 * moves and releases only for a press it has recorded.
 */
#include "engine/platform/browser_input.h"

#include <algorithm>
#include <cmath>

namespace sk {
namespace {

// Zero, negative, infinite and NaN sizes become 1, so the divisions by them stay defined.
double OrOne(double v) { return std::isfinite(v) && v > 0 ? v : 1.0; }

}  // namespace

CanvasGeometry CanvasPixelSize(double cssWidth, double cssHeight, double devicePixelRatio) {
  CanvasGeometry g;
  g.cssWidth = OrOne(cssWidth);
  g.cssHeight = OrOne(cssHeight);
  double scale = OrOne(devicePixelRatio);
  const double longSide = std::max(g.cssWidth, g.cssHeight) * scale;
  const double shortSide = std::min(g.cssWidth, g.cssHeight) * scale;
  // One factor shrinks both sides, which keeps the aspect ratio: a long side at twice its cap
  // halves both. The 1.0 keeps the caps from ever enlarging the canvas.
  scale *= std::min({1.0, kCanvasMaxLongSide / longSide, kCanvasMaxShortSide / shortSide});
  g.pixelWidth = std::max(1, static_cast<int>(std::lround(g.cssWidth * scale)));
  g.pixelHeight = std::max(1, static_cast<int>(std::lround(g.cssHeight * scale)));
  // Rounding may carry a side one pixel past its cap.
  const bool portrait = g.pixelHeight >= g.pixelWidth;
  int& longPixels = portrait ? g.pixelHeight : g.pixelWidth;
  int& shortPixels = portrait ? g.pixelWidth : g.pixelHeight;
  longPixels = std::min(longPixels, kCanvasMaxLongSide);
  shortPixels = std::min(shortPixels, kCanvasMaxShortSide);
  return g;
}

// CSS y runs down from the top, the result up from the bottom: with 800 CSS pixels drawn as 1600,
// y = 100 gives (800 - 100) * 2 = 1400.
glm::vec2 CanvasToPixels(double x, double y, const CanvasGeometry& g) {
  const double sx = g.pixelWidth / OrOne(g.cssWidth);
  const double sy = g.pixelHeight / OrOne(g.cssHeight);
  return {static_cast<float>(x * sx), static_cast<float>((g.cssHeight - y) * sy)};
}

SafeAreaInsets CanvasInsetsToPixels(const CssInsets& css, const CanvasGeometry& g) {
  const double sx = g.pixelWidth / OrOne(g.cssWidth);
  const double sy = g.pixelHeight / OrOne(g.cssHeight);
  auto pixels = [](double inset, double scale) {
    return std::isfinite(inset) && inset > 0 ? static_cast<float>(inset * scale) : 0.0f;
  };
  // The order changes here from CSS's top, right, bottom, left.
  return {pixels(css.left, sx), pixels(css.right, sx), pixels(css.bottom, sy), pixels(css.top, sy)};
}

// Letters and digits are found by offset, so Key must keep A to Z and Digit0 to Digit9 consecutive
// and ascending.
std::optional<Key> KeyFromBrowserCode(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<Key>(static_cast<int>(Key::A) + (code[3] - 'A'));
  for (std::string_view prefix : {"Digit", "Numpad"}) {
    // The exact length keeps "NumpadEnter" out of this branch, leaving it to the table below.
    if (code.size() == prefix.size() + 1 && code.starts_with(prefix) && code.back() >= '0' && code.back() <= '9')
      return static_cast<Key>(static_cast<int>(Key::Digit0) + (code.back() - '0'));
  }
  static constexpr std::pair<std::string_view, Key> kNamed[] = {
      {"ArrowUp", Key::Up},       {"ArrowDown", Key::Down},     {"ArrowLeft", Key::Left},
      {"ArrowRight", Key::Right}, {"Space", Key::Space},        {"Enter", Key::Enter},
      {"NumpadEnter", Key::Enter}, {"Escape", Key::Escape},     {"Backspace", Key::Backspace},
      {"Tab", Key::Tab},
  };
  for (const auto& [name, key] : kNamed)
    if (code == name) return key;
  return std::nullopt;
}

// Gives a new finger the lowest id from 1 up that is not in use: with 1 and 2 down, lifting 1
// makes the next finger 1 again. Without `create`, an unknown finger gives -1.
int BrowserPointers::FingerPointer(long finger, bool create) {
  for (const auto& [f, id] : fingers_)
    if (f == finger) return id;
  if (!create) return -1;
  int id = 1;
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& e) { return e.second == id; })) ++id;
  fingers_.emplace_back(finger, id);
  return id;
}

void BrowserPointers::TouchStart(long finger, glm::vec2 pixels, InputState& input) {
  input.PointerDown(FingerPointer(finger, true), pixels);
}

void BrowserPointers::TouchMove(long finger, glm::vec2 pixels, InputState& input) {
  if (const int id = FingerPointer(finger, false); id >= 0) input.PointerMove(id, pixels);
}

void BrowserPointers::TouchEnd(long finger, InputState& input) {
  const int id = FingerPointer(finger, false);
  if (id < 0) return;
  // Erasing the entry frees the id for reuse and lets the loop in ReleaseAll end.
  std::erase_if(fingers_, [&](const auto& e) { return e.first == finger; });
  input.PointerUp(id);
}

void BrowserPointers::MouseDown(int button, glm::vec2 pixels, InputState& input) {
  if (button != 0) return;
  mouseHeld_ = true;
  input.PointerDown(InputState::kMousePointerId, pixels);
}

void BrowserPointers::MouseMove(glm::vec2 pixels, InputState& input) {
  if (mouseHeld_) input.PointerMove(InputState::kMousePointerId, pixels);
}

void BrowserPointers::MouseUp(int button, InputState& input) {
  // A release without a recorded press is dropped, such as one after ReleaseAll has already let
  // the button go.
  if (button != 0 || !mouseHeld_) return;
  mouseHeld_ = false;
  input.PointerUp(InputState::kMousePointerId);
}

void BrowserPointers::ReleaseAll(InputState& input) {
  if (mouseHeld_) MouseUp(0, input);
  while (!fingers_.empty()) TouchEnd(fingers_.front().first, input);
}

}  // namespace sk
