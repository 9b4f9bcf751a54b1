/*
 * Queues raw pointer, key, screen-size and safe-area input under a mutex and turns it into one
 * fixed view per frame. The pushing methods append to the queues or replace the pending size and
 * insets, and the tap hears of each except the safe area. BeginFrame moves what is pending into
 * plain members that the getters read without the lock, so it must not run while another thread
 * reads them. Pointer events go through Apply, which can hold the rest of the queue back for a
 * later frame.
 */
#include "engine/input/input.h"

#include "engine/core/log.h"

#include <cmath>

namespace sk {
namespace {

// The order must match Key, since a name's index is the key's value: 26 letters and 10 digits put
// "Up" at 36. One name too few would still compile and leave a null pointer at the end.
constexpr std::array<const char*, kKeyCount> kKeyNames = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Up", "Down", "Left", "Right", "Space", "Enter", "Escape", "Backspace", "Tab",
};

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool IsFinite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

int KeyIndex(Key key) { return static_cast<int>(key); }
bool IsValidKey(Key key) { return KeyIndex(key) >= 0 && KeyIndex(key) < kKeyCount; }

}  // namespace

bool ParseKeyName(std::string_view name, Key& out) {
  for (int i = 0; i < kKeyCount; ++i) {
    if (EqualsIgnoringCase(name, kKeyNames[static_cast<size_t>(i)])) {
      out = static_cast<Key>(i);
      return true;
    }
  }
  return false;
}

const char* KeyName(Key key) { return IsValidKey(key) ? kKeyNames[static_cast<size_t>(KeyIndex(key))] : "?"; }

void InputState::SetRawEventTap(std::function<void(const RawEvent&)> tap) {
  // Taps are called with this lock held, so once this returns the previous tap is no longer
  // running.
  std::lock_guard lock(mutex_);
  tap_ = std::move(tap);
}

void InputState::PointerDown(int id, glm::vec2 pixels) {
  std::lock_guard lock(mutex_);
  pendingPointer_.push_back({PointerKind::Down, id, pixels});
  if (tap_) tap_({RawEvent::Kind::Down, id, pixels});
}

void InputState::PointerMove(int id, glm::vec2 pixels) {
  std::lock_guard lock(mutex_);
  pendingPointer_.push_back({PointerKind::Move, id, pixels});
  if (tap_) tap_({RawEvent::Kind::Move, id, pixels});
}

void InputState::PointerUp(int id) {
  std::lock_guard lock(mutex_);
  pendingPointer_.push_back({PointerKind::Up, id, {0.0f, 0.0f}});
  if (tap_) tap_({RawEvent::Kind::Up, id});
}

void InputState::KeyDown(Key key) {
  if (!IsValidKey(key)) return;
  std::lock_guard lock(mutex_);
  pendingKeys_.push_back(key);
  if (tap_) tap_({RawEvent::Kind::Key, 0, {0.0f, 0.0f}, key});
}

void InputState::SetScreenSize(int width, int height) {
  if (width < 1 || height < 1) {
    Log::Warning("input: screen size {}x{} refused, keeping the previous size", width, height);
    return;
  }
  std::lock_guard lock(mutex_);
  // A later size replaces one still pending, so the frame sees just the last, while the tap sees
  // them all.
  pendingSize_ = std::pair{width, height};
  if (tap_) tap_({RawEvent::Kind::Size, 0, {0.0f, 0.0f}, Key::A, width, height});
}

void InputState::SetSafeArea(SafeAreaInsets insets) {
  // The test is negated so that NaN, for which any ordering comparison is false, also becomes 0.
  for (float* side : {&insets.left, &insets.right, &insets.bottom, &insets.top})
    if (!(*side > 0.0f) || !std::isfinite(*side)) *side = 0.0f;
  std::lock_guard lock(mutex_);
  pendingSafeArea_ = insets;
}

bool InputState::Apply(const PointerEvent& e) {
  switch (e.kind) {
    case PointerKind::Down:
      if (down_) {
        if (e.id == primaryId_ && IsFinite(e.pixels)) position_ = e.pixels;
        return true;
      }
      if (wentUp_) return false;  // a second press in this frame: next frame
      down_ = true;
      wentDown_ = true;
      primaryId_ = e.id;
      if (IsFinite(e.pixels)) position_ = e.pixels;
      return true;
    case PointerKind::Move:
      if (down_ && e.id == primaryId_ && IsFinite(e.pixels)) position_ = e.pixels;
      return true;
    case PointerKind::Up:
      if (down_ && e.id == primaryId_) {
        down_ = false;
        wentUp_ = true;
      }
      return true;
  }
  return true;
}

// The flags are cleared before the queue is read because Apply tests wentUp_: left set from the
// last frame, it would keep a waiting down waiting. down_ is kept, since a hold spans frames. Of a
// queued down, up, down, the first two are applied now and the third stays at the front for the
// next call.
void InputState::BeginFrame() {
  wentDown_ = false;
  wentUp_ = false;
  keysWentDown_.fill(false);

  std::lock_guard lock(mutex_);
  while (!pendingPointer_.empty() && Apply(pendingPointer_.front())) pendingPointer_.pop_front();
  // KeyDown queues only valid keys, so the index needs no check here.
  for (Key key : pendingKeys_) keysWentDown_[static_cast<size_t>(KeyIndex(key))] = true;
  pendingKeys_.clear();
  if (pendingSize_) {
    width_ = pendingSize_->first;
    height_ = pendingSize_->second;
    pendingSize_.reset();
  }
  if (pendingSafeArea_) {
    safeArea_ = *pendingSafeArea_;
    pendingSafeArea_.reset();
  }
}

bool InputState::KeyWentDown(Key key) const {
  return IsValidKey(key) && keysWentDown_[static_cast<size_t>(KeyIndex(key))];
}

}  // namespace sk
