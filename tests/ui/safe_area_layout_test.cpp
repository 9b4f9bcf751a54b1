// The shipped interface on phones whose notch, rounded corners or home bar take part of the screen: on every
// page, every button, meter, text and image (BACK, pause, the tan meter, the level counter, ...) lies inside
// the safe area, upright and sideways; only the backdrops and whole-screen tap areas, which ignore it, still
// cover the whole screen. Measured at rest, before the pages' entry pulses.
#include "engine/ui/canvas.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_tap_area.h"
#include "tests/game/game_scene_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sk {
namespace {

std::string Describe(const ScreenRect& r) {
  return "[" + std::to_string(r.min.x) + ", " + std::to_string(r.min.y) + "] - [" + std::to_string(r.max.x) +
         ", " + std::to_string(r.max.y) + "]";
}

bool Inside(const ScreenRect& inner, const ScreenRect& outer) {
  constexpr float kSlack = 0.01f;
  return inner.min.x >= outer.min.x - kSlack && inner.max.x <= outer.max.x + kSlack &&
         inner.min.y >= outer.min.y - kSlack && inner.max.y <= outer.max.y + kSlack;
}

class SafeAreaLayoutTest : public test::GameSceneTest {};

TEST_F(SafeAreaLayoutTest, EveryElementOfEveryPageKeepsInsideTheSafeArea) {
  BootToGame();
  ASSERT_FALSE(HasFatalFailure());
  struct Screen {
    const char* what;
    int w, h;
    SafeAreaInsets insets;  // left, right, bottom, top
  };
  const std::vector<Screen> screens = {
      {"no insets", 540, 960, {}},
      {"a phone upright: notch and home bar", 1080, 2340, {0, 0, 102, 132}},
      {"a smaller phone upright", 780, 1688, {0, 0, 68, 94}},
      {"a phone sideways: notch at the left, home bar", 2340, 1080, {132, 132, 63, 0}},
      {"rounded corners all round", 1080, 1920, {40, 40, 40, 40}},
      {"a landscape window with a wide notch", 960, 540, {60, 0, 20, 0}},
  };
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.what);
    engine.GetInput().SetScreenSize(s.w, s.h);
    engine.GetInput().SetSafeArea(s.insets);
    Frames(1);  // a new size and safe area take at the next frame
    const ScreenRect screen{{0, 0}, {float(s.w), float(s.h)}};
    const ScreenRect safe = SafeRectOf(screen.max, s.insets);
    ASSERT_EQ(Canvas::SafeRect(), safe);
    int kept = 0, covering = 0;
    // Pages that are hidden now are measured as they would show.
    for (UiRect* r : engine.FindObjectsOfType<UiRect>(/*includeInactive=*/true)) {
      const SceneObject& o = r->GetObject();
      if (o.Path().rfind("Canvas/", 0) != 0) continue;
      if (!o.GetComponent<UiGraphic>() && !o.GetComponent<UiButton>() && !o.GetComponent<UiTapArea>()) continue;
      SCOPED_TRACE(o.Path());
      const ScreenRect at = ResolveUiLayout(o).rect;
      if (r->GetIgnoreSafeArea()) {
        ++covering;
        EXPECT_EQ(at, screen) << Describe(at) << " ignores the safe area but does not cover the screen";
      } else {
        ++kept;
        EXPECT_TRUE(Inside(at, safe)) << Describe(at) << " leaves the safe area " << Describe(safe);
      }
    }
    EXPECT_GE(kept, 40) << "every page's elements were measured";
    EXPECT_GE(covering, 5) << "the backdrops and whole-screen tap areas were measured";
  }
}

}  // namespace
}  // namespace sk
