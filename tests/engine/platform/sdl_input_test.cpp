// SDL's device events as the engine's input: positions flipped to the bottom-left origin and scaled to the
// drawable's pixels, the left button and fingers as pointers, the mouse events SDL makes of touches ignored.
#include "engine/platform/sdl_input.h"

#include <gtest/gtest.h>

#include <vector>

namespace sk {
namespace {

// A window of 540x960 units drawn at twice the pixels, as on a high-DPI screen.
constexpr WindowGeometry kHiDpi{540, 960, 1080, 1920};

// Builds a left-button event by default, in window units with y running down. SDL_Event is a
// union, so motion and button events must fill their own member; coordinates are cut to whole
// units.
SDL_Event Mouse(Uint32 type, float x, float y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = static_cast<Sint32>(x);
    e.motion.y = static_cast<Sint32>(y);
    e.motion.which = which;
  } else {
    e.button.x = static_cast<Sint32>(x);
    e.button.y = static_cast<Sint32>(y);
    e.button.button = button;
    e.button.which = which;
  }
  return e;
}

// Unlike the mouse, a finger's place is a fraction of the window from its top-left corner: (0.25,
// 0.75) on the 1080x1920 drawable becomes (270, 480), since y is flipped to (1 - 0.75) * 1920.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// SDL marks the key-downs it sends while a key stays held with a non-zero repeat.
SDL_Event KeyPress(SDL_Keycode code, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// The pointer as a game sees it in one frame. Down and up are edges of that frame, so both can be
// true while isDown is false, as in a fast click.
struct View {
  bool wentDown, isDown, wentUp;
  glm::vec2 position;
};

TEST(SdlInput, PointerEventsBecomeTheEnginesPointer) {
  struct Case {
    const char* name;
    // The outer list is frames, the inner one events in arrival order; splitting the same events
    // differently changes which edges the last frame shows.
    std::vector<std::vector<SDL_Event>> frames;  // events pushed before each frame
    View last;                                   // the view after the last frame
  };
  // Worked from the first case: the window is drawn at twice its units, so (100, 200) scales to
  // (200, 400), and the flip gives y = 1920 - 400 = 1520. Where every event is ignored, the
  // position stays at its initial (0, 0); after a release it stays at the last held point.
  const std::vector<Case> cases = {
      {"a click goes down at the flipped, scaled point",
       {{Mouse(SDL_MOUSEBUTTONDOWN, 100, 200)}},
       {true, true, false, {200, 1520}}},
      {"dragging moves the held pointer",
       {{Mouse(SDL_MOUSEBUTTONDOWN, 100, 200)}, {Mouse(SDL_MOUSEMOTION, 300, 960)}},
       {false, true, false, {600, 0}}},
      {"hovering moves nothing",
       {{Mouse(SDL_MOUSEBUTTONDOWN, 100, 200), Mouse(SDL_MOUSEBUTTONUP, 100, 200)}, {Mouse(SDL_MOUSEMOTION, 10, 10)}},
       {false, false, false, {200, 1520}}},
      {"a fast click is one press and its release in one frame",
       {{Mouse(SDL_MOUSEBUTTONDOWN, 0, 0), Mouse(SDL_MOUSEBUTTONUP, 0, 0)}},
       {true, false, true, {0, 1920}}},
      {"the right button is not the pointer",
       {{Mouse(SDL_MOUSEBUTTONDOWN, 100, 200, SDL_BUTTON_RIGHT)}},
       {false, false, false, {0, 0}}},
      {"mouse events made from a touch are not a second pointer",
       {{Mouse(SDL_MOUSEBUTTONDOWN, 100, 200, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)}},
       {false, false, false, {0, 0}}},
      {"a finger goes down at its place in the window",
       {{Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f)}},
       {true, true, false, {270, 480}}},
      {"the first finger steers; a second one held with it is ignored",
       {{Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f)},
        {Finger(SDL_FINGERDOWN, 9, 0.9f, 0.1f), Finger(SDL_FINGERMOTION, 9, 0.8f, 0.1f),
         Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f)}},
       {false, true, false, {540, 960}}},
      {"the second finger lifting does not release the first",
       {{Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f), Finger(SDL_FINGERDOWN, 9, 0.9f, 0.1f)},
        {Finger(SDL_FINGERUP, 9, 0.9f, 0.1f)}},
       {false, true, false, {270, 480}}},
      {"the first finger lifting releases the pointer",
       {{Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f)}, {Finger(SDL_FINGERUP, 7, 0.25f, 0.75f)}},
       {false, false, true, {270, 480}}},
      {"a finger never seen going down moves and lifts nothing",
       {{Finger(SDL_FINGERMOTION, 3, 0.5f, 0.5f), Finger(SDL_FINGERUP, 3, 0.5f, 0.5f)}},
       {false, false, false, {0, 0}}},
  };
  for (const Case& c : cases) {
    // Fresh objects for each case, so a finger or button left held by one case cannot affect the
    // next.
    SdlInputTranslator translator;
    InputState input;
    for (const auto& frame : c.frames) {
      for (const SDL_Event& e : frame) translator.Handle(e, kHiDpi, input);
      // Events must be handled before this call, which makes them the frame's view. Edges last for
      // one frame: in the dragging case the second call drops wentDown but keeps isDown.
      input.BeginFrame();
    }
    EXPECT_EQ(input.PointerWentDown(), c.last.wentDown) << c.name;
    EXPECT_EQ(input.PointerIsDown(), c.last.isDown) << c.name;
    EXPECT_EQ(input.PointerWentUp(), c.last.wentUp) << c.name;
    EXPECT_FLOAT_EQ(input.PointerPosition().x, c.last.position.x) << c.name;
    EXPECT_FLOAT_EQ(input.PointerPosition().y, c.last.position.y) << c.name;
  }
}

// Both Return and the keypad's Enter give Key::Enter, so the mapping is not one to one. Keys the
// game has no use for give an empty optional rather than some default key.
TEST(SdlInput, KeysMapToTheGamesKeys) {
  struct Case {
    SDL_Keycode code;
    std::optional<Key> key;
  };
  const std::vector<Case> cases = {
      {SDLK_a, Key::A},         {SDLK_r, Key::R},         {SDLK_z, Key::Z},         {SDLK_0, Key::Digit0},
      {SDLK_9, Key::Digit9},    {SDLK_UP, Key::Up},       {SDLK_DOWN, Key::Down},   {SDLK_LEFT, Key::Left},
      {SDLK_RIGHT, Key::Right}, {SDLK_SPACE, Key::Space}, {SDLK_RETURN, Key::Enter}, {SDLK_KP_ENTER, Key::Enter},
      {SDLK_ESCAPE, Key::Escape}, {SDLK_BACKSPACE, Key::Backspace}, {SDLK_TAB, Key::Tab},
      {SDLK_F11, std::nullopt}, {SDLK_LSHIFT, std::nullopt}, {SDLK_KP_5, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyFromSdl(c.code), c.key) << SDL_GetKeyName(c.code);
}

// Handle's result tells whether the event was taken as input: true for the first press, false for
// the repeat.
TEST(SdlInput, AHeldKeyActsOncePerPress) {
  SdlInputTranslator translator;
  InputState input;
  EXPECT_TRUE(translator.Handle(KeyPress(SDLK_r), kHiDpi, input));
  input.BeginFrame();
  EXPECT_TRUE(input.KeyWentDown(Key::R));
  EXPECT_FALSE(translator.Handle(KeyPress(SDLK_r, /*repeat=*/true), kHiDpi, input));
  // This second frame clears the edge of the first press, so a true KeyWentDown below could come
  // only from the repeat.
  input.BeginFrame();
  EXPECT_FALSE(input.KeyWentDown(Key::R));
}

}  // namespace
}  // namespace sk
