// Rectangles resolve through anchors, pivots, positions, sizes and scales to screen pixels, at different
// screen sizes and canvas scale blends.
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "tests/engine/ui/ui_test_util.h"

#include <gtest/gtest.h>

#include <vector>

namespace sk {
namespace {

using test::RectLayout;

// Screen sizes go in, and resolved corners and sizes are compared with worked numbers. The canvas
// turns the screen size into a scale factor, in pixels per unit, and each rectangle then resolves
// against its parent through anchors, pivot, position, size and scale. Table cases each build
// their own engine and apply the screen size before they read a result. Corners are compared
// within a thousandth of a pixel, because scaled float values need not come out exact.
void ExpectRect(const ScreenRect& got, const ScreenRect& want) {
  EXPECT_NEAR(got.min.x, want.min.x, 1e-3f);
  EXPECT_NEAR(got.min.y, want.min.y, 1e-3f);
  EXPECT_NEAR(got.max.x, want.max.x, 1e-3f);
  EXPECT_NEAR(got.max.y, want.max.y, 1e-3f);
}

// The reference is 1080 x 1920, and the two ratios are blended by powers: (w / 1080)^(1 - match) *
// (h / 1920)^match. At 540 x 1920 the ratios are 0.5 and 1, so a match of 0.5 gives the square
// root of 0.5, about 0.7071, where a plain average would give 0.75.
TEST(CanvasTest, ScaleFactorFitsTheReferenceResolution) {
  struct Case {
    int w, h;
    float match;
    float expected;
  };
  const std::vector<Case> cases = {
      {1080, 1920, 0.5f, 1.0f},  {540, 960, 0.5f, 0.5f},   {540, 960, 0.0f, 0.5f},
      {2160, 3840, 1.0f, 2.0f},  {1920, 1080, 0.5f, 1.0f},  // landscape: the blend of 16/9 and 9/16
      {540, 1920, 0.0f, 0.5f},   {540, 1920, 1.0f, 1.0f},   {540, 1920, 0.5f, 0.70710678f},
      {1080, 1920, 7.0f, 1.0f},  // a blend outside 0..1 is clamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
    Engine engine;
    test::ApplyScreen(engine, c.w, c.h);
    Canvas* canvas = test::MakeCanvas(engine, c.match)->GetComponent<Canvas>();
    EXPECT_NEAR(canvas->GetScaleFactor(), c.expected, 1e-5f);
    // The canvas covers the whole screen in pixels, whatever its factor.
    ExpectRect(canvas->GetScreenRect(), {{0, 0}, {float(c.w), float(c.h)}});
  }
}

TEST(CanvasTest, ExpandShowsTheWholeReferenceAreaOnAnyScreen) {
  struct Case {
    int w, h;
    float expected;
  };
  // The smaller ratio, whatever the blend says: a landscape window or a taller phone never cuts a side off.
  const std::vector<Case> cases = {{1080, 1920, 1.0f}, {540, 960, 0.5f}, {1920, 1080, 0.5625f},
                                   {1080, 2400, 1.0f}, {960, 540, 0.5f * 0.5625f}, {3000, 1920, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    Engine engine;
    test::ApplyScreen(engine, c.w, c.h);
    // A blend of 1 would follow the height alone: at 1080 x 2400 that is 1.25, and the reference
    // would be 1350 pixels wide. Expand takes the smaller of 1 and 1.25 instead.
    Canvas* canvas = test::MakeCanvas(engine, 1.0f)->GetComponent<Canvas>();
    canvas->SetScaleMode(CanvasScaleMode::Expand);
    EXPECT_NEAR(canvas->GetScaleFactor(), c.expected, 1e-5f);
    // On the tighter side the reference meets the screen edge, so the comparison needs a little
    // slack. At 1920 x 1080 it measures 607.5 x 1080.
    const Vec2 reference = canvas->GetReferenceResolution() * canvas->GetScaleFactor();
    EXPECT_LE(reference.x, c.w + 1e-3f);
    EXPECT_LE(reference.y, c.h + 1e-3f);
  }
}

// Scale acts about the pivot and carries on to the children, but GetSize stays in units before
// scaling: the doubled rectangle covers 200 pixels and still reads 100.
TEST(UiRectTest, ResolvesToScreenPixelsThroughParents) {
  struct Case {
    const char* name;
    int w, h;
    std::vector<RectLayout> chain;  // outermost first, below the canvas
    ScreenRect expected;
    Vec2 sizeInUnits;
  };
  RectLayout centred;
  RectLayout stretched{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
  RectLayout inset{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -100}};  // 50 units in from every edge
  // The pivot is the top-right corner, so the position places that corner: 1080 - 10 = 1070 and
  // 1920 - 20 = 1900. The size then reaches back to (870, 1800).
  RectLayout corner{{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {200, 100}};       // top-right, pulled in
  RectLayout bottomLeft{{0, 0}, {0, 0}, {0, 0}, {10, 10}, {100, 100}};
  RectLayout doubled = centred;
  // Doubled, the parent spans (440, 860) to (640, 1060). A child's offset of 10 and size of 100
  // double as well, so on x it runs from 440 + 20 = 460 to 460 + 200 = 660.
  doubled.scale = {2, 2};
  RectLayout squashed = stretched;
  // With a height scale of 0 both edges fall on the pivot's line, y = 960, while the size in units
  // stays 1920.
  squashed.scale = {1, 0};
  // Covers x from 0 to 540, so a child centred in it lies about 270 and spans 220 to 320.
  RectLayout leftHalf{{0, 0}, {0.5f, 1}, {0, 0.5f}, {0, 0}, {0, 0}};

  const std::vector<Case> cases = {
      {"centred at reference size", 1080, 1920, {centred}, {{490, 910}, {590, 1010}}, {100, 100}},
      {"centred on half-size screen", 540, 960, {centred}, {{245, 455}, {295, 505}}, {100, 100}},
      {"stretched fills the screen", 540, 960, {stretched}, {{0, 0}, {540, 960}}, {1080, 1920}},
      {"inset from every edge", 540, 960, {inset}, {{25, 25}, {515, 935}}, {980, 1820}},
      {"top-right corner with pivot there", 1080, 1920, {corner}, {{870, 1800}, {1070, 1900}}, {200, 100}},
      {"bottom-left on half-size screen", 540, 960, {bottomLeft}, {{5, 5}, {55, 55}}, {100, 100}},
      {"child of an inset parent", 1080, 1920, {inset, bottomLeft}, {{60, 60}, {160, 160}}, {100, 100}},
      {"left half, then centred in it", 1080, 1920, {leftHalf, centred}, {{220, 910}, {320, 1010}}, {100, 100}},
      {"scale 2 about the centre", 1080, 1920, {doubled}, {{440, 860}, {640, 1060}}, {100, 100}},
      {"a scaled parent scales its children about its pivot", 1080, 1920, {doubled, bottomLeft},
       {{460, 880}, {660, 1080}}, {100, 100}},
      {"height scaled to 0 about the middle", 1080, 1920, {squashed}, {{0, 960}, {1080, 960}}, {1080, 1920}},
      {"landscape screen", 1920, 1080, {centred}, {{910, 490}, {1010, 590}}, {100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    test::ApplyScreen(engine, c.w, c.h);
    SceneObject* parent = test::MakeCanvas(engine);
    // Each rectangle becomes the parent of the next, so after the loop parent is the innermost
    // one, the one to be checked.
    for (const RectLayout& s : c.chain) parent = test::MakeRect(engine, parent, s);
    const UiRect* r = parent->GetComponent<UiRect>();
    ExpectRect(r->GetScreenRect(), c.expected);
    EXPECT_NEAR(r->GetSize().x, c.sizeInUnits.x, 1e-3f);
    EXPECT_NEAR(r->GetSize().y, c.sizeInUnits.y, 1e-3f);
    EXPECT_NE(r->GetCanvas(), nullptr);
  }
}

// The rectangle is 100 x 100 about (540, 960), so it starts at (490, 910), which is inside, and
// ends at (590, 1010), which is not.
TEST(UiRectTest, FollowsScreenChangesAndHitsHalfOpen) {
  Engine engine;
  test::ApplyScreen(engine, 1080, 1920);
  SceneObject* canvas = test::MakeCanvas(engine);
  UiRect* r = test::MakeRect(engine, canvas, {})->GetComponent<UiRect>();
  EXPECT_TRUE(r->Contains({490, 910}));
  EXPECT_TRUE(r->Contains({589.9f, 1009.9f}));
  EXPECT_FALSE(r->Contains({590, 960}));  // the far edge belongs to the neighbour
  EXPECT_FALSE(r->Contains({489.9f, 960}));

  test::ApplyScreen(engine, 540, 960);  // nothing cached: the next read sees the new screen
  EXPECT_FALSE(r->Contains({490, 910}));
  EXPECT_TRUE(r->Contains({270, 480}));

  // 200 units are 100 pixels on this screen, so the y range moves from 455 - 505 to 555 - 605.
  r->SetAnchoredPosition({0, 200});  // the arrow of a meter moving up
  ExpectRect(r->GetScreenRect(), {{245, 555}, {295, 605}});
}

// The 100 units stay 100 pixels about (270, 480). Under a canvas the same screen would halve them
// to 50.
TEST(UiRectTest, WithoutACanvasTheScreenIsTheParentAtOnePixelPerUnit) {
  Engine engine;
  test::ApplyScreen(engine, 540, 960);
  UiRect* r = test::MakeRect(engine, nullptr, {})->GetComponent<UiRect>();
  EXPECT_EQ(r->GetCanvas(), nullptr);
  ExpectRect(r->GetScreenRect(), {{220, 430}, {320, 530}});
  // An object without a rectangle in between passes its parent's layout through.
  SceneObject* canvas = test::MakeCanvas(engine);
  SceneObject* plain = engine.CreateObject("Plain", &canvas->GetTransform());
  RectLayout bl{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100}};
  UiRect* inner = test::MakeRect(engine, plain, bl)->GetComponent<UiRect>();
  ExpectRect(inner->GetScreenRect(), {{0, 0}, {50, 50}});
}

}  // namespace
}  // namespace sk
