// A canvas lays its children out in the screen's safe area: edge-anchored elements keep clear of a notch and
// a home bar, the scale fits the reference to what is left, an element that ignores the safe area still
// covers the whole screen while its own children stay clear, and without insets nothing moves.
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "tests/engine/ui/ui_test_util.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace sk {
namespace {

using test::RectLayout;

std::string Describe(const ScreenRect& r) {
  return "[" + std::to_string(r.min.x) + ", " + std::to_string(r.min.y) + "] - [" + std::to_string(r.max.x) +
         ", " + std::to_string(r.max.y) + "]";
}

void ExpectRect(const ScreenRect& got, const ScreenRect& want) {
  EXPECT_NEAR(got.min.x, want.min.x, 1e-3f) << Describe(got) << " want " << Describe(want);
  EXPECT_NEAR(got.min.y, want.min.y, 1e-3f) << Describe(got) << " want " << Describe(want);
  EXPECT_NEAR(got.max.x, want.max.x, 1e-3f) << Describe(got) << " want " << Describe(want);
  EXPECT_NEAR(got.max.y, want.max.y, 1e-3f) << Describe(got) << " want " << Describe(want);
}

TEST(SafeRectOf, TheScreenLessItsInsetsAndNeverLessThanHalfOfASide) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    Vec2 screen;
    SafeAreaInsets insets;  // left, right, bottom, top
    ScreenRect expected;
  };
  const std::vector<Case> cases = {
      {"no insets", {540, 960}, {}, {{0, 0}, {540, 960}}},
      {"portrait notch and home bar", {1080, 2340}, {0, 0, 102, 132}, {{0, 102}, {1080, 2208}}},
      {"landscape notch on the left", {2340, 1080}, {132, 132, 63, 0}, {{132, 63}, {2208, 1080}}},
      {"one side only", {540, 960}, {0, 30, 0, 0}, {{0, 0}, {510, 960}}},
      {"negative and not numbers count as 0", {540, 960}, {-20, nan, inf, -inf}, {{0, 0}, {540, 960}}},
      {"more than half a side is scaled to half", {1000, 1000}, {600, 200, 0, 900}, {{375, 0}, {875, 500}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScreenRect got = SafeRectOf(c.screen, c.insets);
    ExpectRect(got, c.expected);
    EXPECT_GE(got.Size().x, c.screen.x * 0.5f - 1e-3f);
    EXPECT_GE(got.Size().y, c.screen.y * 0.5f - 1e-3f);
  }
  // Without insets not a bit moves.
  EXPECT_EQ(SafeRectOf({1179, 2556}, {}), (ScreenRect{{0, 0}, {1179, 2556}}));
}

// A canvas like the game's (Expand, 540 x 960) with an element in each kind of place.
struct SafeAreaScene {
  explicit SafeAreaScene(Engine& engine) {
    SceneObject* root = test::MakeCanvas(engine, 0.5f);
    canvas = root->GetComponent<Canvas>();
    canvas->SetReferenceResolution({540, 960});
    canvas->SetScaleMode(CanvasScaleMode::Expand);
    const RectLayout full{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
    page = test::MakeRect(engine, root, full, "Page");
    corner = test::MakeRect(engine, page, {{1, 1}, {1, 1}, {0.5f, 0.5f}, {-60, -50}, {80, 80}}, "Corner");
    bottom = test::MakeRect(engine, page, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 120}, {400, 60}}, "Bottom");
    side = test::MakeRect(engine, root, {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 0}, {36, 400}}, "Side");
    backdrop = test::MakeRect(engine, root, full, "Backdrop");
    backdrop->GetComponent<UiRect>()->SetIgnoreSafeArea(true);
    hint = test::MakeRect(engine, backdrop, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 100}, {300, 50}}, "Hint");
  }
  static ScreenRect Rect(SceneObject* o) { return o->GetComponent<UiRect>()->GetScreenRect(); }

  Canvas* canvas = nullptr;
  SceneObject *page, *corner, *bottom, *side, *backdrop, *hint;
};

TEST(CanvasSafeArea, EdgeAnchoredElementsKeepInsideTheInsetsAndBackdropsCoverTheScreen) {
  struct Case {
    const char* what;
    int w, h;
    SafeAreaInsets insets;
  };
  const std::vector<Case> cases = {
      {"portrait phone, notch and home bar", 1080, 2340, {0, 0, 102, 132}},
      {"landscape phone, notch left, home bar", 2340, 1080, {132, 132, 63, 0}},
      {"the reference size, every side", 540, 960, {20, 30, 40, 50}},
      {"a landscape window, rounded corners", 960, 540, {12, 12, 12, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine;
    SafeAreaScene scene(engine);
    engine.GetInput().SetSafeArea(c.insets);
    test::ApplyScreen(engine, c.w, c.h);
    const ScreenRect screen{{0, 0}, {float(c.w), float(c.h)}};
    const ScreenRect safe = SafeRectOf(screen.max, c.insets);
    ExpectRect(Canvas::SafeRect(), safe);

    // The whole reference area fits in the safe area, not merely on the screen.
    const float u = scene.canvas->GetScaleFactor();
    EXPECT_NEAR(u, std::min(safe.Size().x / 540.0f, safe.Size().y / 960.0f), 1e-5f);
    ExpectRect(scene.canvas->GetScreenRect(), screen);

    ExpectRect(SafeAreaScene::Rect(scene.page), safe);
    const Vec2 cornerAt = safe.max + Vec2(-60, -50) * u;
    ExpectRect(SafeAreaScene::Rect(scene.corner), {cornerAt - Vec2(40) * u, cornerAt + Vec2(40) * u});
    const Vec2 bottomAt{safe.Center().x, safe.min.y + 120 * u};
    ExpectRect(SafeAreaScene::Rect(scene.bottom), {bottomAt - Vec2(200, 30) * u, bottomAt + Vec2(200, 30) * u});
    const Vec2 sideAt{safe.min.x + 10 * u, safe.Center().y};
    ExpectRect(SafeAreaScene::Rect(scene.side), {sideAt - Vec2(0, 200) * u, sideAt + Vec2(36, 200) * u});

    ExpectRect(SafeAreaScene::Rect(scene.backdrop), screen);
    const Vec2 hintAt{safe.Center().x, safe.min.y + 100 * u};
    ExpectRect(SafeAreaScene::Rect(scene.hint), {hintAt - Vec2(150, 0) * u, hintAt + Vec2(150, 50) * u});
  }
}

TEST(CanvasSafeArea, WithoutInsetsEveryRectangleIsWhereItWasBefore) {
  // The layout of a screen with no safe area at all, as it was before canvases knew one: the mark changes
  // nothing either.
  for (const Vec2 size : {Vec2(540, 960), Vec2(1080, 2340), Vec2(960, 540)}) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
    Engine plain;
    SafeAreaScene before(plain);
    before.backdrop->GetComponent<UiRect>()->SetIgnoreSafeArea(false);
    test::ApplyScreen(plain, int(size.x), int(size.y));
    std::vector<ScreenRect> want;
    for (SceneObject* o : {before.page, before.corner, before.bottom, before.side, before.backdrop, before.hint})
      want.push_back(SafeAreaScene::Rect(o));

    Engine zero;
    SafeAreaScene after(zero);
    zero.GetInput().SetSafeArea({0, 0, 0, 0});
    test::ApplyScreen(zero, int(size.x), int(size.y));
    size_t i = 0;
    for (SceneObject* o : {after.page, after.corner, after.bottom, after.side, after.backdrop, after.hint})
      EXPECT_EQ(SafeAreaScene::Rect(o), want[i++]) << o->Name();
  }
}

}  // namespace
}  // namespace sk
