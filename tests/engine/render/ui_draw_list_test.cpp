// The interface of a scene becomes quads: images where their rectangles resolve, cut to their fill amount
// with the matching part of the texture; opacity multiplied down the tree; texts at the canvas's scale with
// the outline's width; hierarchy and canvas order kept; invisible things left out; few batches.
#include "engine/fx/texture.h"
#include "engine/render/text_layout.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/ui_group.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_tap_area.h"
#include "engine/ui/ui_text.h"
#include "tests/engine/render/ui_font_test_util.h"
#include "tests/engine/ui/ui_test_util.h"

#include <gtest/gtest.h>

#include <vector>

namespace sk {
namespace {

using test::RectLayout;

// The screen rectangle of quad q (its first and third corners) and its texture coordinates.
ScreenRect QuadRect(const UiDrawList& d, size_t q) { return {d.vertices[q * 4].position, d.vertices[q * 4 + 2].position}; }
// For an image quad these are the texture coordinates at its bottom-left and top-right corners.
// Because t runs down, min.y is usually the larger number: a whole texture reads {{0, 1}, {1, 0}},
// not an ordered rectangle.
ScreenRect QuadUv(const UiDrawList& d, size_t q) { return {d.vertices[q * 4].uv, d.vertices[q * 4 + 2].uv}; }

// Serves for pixels and texture coordinates alike. The checks don't stop the test, so a wrong
// rectangle reports all the sides that differ.
void ExpectRect(const ScreenRect& got, const ScreenRect& want) {
  EXPECT_NEAR(got.min.x, want.min.x, 1e-3f);
  EXPECT_NEAR(got.min.y, want.min.y, 1e-3f);
  EXPECT_NEAR(got.max.x, want.max.x, 1e-3f);
  EXPECT_NEAR(got.max.y, want.max.y, 1e-3f);
}

// Googletest builds a new fixture for each test, so engine and list start out new there. Tests
// that loop over a table make their own Engine per case instead, because objects left from one
// case would add quads to the next.
class UiDrawListTest : public ::testing::Test {
 protected:
  void SetUp() override { Screen(540, 960); }
  void Screen(int w, int h) { test::ApplyScreen(engine, w, h); }
  // A canvas laid out one unit to one pixel on the 540 x 960 screen.
  SceneObject* Canvas540(int sortOrder = 0) {
    // With the reference equal to the screen, the width and height ratios are both 1, so the
    // canvas scale is 1 however the two are weighted. A test that calls Screen with another size
    // loses that one-to-one mapping.
    SceneObject* c = test::MakeCanvas(engine);
    c->GetComponent<Canvas>()->SetReferenceResolution({540, 960});
    c->GetComponent<Canvas>()->SetSortOrder(sortOrder);
    return c;
  }
  // Sets no texture, so the image is a plain colour and doesn't force a batch of its own.
  UiImage* Image(SceneObject* parent, const RectLayout& l, Color color = Color::White, const std::string& name = "Image") {
    auto* image = test::MakeRect(engine, parent, l, name)->AddComponent<UiImage>();
    image->SetColor(color);
    return image;
  }
  // The returned reference is the fixture's own list, which the next call refills. Copy out what
  // must be compared across two builds.
  const UiDrawList& Build() {
    BuildUiDrawList(engine, &test::SharedUiAtlas(), list);
    return list;
  }
  Engine engine;
  UiDrawList list;
};

// A 100 x 40 rectangle whose bottom-left corner is at (20, 30).
const RectLayout kBar{{0, 0}, {0, 0}, {0, 0}, {20, 30}, {100, 40}};

// The kept part of the rectangle and of the texture must match, so the picture is cut, not
// squeezed. For a quarter from the right, kBar spans x 20 to 120, so 25 of its 100 pixels stay: x
// 95 to 120, with u from 0.75 to 1. For half from the bottom, y stops at 30 + 20 = 50, and t goes
// from 1 at the bottom edge to 0.5 at the cut.
TEST_F(UiDrawListTest, ImagesShowThePartTheirFillAmountKeeps) {
  struct Case {
    const char* name;
    float amount;
    UiFillMethod method;
    UiFillOrigin origin;
    ScreenRect rect;
    ScreenRect uv;  // t runs down from the texture's top row
  };
  using M = UiFillMethod;
  using O = UiFillOrigin;
  const std::vector<Case> cases = {
      {"whole", 1.0f, M::Horizontal, O::Start, {{20, 30}, {120, 70}}, {{0, 1}, {1, 0}}},
      {"a quarter from the left", 0.25f, M::Horizontal, O::Start, {{20, 30}, {45, 70}}, {{0, 1}, {0.25f, 0}}},
      {"a quarter from the right", 0.25f, M::Horizontal, O::End, {{95, 30}, {120, 70}}, {{0.75f, 1}, {1, 0}}},
      {"half from the bottom", 0.5f, M::Vertical, O::Start, {{20, 30}, {120, 50}}, {{0, 1}, {1, 0.5f}}},
      {"a quarter from the top", 0.25f, M::Vertical, O::End, {{20, 60}, {120, 70}}, {{0, 0.25f}, {1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine fresh;
    test::ApplyScreen(fresh, 540, 960);
    SceneObject* canvas = test::MakeCanvas(fresh);
    canvas->GetComponent<Canvas>()->SetReferenceResolution({540, 960});
    auto* image = test::MakeRect(fresh, canvas, kBar)->AddComponent<UiImage>();
    image->SetTexture(Texture::Solid(4, 4, Color::White));
    image->SetFillMethod(c.method);
    image->SetFillOrigin(c.origin);
    image->SetFillAmount(c.amount);
    UiDrawList d;
    // The scene holds no text, so the list is built without a glyph atlas.
    BuildUiDrawList(fresh, nullptr, d);
    ASSERT_EQ(d.QuadCount(), 1u);
    ExpectRect(QuadRect(d, 0), c.rect);
    ExpectRect(QuadUv(d, 0), c.uv);
    // The kind travels as a float in the vertex, hence the cast before comparing.
    EXPECT_EQ(d.vertices[0].kind, static_cast<float>(UiQuadKind::Image));
  }
}

TEST_F(UiDrawListTest, AnEmptyFillDrawsNothingAndAGrowingFillGrowsTheQuad) {
  // Anchored to the middle of the right edge with a centred pivot: the centre lies at (540 - 40,
  // 480) = (500, 480), so the meter covers x 482 to 518 and y 280 to 680.
  UiImage* meter = Image(Canvas540(), {{1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-40, 0}, {36, 400}});
  meter->SetFillMethod(UiFillMethod::Vertical);
  meter->SetFillAmount(0.0f);
  // A fill of zero must leave the quad out altogether, not emit one of zero height.
  EXPECT_EQ(Build().QuadCount(), 0u);
  float lastTop = 280.0f;  // the meter's bottom edge: 480 - 200
  for (float amount : {0.1f, 0.5f, 0.9f, 1.0f}) {
    meter->SetFillAmount(amount);
    // Build has to run before list is read below, since it refills the list with the new amount. A
    // count of one also shows that quads of earlier builds don't pile up.
    ASSERT_EQ(Build().QuadCount(), 1u);
    const ScreenRect r = QuadRect(list, 0);
    EXPECT_NEAR(r.min.y, 280.0f, 1e-3f) << amount;
    EXPECT_NEAR(r.max.y, 280.0f + 400.0f * amount, 1e-3f) << amount;
    EXPECT_GT(r.max.y, lastTop);
    lastTop = r.max.y;
    EXPECT_NEAR(r.min.x, 540 - 40 - 18, 1e-3f);
    EXPECT_NEAR(r.max.x, 540 - 40 + 18, 1e-3f);
  }
}

// The screens have the same proportions as their references, so width and height give the same
// scale and the match value doesn't change the result. At 720 x 1280 over 540 x 960 the scale is
// 4/3, which takes the bar's bottom from 30 to 40 and its right edge from 120 to 160.
TEST_F(UiDrawListTest, CanvasScalingPlacesImagesOnEveryScreen) {
  struct Case {
    int w, h;
    Vec2 reference;
    float match;
    ScreenRect expected;
  };
  // kBar on canvases of two reference resolutions.
  const std::vector<Case> cases = {
      {540, 960, {540, 960}, 0.5f, {{20, 30}, {120, 70}}},
      {1080, 1920, {540, 960}, 0.5f, {{40, 60}, {240, 140}}},
      {540, 960, {1080, 1920}, 0.5f, {{10, 15}, {60, 35}}},
      {720, 1280, {540, 960}, 0.0f, {{20 * 4 / 3.f, 40}, {120 * 4 / 3.f, 70 * 4 / 3.f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    Engine fresh;
    test::ApplyScreen(fresh, c.w, c.h);
    SceneObject* canvas = test::MakeCanvas(fresh, c.match);
    canvas->GetComponent<Canvas>()->SetReferenceResolution(c.reference);
    test::MakeRect(fresh, canvas, kBar)->AddComponent<UiImage>();
    UiDrawList d;
    BuildUiDrawList(fresh, nullptr, d);
    ASSERT_EQ(d.QuadCount(), 1u);
    ExpectRect(QuadRect(d, 0), c.expected);
    // The list carries the screen size in pixels, not in canvas units.
    EXPECT_EQ(d.screen, Vec2(c.w, c.h));
  }
}

// The image sits under inner, inner under outer, and the alphas of enabled groups multiply with
// the colour's own: 0.5 from the outer group times 0.6 from the colour gives 0.3. A disabled inner
// group of 0.1 is skipped, which leaves 0.5.
TEST_F(UiDrawListTest, OpacityMultipliesDownTheTreeAndAnInvisibleSubtreeIsLeftOut) {
  struct Case {
    const char* name;
    float outer, inner;  // group alphas; negative: no group
    bool innerEnabled;
    float imageAlpha;
    float expected;  // the quad's alpha; 0: no quad
  };
  const std::vector<Case> cases = {
      {"no groups", -1, -1, true, 1.0f, 1.0f},
      {"two halves", 0.5f, 0.5f, true, 1.0f, 0.25f},
      {"the colour's own alpha too", 0.5f, -1, true, 0.6f, 0.3f},
      {"a disabled group does not count", 0.5f, 0.1f, false, 1.0f, 0.5f},
      {"a transparent group hides its subtree", 1.0f, 0.0f, true, 1.0f, 0.0f},
      {"a transparent image", -1, -1, true, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine fresh;
    test::ApplyScreen(fresh, 540, 960);
    SceneObject* outer = test::MakeRect(fresh, test::MakeCanvas(fresh), {});
    if (c.outer >= 0) outer->AddComponent<UiGroup>()->SetAlpha(c.outer);
    SceneObject* inner = test::MakeRect(fresh, outer, {});
    if (c.inner >= 0) {
      auto* g = inner->AddComponent<UiGroup>();
      g->SetAlpha(c.inner);
      g->SetEnabled(c.innerEnabled);
    }
    auto* image = test::MakeRect(fresh, inner, {})->AddComponent<UiImage>();
    image->SetColor(Color(0.2f, 0.4f, 0.6f, c.imageAlpha));
    UiDrawList d;
    BuildUiDrawList(fresh, nullptr, d);
    // The exact comparison works because the table writes a literal 0 for "no quad"; it is not a
    // computed product.
    if (c.expected == 0.0f) {
      EXPECT_EQ(d.QuadCount(), 0u);
      continue;
    }
    ASSERT_EQ(d.QuadCount(), 1u);
    for (int v = 0; v < 4; ++v) {
      // Alpha is a product and may round, so it gets a tolerance. Red must come through exactly as
      // it was set.
      EXPECT_NEAR(d.vertices[v].color.a, c.expected, 1e-6f);
      EXPECT_EQ(d.vertices[v].color.r, 0.2f) << "only alpha is touched";
    }
  }
}

TEST_F(UiDrawListTest, DrawsInCanvasThenHierarchyOrderAndLeavesOutWhatIsNotShown) {
  // The canvas that belongs on top is created first, so drawing in creation order would fail: only
  // the sort order puts it last.
  SceneObject* late = Canvas540(/*sortOrder=*/5);
  SceneObject* early = Canvas540(/*sortOrder=*/-1);
  Image(late, kBar, Color(1, 0, 0, 1), "OnTop");
  UiImage* parent = Image(early, kBar, Color(0, 1, 0, 1), "Parent");
  Image(&parent->GetObject(), kBar, Color(0, 0, 1, 1), "Child");
  Image(early, kBar, Color(1, 1, 0, 1), "Sibling");
  // Nothing to see: a tap area with no image, an image off, an inactive object, an image without a rectangle.
  test::MakeRect(engine, early, kBar, "Tap")->AddComponent<UiTapArea>();
  Image(early, kBar, Color::White, "Off")->SetEnabled(false);
  Image(early, kBar, Color::White, "Hidden")->GetObject().SetActive(false);
  engine.CreateObject("NoRect", &early->GetTransform())->AddComponent<UiImage>();
  const UiDrawList& d = Build();
  // The colours identify the images: the parent, then its child, then the parent's sibling, and
  // last the canvas with the higher sort order.
  const std::vector<Color> order = {Color(0, 1, 0, 1), Color(0, 0, 1, 1), Color(1, 1, 0, 1), Color(1, 0, 0, 1)};
  ASSERT_EQ(d.QuadCount(), order.size());
  for (size_t q = 0; q < order.size(); ++q) EXPECT_EQ(d.vertices[q * 4].color, order[q]) << q;
  // The child's rectangle is inside its parent's.
  ExpectRect(QuadRect(d, 1), {{40, 60}, {140, 100}});
}

// Font size follows the canvas scale, while the outline follows the screen alone. The third case
// tells them apart: a reference of 1080 x 1920 on a 540 x 960 screen halves the font to 24, yet
// the outline stays at 2.
TEST_F(UiDrawListTest, TextsAreGlyphQuadsAtTheCanvasScaleWithTheOutline) {
  struct Case {
    int w, h;
    Vec2 reference;
    float fontPx;     // expected drawn size of a 48-unit text
    float outlinePx;  // 2 px on the 540 x 960 screen, in proportion elsewhere
  };
  const std::vector<Case> cases = {
      {540, 960, {540, 960}, 48, 2},
      {1080, 1920, {540, 960}, 96, 4},
      {540, 960, {1080, 1920}, 24, 2},
      {270, 480, {540, 960}, 24, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    Engine fresh;
    test::ApplyScreen(fresh, c.w, c.h);
    SceneObject* canvas = test::MakeCanvas(fresh);
    canvas->GetComponent<Canvas>()->SetReferenceResolution(c.reference);
    // Anchored along the whole top edge, so a width of 0 means as wide as the canvas; the
    // rectangle is 100 units high and starts 20 units below the top.
    SceneObject* label = test::MakeRect(fresh, canvas, {{0, 1}, {1, 1}, {0.5f, 1}, {0, -20}, {0, 100}});
    auto* text = label->AddComponent<UiText>();
    text->SetText("LEVEL 3");
    text->SetFontSize(48);
    text->SetAlignment(UiTextAlignment::Top);
    text->SetColor(Color(1, 1, 1, 0.5f));
    UiDrawList d;
    GlyphAtlas& atlas = test::SharedUiAtlas();
    BuildUiDrawList(fresh, &atlas, d);
    ASSERT_EQ(d.QuadCount(), 6u) << "one per glyph, none for the space";
    // The expected quads come from the same layout function, given the already scaled font size,
    // the label's screen rectangle and {0.5, 1} for Top. This test therefore checks what the list
    // passes to the layout; the layout's own results are tested separately.
    const TextLayout want = LayoutText(atlas, "LEVEL 3", c.fontPx, label->GetComponent<UiRect>()->GetScreenRect(),
                                       {0.5f, 1.0f});
    ASSERT_EQ(want.quads.size(), 6u);
    for (size_t q = 0; q < 6; ++q) {
      ExpectRect(QuadRect(d, q), want.quads[q].rect);
      const UiVertex& v = d.vertices[q * 4];
      EXPECT_EQ(v.kind, static_cast<float>(UiQuadKind::Text));
      EXPECT_FLOAT_EQ(v.pixelsPerTexel, c.fontPx / atlas.BakeEmPx());
      EXPECT_FLOAT_EQ(v.outlinePx, c.outlinePx);
      EXPECT_EQ(v.color, Color(1, 1, 1, 0.5f));
    }
    // The text hangs from the top of its rectangle, 20 units under the screen's top edge, centred across.
    EXPECT_NEAR(want.box.max.y, c.h - 20.0f * c.fontPx / 48.0f, 1.0f);
    // A pixel of tolerance leaves room for a pen start rounded to whole pixels.
    EXPECT_NEAR(want.box.Center().x, c.w / 2.0f, 1.0f);
  }
}

TEST_F(UiDrawListTest, AScaledElementScalesItsTextAndImagesAboutItsPivot) {
  SceneObject* canvas = Canvas540();
  RectLayout punched{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}};
  // The 100 x 40 box is centred on (270, 480) and doubles about that pivot to 200 x 80, giving x
  // 170 to 370 and y 440 to 520.
  punched.scale = {2, 2};
  SceneObject* box = test::MakeRect(engine, canvas, punched);
  box->AddComponent<UiImage>();
  auto* text = box->AddComponent<UiText>();
  text->SetText("I");
  text->SetFontSize(20);
  const UiDrawList& d = Build();
  ASSERT_EQ(d.QuadCount(), 2u);
  ExpectRect(QuadRect(d, 0), {{170, 440}, {370, 520}});
  // Vertex 4 is the first of the second quad, the glyph, since the image on the same object is
  // drawn before its text. The element's scale multiplies the font size: 2 * 20 = 40 pixels.
  EXPECT_FLOAT_EQ(d.vertices[4].pixelsPerTexel, 2 * 20 / test::SharedUiAtlas().BakeEmPx());
  const ScreenRect glyph = QuadRect(d, 1);
  EXPECT_NEAR(glyph.Center().x, 270.0f, 2.0f) << "centred on the pivot";
}

// Plain images and text fit into whichever batch is open, and a batch without a texture takes the
// first one that arrives: plain, a, plain, a and text make a single batch with a. Taking turns a,
// b, a needs three, because merging the two a's would change the drawing order.
TEST_F(UiDrawListTest, QuadsShareABatchUntilAnotherImageTextureIsNeeded) {
  auto a = Texture::Solid(2, 2, Color::White), b = Texture::Solid(2, 2, Color::Red);
  struct Case {
    const char* name;
    std::vector<std::shared_ptr<Texture>> images;  // null: a plain colour
    bool withText;
    std::vector<std::shared_ptr<Texture>> batches;
  };
  const std::vector<Case> cases = {
      {"plain images and text", {nullptr, nullptr, nullptr}, true, {nullptr}},
      {"one texture among plain ones", {nullptr, a, nullptr, a}, true, {a}},
      {"two textures taking turns", {a, b, a}, false, {a, b, a}},
      {"the same texture twice in a row", {a, a, nullptr, b, b}, true, {a, b}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine fresh;
    test::ApplyScreen(fresh, 540, 960);
    SceneObject* canvas = test::MakeCanvas(fresh);
    for (const auto& t : c.images) {
      auto* image = test::MakeRect(fresh, canvas, kBar)->AddComponent<UiImage>();
      if (t) image->SetTexture(t);
    }
    if (c.withText) test::MakeRect(fresh, canvas, {})->AddComponent<UiText>()->SetText("Hi");
    UiDrawList d;
    BuildUiDrawList(fresh, &test::SharedUiAtlas(), d);
    ASSERT_EQ(d.batches.size(), c.batches.size());
    // Running end of the batches so far. Each batch must start there, and the last must end at the
    // index count, so no index is skipped or drawn twice.
    std::uint32_t next = 0;
    for (size_t i = 0; i < d.batches.size(); ++i) {
      EXPECT_EQ(d.batches[i].texture, c.batches[i]) << i;
      EXPECT_EQ(d.batches[i].firstIndex, next) << "batches follow each other";
      next += d.batches[i].indexCount;
    }
    EXPECT_EQ(next, d.indices.size());
    // Four vertices and six indices make a quad, as two triangles.
    EXPECT_EQ(d.indices.size(), d.QuadCount() * 6);
  }
}

}  // namespace
}  // namespace sk
