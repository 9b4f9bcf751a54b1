// The SDL window on a virtual X server of the test's own: it opens a GL ES 3.0 context of the asked size that
// draws, and its events become the run's facts (close, away, minimised), the engine's input and the screen
// size; F11 switches full screen. Skipped where Xvfb is not installed (tools/install-deps brings it).
#include "engine/platform/sdl_window.h"

#include "tests/engine/platform/virtual_display.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

namespace sk::test {
namespace {

class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (tools/install-deps)";
    log_ = std::filesystem::temp_directory_path() / ("sunkiss_xvfb_" + std::to_string(::getpid()) + ".log");
    ASSERT_TRUE(display_.Start(log_)) << ReadAll(log_);
    if (const char* d = std::getenv("DISPLAY")) oldDisplay_ = d;
    ::setenv("DISPLAY", display_.Name().c_str(), 1);
    // The test process keeps its own signals: SDL would turn SIGINT and SIGTERM into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::string error;
    WindowFailure failure{};
    window_ = SdlWindow::Open(WindowSettings{}, error, failure);
    ASSERT_TRUE(window_) << error;
  }
  void TearDown() override {
    window_.reset();
    if (oldDisplay_) ::setenv("DISPLAY", oldDisplay_->c_str(), 1);
    else ::unsetenv("DISPLAY");
    std::filesystem::remove(log_);
  }

  static void Push(SDL_Event e) { SDL_PushEvent(&e); }
  static SDL_Event WindowEvent(Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    return e;
  }

  VirtualDisplay display_;
  std::filesystem::path log_;
  std::optional<std::string> oldDisplay_;
  std::unique_ptr<SdlWindow> window_;
};

TEST_F(SdlWindowTest, OpensAContextOfTheAskedSizeThatDraws) {
  EXPECT_EQ(window_->Width(), 540);
  EXPECT_EQ(window_->Height(), 960);
  EXPECT_EQ(window_->ContextDescription().rfind("OpenGL ES 3.0", 0), 0u) << window_->ContextDescription();
  ASSERT_TRUE(window_->MakeCurrent());
  window_->Clear(1.0f, 0.5f, 0.0f);
  using ReadPixelsFn = void (*)(int, int, int, int, unsigned, unsigned, void*);
  auto readPixels = reinterpret_cast<ReadPixelsFn>(SDL_GL_GetProcAddress("glReadPixels"));
  ASSERT_TRUE(readPixels);
  unsigned char rgba[4] = {};
  readPixels(270, 480, 1, 1, 0x1908 /* GL_RGBA */, 0x1401 /* GL_UNSIGNED_BYTE */, rgba);
  EXPECT_EQ(rgba[0], 255);
  EXPECT_NEAR(rgba[1], 128, 1);
  EXPECT_EQ(rgba[2], 0);
  window_->Present();
}

TEST_F(SdlWindowTest, WindowEventsBecomeTheRunsFacts) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    bool away, minimised, close;
  };
  // Each case goes on from the state the one before left.
  const std::vector<Case> cases = {
      {"a fresh window is here", {}, false, false, false},
      {"losing the focus sends it away", {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}, true, false, false},
      {"getting it back brings it back", {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)}, false, false, false},
      {"minimised it is away", {WindowEvent(SDL_WINDOWEVENT_MINIMIZED)}, true, true, false},
      {"restored it is back", {WindowEvent(SDL_WINDOWEVENT_RESTORED)}, false, false, false},
      {"minimised without focus, restored, is still away until the focus returns",
       {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_MINIMIZED),
        WindowEvent(SDL_WINDOWEVENT_RESTORED)},
       true, false, false},
      {"hidden is minimised", {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowEvent(SDL_WINDOWEVENT_HIDDEN)},
       true, true, false},
      {"shown again is back", {WindowEvent(SDL_WINDOWEVENT_SHOWN)}, false, false, false},
      {"the close button asks for the end", {WindowEvent(SDL_WINDOWEVENT_CLOSE)}, false, false, true},
  };
  InputState input;
  for (const Case& c : cases) {
    for (const SDL_Event& e : c.events) Push(e);
    window_->PollEvents(input);
    EXPECT_EQ(window_->Away(), c.away) << c.name;
    EXPECT_EQ(window_->Minimised(), c.minimised) << c.name;
    EXPECT_EQ(window_->CloseRequested(), c.close) << c.name;
  }
}

TEST_F(SdlWindowTest, AQuitEventAsksForTheEnd) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  InputState input;
  window_->PollEvents(input);
  EXPECT_TRUE(window_->CloseRequested());
}

TEST_F(SdlWindowTest, PointerAndKeysReachTheInputAndF11SwitchesFullScreen) {
  InputState input;
  // The X pointer is put where the click is, so that the server's own motion events agree with it.
  SDL_WarpMouseInWindow(SDL_GL_GetCurrentWindow(), 54, 96);
  window_->PollEvents(input);
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = 54;
  down.button.y = 96;
  Push(down);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_r;
  Push(key);
  window_->PollEvents(input);
  input.BeginFrame();
  EXPECT_TRUE(input.PointerWentDown());
  EXPECT_FLOAT_EQ(input.PointerPosition().x, 54);
  EXPECT_FLOAT_EQ(input.PointerPosition().y, 960 - 96);
  EXPECT_TRUE(input.KeyWentDown(Key::R));

  ASSERT_FALSE(window_->Fullscreen());
  key.key.keysym.sym = SDLK_F11;
  Push(key);
  window_->PollEvents(input);
  EXPECT_TRUE(window_->Fullscreen());
  Push(key);
  window_->PollEvents(input);
  EXPECT_FALSE(window_->Fullscreen());
  input.BeginFrame();
  EXPECT_FALSE(input.KeyWentDown(Key::F)) << "F11 is the window's, not a game key";
}

TEST_F(SdlWindowTest, AResizeBecomesTheScreenSize) {
  InputState input;
  SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 600, 800);
  // The X server answers in its own time; a window that never reports its new size fails at the end.
  for (int i = 0; i < 500 && input.ScreenWidth() != 600; ++i) {
    window_->PollEvents(input);
    input.BeginFrame();
    if (input.ScreenWidth() != 600) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(input.ScreenWidth(), 600);
  EXPECT_EQ(input.ScreenHeight(), 800);
  EXPECT_EQ(window_->Width(), 600);
  EXPECT_EQ(window_->Height(), 800);
}

}  // namespace
}  // namespace sk::test

namespace sk::test {
namespace {

// Environment variables set for one scope, restored after it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SdlWindowWithoutDisplay, SaysWhyInOneLine) {
  struct Case {
    const char* display;
    const char* error;  // how the reason begins
  };
  const std::vector<Case> cases = {
      {nullptr, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {":59999", "nothing answered at DISPLAY :59999: "},
  };
  for (const Case& c : cases) {
    ScopedEnv display("DISPLAY", c.display), wayland("WAYLAND_DISPLAY", nullptr), driver("SDL_VIDEODRIVER", nullptr);
    std::string error;
    WindowFailure failure = WindowFailure::NoContext;
    EXPECT_EQ(SdlWindow::Open(WindowSettings{}, error, failure), nullptr) << (c.display ? c.display : "none");
    EXPECT_EQ(failure, WindowFailure::NoDisplay);
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace sk::test
