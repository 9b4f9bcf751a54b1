/*
 * Translates SDL mouse, touch and key events into calls on InputState, and window or touch
 * positions into pixels. Handle remembers two things between events: whether the left button is
 * held, and which pointer id each finger has. Moves and releases are passed on only for a press it
 * has seen, so a press must reach it before what follows.
 */
#include "engine/platform/sdl_input.h"

#include <algorithm>

namespace sk {

// Scales first and flips Y: in an 800x600 window with 1600x1200 pixels, (100, 50) becomes (200,
// 1100). The size is raised to at least 1 to avoid dividing by zero.
glm::vec2 WindowToPixels(float x, float y, const WindowGeometry& g) {
  const float sx = static_cast<float>(g.pixelWidth) / static_cast<float>(std::max(g.width, 1));
  const float sy = static_cast<float>(g.pixelHeight) / static_cast<float>(std::max(g.height, 1));
  return {x * sx, (static_cast<float>(g.height) - y) * sy};
}

// With 1600x1200 pixels, (0.25, 0.25) becomes (400, 900); the window's own size plays no part.
glm::vec2 TouchToPixels(float x, float y, const WindowGeometry& g) {
  return {x * static_cast<float>(g.pixelWidth), (1.0f - y) * static_cast<float>(g.pixelHeight)};
}

std::optional<Key> KeyFromSdl(SDL_Keycode code) {
  // Counts on Key keeping its letters in a row from A, and its digits from Digit0: SDLK_c gives
  // the key two after A.
  if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
  if (code >= SDLK_0 && code <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Digit0) + (code - SDLK_0));
  switch (code) {
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    default: return std::nullopt;
  }
}

// Gives a new finger the lowest id not in use: with 1 and 3 held, the next gets 2. Without
// `create`, an unknown finger gives -1.
int SdlInputTranslator::FingerPointer(SDL_FingerID finger, bool create) {
  for (auto& [f, id] : fingers_)
    if (f == finger) return id;
  if (!create) return -1;
  int id = 1;
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& e) { return e.second == id; })) ++id;
  fingers_.emplace_back(finger, id);
  return id;
}

void SdlInputTranslator::ReleaseFinger(SDL_FingerID finger) {
  std::erase_if(fingers_, [&](const auto& e) { return e.first == finger; });
}

bool SdlInputTranslator::Handle(const SDL_Event& e, const WindowGeometry& g, InputState& input) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      mouseHeld_ = true;
      input.PointerDown(InputState::kMousePointerId, WindowToPixels(e.button.x, e.button.y, g));
      return true;
    case SDL_MOUSEMOTION:
      // Only a held button steers; hovering moves nothing in the game.
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseHeld_) return false;
      input.PointerMove(InputState::kMousePointerId, WindowToPixels(e.motion.x, e.motion.y, g));
      return true;
    case SDL_MOUSEBUTTONUP:
      // A release with no press on record is ignored, so PointerUp follows a PointerDown.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseHeld_) return false;
      mouseHeld_ = false;
      input.PointerUp(InputState::kMousePointerId);
      return true;
    case SDL_FINGERDOWN:
      input.PointerDown(FingerPointer(e.tfinger.fingerId, true), TouchToPixels(e.tfinger.x, e.tfinger.y, g));
      return true;
    case SDL_FINGERMOTION: {
      const int id = FingerPointer(e.tfinger.fingerId, false);
      if (id < 0) return false;
      input.PointerMove(id, TouchToPixels(e.tfinger.x, e.tfinger.y, g));
      return true;
    }
    case SDL_FINGERUP: {
      const int id = FingerPointer(e.tfinger.fingerId, false);
      if (id < 0) return false;
      // The id was looked up beforehand, since this forgets the finger and frees its id for the
      // next one.
      ReleaseFinger(e.tfinger.fingerId);
      input.PointerUp(id);
      return true;
    }
    case SDL_KEYDOWN:
      // A held key repeats; the game's keys act once per press.
      if (e.key.repeat) return false;
      if (std::optional<Key> key = KeyFromSdl(e.key.keysym.sym)) {
        input.KeyDown(*key);
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace sk
