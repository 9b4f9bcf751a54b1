#include "engine/platform/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace sk {
namespace {

// The few GL calls the window makes itself, looked up through SDL so that the window needs no GL library of
// its own at link time.
using ClearColorFn = void (*)(float, float, float, float);
using ClearFn = void (*)(unsigned);
using ViewportFn = void (*)(int, int, int, int);
using GetStringFn = const unsigned char* (*)(unsigned);
constexpr unsigned kColorBufferBit = 0x00004000;
constexpr unsigned kRenderer = 0x1F01;

struct ContextKind {
  int profile;
  int major;
  int minor;
  const char* name;
};
constexpr ContextKind kContextKinds[] = {
    {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, "OpenGL ES 3.0"},
    {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, "OpenGL 3.3"},
};

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowSettings& settings, std::string& error, WindowFailure& failure) {
#if defined(__linux__)
  // Without either, SDL would try its display drivers one by one (each may print its own complaint) and end
  // on one that draws nowhere.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    failure = WindowFailure::NoDisplay;
    error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return nullptr;
  }
  // Only the displays named: a display that does not answer must not end on a driver that draws nowhere,
  // and SDL_VIDEODRIVER, when set, still has the last word.
  std::string drivers = std::getenv("WAYLAND_DISPLAY") ? "wayland" : "";
  if (std::getenv("DISPLAY")) drivers += drivers.empty() ? "x11" : ",x11";
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
#endif
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  // The renderer calls GL ES through the same EGL dispatch as the offscreen context, so X11 windows use EGL too.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  // A finger is read as a finger; the mouse events SDL makes of it are ignored by the translator anyway.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Leaving full screen or losing focus must not minimise the game behind the person's back.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    failure = WindowFailure::NoDisplay;
    error = SDL_GetError();
    if (const char* display = std::getenv("DISPLAY")) error = std::string("nothing answered at DISPLAY ") + display + ": " + error;
    return nullptr;
  }
  // These drivers draw nowhere a person can see; a run on them is better served headless.
  if (const char* driver = SDL_GetCurrentVideoDriver();
      driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    failure = WindowFailure::NoDisplay;
    error = std::string("only the '") + driver + "' video driver is available";
    return nullptr;
  }

  std::unique_ptr<SdlWindow> w(new SdlWindow());
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  std::string reasons;
  for (const ContextKind& kind : kContextKinds) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kind.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kind.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kind.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // The window is made anew for each kind: on some drivers its visual depends on the context asked for.
    w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  settings.width, settings.height, flags);
    if (w->window_) w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_) {
      w->description_ = kind.name;
      break;
    }
    reasons += std::string(reasons.empty() ? "" : "; ") + kind.name + ": " + SDL_GetError();
    if (w->window_) SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
  }
  if (!w->context_) {
    failure = WindowFailure::NoContext;
    error = "no GL context: " + reasons;
    return nullptr;  // the destructor gives video back
  }
  if (auto getString = reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString")))
    if (const unsigned char* renderer = getString(kRenderer))
      w->description_ += std::string(" on ") + reinterpret_cast<const char*>(renderer);
  w->vsync_ = SDL_GL_SetSwapInterval(1) == 0;
  w->RefreshGeometry();
  return w;
}

SdlWindow::~SdlWindow() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::MakeCurrent() { return SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) == 0; }

void SdlWindow::Present() { SDL_GL_SwapWindow(window_); }

void SdlWindow::RefreshGeometry() {
  SDL_GetWindowSize(window_, &geometry_.width, &geometry_.height);
  SDL_GL_GetDrawableSize(window_, &geometry_.pixelWidth, &geometry_.pixelHeight);
  geometry_.width = std::max(geometry_.width, 1);
  geometry_.height = std::max(geometry_.height, 1);
  geometry_.pixelWidth = std::max(geometry_.pixelWidth, 1);
  geometry_.pixelHeight = std::max(geometry_.pixelHeight, 1);
}

bool SdlWindow::Fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void SdlWindow::SetFullscreen(bool on) { SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }

void SdlWindow::PollEvents(InputState& input) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        closeRequested_ = true;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: closeRequested_ = true; break;
          case SDL_WINDOWEVENT_FOCUS_LOST: unfocused_ = true; break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: unfocused_ = false; break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN: minimised_ = true; break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_SHOWN: minimised_ = false; break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            RefreshGeometry();
            input.SetScreenSize(geometry_.pixelWidth, geometry_.pixelHeight);
            break;
          default: break;
        }
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_F11) {
          if (!e.key.repeat) SetFullscreen(!Fullscreen());
          break;
        }
        translator_.Handle(e, geometry_, input);
        break;
      default:
        translator_.Handle(e, geometry_, input);
        break;
    }
  }
}

void SdlWindow::WaitForEvent(double seconds) {
  const int ms = static_cast<int>(std::ceil(std::clamp(seconds, 0.0, 1.0) * 1000.0));
  SDL_WaitEventTimeout(nullptr, ms);
}

void SdlWindow::Clear(float r, float g, float b) {
  auto clearColor = reinterpret_cast<ClearColorFn>(SDL_GL_GetProcAddress("glClearColor"));
  auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
  auto viewport = reinterpret_cast<ViewportFn>(SDL_GL_GetProcAddress("glViewport"));
  if (!clearColor || !clear || !viewport) return;
  viewport(0, 0, geometry_.pixelWidth, geometry_.pixelHeight);
  clearColor(r, g, b, 1.0f);
  clear(kColorBufferBit);
}

}  // namespace sk
