// The game's window: an SDL2 window with an OpenGL ES 3.0 context (desktop OpenGL 3.3 where ES cannot be
// had), drawn at its drawable size in pixels, high-DPI aware. It owns SDL's video for its lifetime (one window
// per process) and turns SDL's events into the engine's input, plus the facts a run needs about the window:
// a close was asked for, the window is away (minimised or without focus), its size changed. F11 toggles full
// screen. Closing, and SIGINT or SIGTERM, read as a close.
#pragma once

#include "engine/input/input.h"
#include "engine/platform/gl_context.h"
#include "engine/platform/sdl_input.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace sk {

struct WindowSettings {
  std::string title = "Sunkiss Strut";
  int width = 540;  // in the desktop's units, so a high-DPI screen shows it at the same physical size
  int height = 960;
  bool fullscreen = false;
};

enum class WindowFailure {
  NoDisplay,  // no display to open a window on (no X server or compositor reachable)
  NoContext,  // a display, but no GL ES 3.0 or GL 3.3 context on it
};

class SdlWindow final : public GlContext {
 public:
  // The window, shown, its context current; null with `error` (one line, SDL's reason) and `failure` set.
  static std::unique_ptr<SdlWindow> Open(const WindowSettings& settings, std::string& error, WindowFailure& failure);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  int Width() const override { return geometry_.pixelWidth; }
  int Height() const override { return geometry_.pixelHeight; }
  bool MakeCurrent() override;
  void Present() override;

  // Takes every pending event. Pointer and key events go into `input`, and a new drawable size as its
  // screen size.
  void PollEvents(InputState& input);
  // Sleeps until an event comes or `seconds` pass (a window that is not shown has nothing to draw).
  void WaitForEvent(double seconds);

  bool CloseRequested() const { return closeRequested_; }
  // Minimised, hidden, or without the keyboard focus after having had it.
  bool Away() const { return minimised_ || unfocused_; }
  bool Minimised() const { return minimised_; }
  bool Fullscreen() const;
  void SetFullscreen(bool on);
  // The context's swaps wait for the display's vertical sync (as far as the driver says).
  bool VsyncGranted() const { return vsync_; }
  // "OpenGL ES 3.0" or "OpenGL 3.3", with the driver's renderer name.
  const std::string& ContextDescription() const { return description_; }
  const WindowGeometry& Geometry() const { return geometry_; }

  // Fills the drawable with one colour (linear 0..1 components): the frame while nothing else draws.
  void Clear(float r, float g, float b);

 private:
  SdlWindow() = default;
  void RefreshGeometry();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  WindowGeometry geometry_;
  SdlInputTranslator translator_;
  bool closeRequested_ = false;
  bool minimised_ = false;
  bool unfocused_ = false;
  bool vsync_ = false;
  std::string description_;
};

}  // namespace sk
