// The engine's input for one frame: the primary pointer, keys that went down, the screen size and its safe area.
// Raw events may be pushed at any time (from any thread); BeginFrame applies them, so every reader sees the
// same view for the whole frame, and no press, however short, is lost.
#pragma once

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace sk {

enum class Key : std::uint8_t {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Up, Down, Left, Right, Space, Enter, Escape, Backspace, Tab,
};
inline constexpr int kKeyCount = static_cast<int>(Key::Tab) + 1;

// Names as printed on the key: "R", "5", "Up", "Space", "Escape". Parsing ignores case ("r", "space"), since
// no two names differ only by case; false on anything else, leaving `out` untouched.
bool ParseKeyName(std::string_view name, Key& out);
// "?" for a value outside the enumeration.
const char* KeyName(Key key);

// How far a phone's notch, rounded corners and home bar reach into the screen from each of its edges, in
// pixels: the interface keeps its buttons and meters clear of them (engine/ui/canvas.h). All 0 on a plain
// screen or window.
struct SafeAreaInsets {
  float left = 0, right = 0, bottom = 0, top = 0;
  bool operator==(const SafeAreaInsets&) const = default;
};

class InputState {
 public:
  static constexpr int kDefaultScreenWidth = 540;
  static constexpr int kDefaultScreenHeight = 960;
  // The mouse reports as pointer 0; touches use their own ids.
  static constexpr int kMousePointerId = 0;

  // A raw event as it was pushed, for a recorder of the run's input.
  struct RawEvent {
    enum class Kind : std::uint8_t { Down, Move, Up, Key, Size };
    Kind kind = Kind::Down;
    int id = 0;                  // Down, Move, Up
    glm::vec2 pixels{0.0f, 0.0f};  // Down, Move
    Key key = Key::A;            // Key
    int width = 0, height = 0;   // Size
  };
  // Sees every raw event as it is queued, in order (a key or size that is refused is not queued, so not
  // seen). Called under the input's lock: it must not push. Empty: none.
  void SetRawEventTap(std::function<void(const RawEvent&)> tap);

  // Raw events, queued until the next BeginFrame. Positions are pixels with the origin at the bottom-left
  // (the back-end flips the device's y). A non-finite position is not stored: a down keeps the last position,
  // a move is dropped.
  void PointerDown(int id, glm::vec2 pixels);
  void PointerMove(int id, glm::vec2 pixels);
  void PointerUp(int id);
  void KeyDown(Key key);
  // Sizes below 1 pixel are refused with a warning (readers divide by them).
  void SetScreenSize(int width, int height);
  // Applied with the next frame, as the size is. An inset that is negative or not a number counts as 0 (how
  // much of the screen insets may take is the canvas's to decide, since the size may change after them).
  void SetSafeArea(SafeAreaInsets insets);

  // Called once per frame at the input step: clears last frame's "went" flags and applies the queued events.
  //
  // Primary pointer: a pointer that goes down while no primary is held becomes the primary; every other id
  // is ignored. When the primary goes up, touches still held stay ignored until they go down again.
  // A repeated down of the held primary counts as a move.
  //
  // One frame shows at most one press, read in the order down, then up:
  //  - down and up queued in the same frame: WentDown and WentUp both true, IsDown false (a fast tap is
  //    never lost);
  //  - a down queued after an up in the same frame (down/up/down, or a held pointer lifted and pressed
  //    again) waits, with every pointer event after it, for the next frame. So WentUp always means the
  //    pointer is up now, and a reader that handles "went down, held, went up" in that order never sees a
  //    new press before the old one's release.
  // Keys, the screen size and its safe area are applied at once, whatever the pointer queue holds.
  void BeginFrame();

  bool PointerWentDown() const { return wentDown_; }
  bool PointerIsDown() const { return down_; }
  bool PointerWentUp() const { return wentUp_; }
  // The last known position of the primary pointer; stays where it was after the pointer goes up.
  glm::vec2 PointerPosition() const { return position_; }

  // True for exactly one frame: the one whose BeginFrame applied the key's down (several downs: still once).
  bool KeyWentDown(Key key) const;

  // Pointer events queued for later frames (read-only, for tests that watch for a backlog).
  size_t PendingPointerCount() {
    std::lock_guard lock(mutex_);
    return pendingPointer_.size();
  }

  int ScreenWidth() const { return width_; }
  int ScreenHeight() const { return height_; }
  glm::vec2 ScreenSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  SafeAreaInsets SafeArea() const { return safeArea_; }

 private:
  enum class PointerKind : std::uint8_t { Down, Move, Up };
  struct PointerEvent {
    PointerKind kind;
    int id;
    glm::vec2 pixels;
  };
  // False when the event must wait for the next frame.
  bool Apply(const PointerEvent& e);

  // Queued events, shared with the pushing side.
  std::mutex mutex_;
  std::deque<PointerEvent> pendingPointer_;
  std::vector<Key> pendingKeys_;
  std::optional<std::pair<int, int>> pendingSize_;
  std::optional<SafeAreaInsets> pendingSafeArea_;
  std::function<void(const RawEvent&)> tap_;

  // This frame's view, touched only by BeginFrame and the readers.
  bool down_ = false;
  bool wentDown_ = false;
  bool wentUp_ = false;
  int primaryId_ = kMousePointerId;
  glm::vec2 position_{0.0f, 0.0f};
  std::array<bool, kKeyCount> keysWentDown_{};
  int width_ = kDefaultScreenWidth;
  int height_ = kDefaultScreenHeight;
  SafeAreaInsets safeArea_;
};

}  // namespace sk
