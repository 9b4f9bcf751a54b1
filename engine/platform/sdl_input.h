// Turns SDL's device events into the engine's input: the left mouse button and every touch finger become
// pointers (the input view keeps the first one held as the primary), positions go from window units with the
// origin at the top-left to drawable pixels with the origin at the bottom-left, and keys map to Key. The mouse
// events SDL makes up from touches are ignored, so a finger is never seen twice.
#pragma once

#include "engine/input/input.h"

#include <SDL.h>

#include <glm/vec2.hpp>

#include <optional>
#include <vector>

namespace sk {

// The window's size in its own units (what mouse events use) and its drawable size in pixels.
struct WindowGeometry {
  int width = 1;
  int height = 1;
  int pixelWidth = 1;
  int pixelHeight = 1;
};

// A point in window units (origin top-left) as drawable pixels (origin bottom-left).
glm::vec2 WindowToPixels(float x, float y, const WindowGeometry& g);
// A touch position, 0..1 across and down the window, as drawable pixels (origin bottom-left).
glm::vec2 TouchToPixels(float x, float y, const WindowGeometry& g);
// The engine's key for an SDL key code, none for keys the game does not know.
std::optional<Key> KeyFromSdl(SDL_Keycode code);

class SdlInputTranslator {
 public:
  // Pushes what the event means for the pointer or the keys; other events are left alone. True when the
  // event was one of them.
  bool Handle(const SDL_Event& event, const WindowGeometry& geometry, InputState& input);

 private:
  // Pointer id of a finger, made on its first down and kept until its up (ids 1.., the mouse is 0).
  int FingerPointer(SDL_FingerID finger, bool create);
  void ReleaseFinger(SDL_FingerID finger);

  bool mouseHeld_ = false;
  std::vector<std::pair<SDL_FingerID, int>> fingers_;
};

}  // namespace sk
