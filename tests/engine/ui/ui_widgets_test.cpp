// Opacity through nested groups, fill amounts kept within 0..1 and the filled part of an image, text
// alignment points, and widget fields loaded from data.
#include "engine/serial/data_json.h"
#include "engine/ui/ui_group.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "tests/engine/ui/ui_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace sk {
namespace {

// Values go into the widgets through setters or from JSON, and the tests read back what the
// widgets make of them: opacity multiplied over the enabled groups above, amounts clamped to their
// range, and the part of a rectangle that is filled. Loading takes two steps: Reflect lists a
// widget's fields in a FieldLister, then LoadFields writes the JSON values to them by name. The
// widget must therefore still exist when LoadFields runs.
TEST(UiGroupTest, OpacityMultipliesDownTheTree) {
  struct Case {
    const char* name;
    std::vector<float> alphas;  // one group per level, outermost first; negative: no group on that level
    std::vector<bool> enabled;  // per level; missing entries are enabled
    float imageAlpha;
    float expected;
  };
  const std::vector<Case> cases = {
      {"no groups", {-1, -1}, {}, 1.0f, 1.0f},
      {"one group", {0.5f}, {}, 1.0f, 0.5f},
      {"two nested halves", {0.5f, 0.5f}, {}, 1.0f, 0.25f},
      {"three levels with a gap", {0.5f, -1, 0.4f}, {}, 1.0f, 0.2f},
      {"the image's own alpha too", {0.5f}, {}, 0.8f, 0.4f},
      {"a transparent group hides everything below", {1.0f, 0.0f, 1.0f}, {}, 1.0f, 0.0f},
      {"a disabled group does not count", {0.5f, 0.5f}, {true, false}, 1.0f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    SceneObject* parent = test::MakeCanvas(engine);
    for (size_t i = 0; i < c.alphas.size(); ++i) {
      parent = test::MakeRect(engine, parent, {});
      // A level without a group still gets its rectangle, so the product has to pass through it to
      // the groups further up.
      if (c.alphas[i] >= 0) {
        auto* g = parent->AddComponent<UiGroup>();
        g->SetAlpha(c.alphas[i]);
        if (i < c.enabled.size()) g->SetEnabled(c.enabled[i]);
      }
    }
    SceneObject* leaf = test::MakeRect(engine, parent, {}, "Leaf");
    auto* image = leaf->AddComponent<UiImage>();
    image->SetColor(Color(1, 1, 1, c.imageAlpha));
    // The expected value includes the image's own alpha while EffectiveAlpha covers the groups
    // alone, so it is divided out: 0.4 / 0.8 = 0.5. A case must not use an image alpha of 0.
    EXPECT_NEAR(UiGroup::EffectiveAlpha(*leaf), c.expected / c.imageAlpha, 1e-6f);
    EXPECT_NEAR(image->GetEffectiveColor().a, c.expected, 1e-6f);
    EXPECT_EQ(image->GetEffectiveColor().r, 1.0f);  // only alpha is touched
  }
}

TEST(UiGroupTest, FlagsAndAlphaClamp) {
  Engine engine;
  SceneObject* outer = test::MakeRect(engine, test::MakeCanvas(engine), {});
  SceneObject* inner = test::MakeRect(engine, outer, {});
  auto* og = outer->AddComponent<UiGroup>();
  auto* ig = inner->AddComponent<UiGroup>();
  EXPECT_TRUE(UiGroup::EffectiveInteractable(*inner));
  // Only the outer flag changes. The inner group's own flag is still on, yet it reads as off,
  // because one group switched off on the way up is enough.
  og->SetInteractable(false);
  EXPECT_FALSE(UiGroup::EffectiveInteractable(*inner));
  // The canvas object above the outer group is untouched: flags work downwards only.
  EXPECT_TRUE(UiGroup::EffectiveInteractable(outer->GetTransform().Parent()->GetObject()));
  // The other direction: a flag on the inner group does not reach the outer one.
  ig->SetBlocksRaycasts(false);
  EXPECT_FALSE(UiGroup::EffectiveBlocksRaycasts(*inner));
  EXPECT_TRUE(UiGroup::EffectiveBlocksRaycasts(*outer));

  struct Case {
    float set, read;
  };
  // NaN compares false with both limits, so a plain comparison may let it through; here it has to
  // read as 0.
  for (Case c : std::vector<Case>{{0.3f, 0.3f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {std::nanf(""), 0.0f}}) {
    ig->SetAlpha(c.set);
    EXPECT_FLOAT_EQ(ig->GetAlpha(), c.read) << c.set;
  }
}

TEST(UiImageTest, FillAmountStaysWithinZeroAndOne) {
  Engine engine;
  auto* image = test::MakeRect(engine, test::MakeCanvas(engine), {})->AddComponent<UiImage>();
  // A new image is completely filled.
  EXPECT_EQ(image->GetFillAmount(), 1.0f);
  struct Case {
    float set, read;
  };
  for (Case c : std::vector<Case>{{0.5f, 0.5f}, {1.7f, 1.0f}, {-0.2f, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f},
                                  {std::numeric_limits<float>::infinity(), 1.0f}, {std::nanf(""), 0.0f}}) {
    image->SetFillAmount(c.set);
    EXPECT_FLOAT_EQ(image->GetFillAmount(), c.read) << c.set;
  }
  // A value from data outside the range reads clamped too.
  FieldLister fields;
  // The lister refers to this image's fields, so the load below changes the image itself.
  image->Reflect(fields);
  LoadContext ctx;
  // The enum fields are given by name, and 2.5 is accepted by the load although it reads back as
  // 1.
  LoadFields(fields, Json::parse(R"({"fillAmount": 2.5, "fillMethod": "Vertical", "fillOrigin": "End"})"), ctx);
  EXPECT_EQ(image->GetFillAmount(), 1.0f);
  EXPECT_EQ(image->GetFillMethod(), UiFillMethod::Vertical);
  EXPECT_EQ(image->GetFillOrigin(), UiFillOrigin::End);
}

// A quarter of the 200 pixel width is 50: from Start it covers 440 to 490, from End 590 to 640. A
// quarter of the height is 25, giving 910 to 935 or 985 to 1010. The texture coordinates are cut
// by the same share at the same end, so the picture is cropped and not squeezed.
TEST(UiImageTest, FilledPartFollowsMethodAndOrigin) {
  struct Case {
    UiFillMethod method;
    UiFillOrigin origin;
    ScreenRect screen;
    ScreenRect uv;
  };
  // A 200 x 100 image at the reference size, whose rectangle is (440, 910) - (640, 1010), a quarter filled.
  const std::vector<Case> cases = {
      {UiFillMethod::Horizontal, UiFillOrigin::Start, {{440, 910}, {490, 1010}}, {{0, 0}, {0.25f, 1}}},
      {UiFillMethod::Horizontal, UiFillOrigin::End, {{590, 910}, {640, 1010}}, {{0.75f, 0}, {1, 1}}},
      {UiFillMethod::Vertical, UiFillOrigin::Start, {{440, 910}, {640, 935}}, {{0, 0}, {1, 0.25f}}},
      {UiFillMethod::Vertical, UiFillOrigin::End, {{440, 985}, {640, 1010}}, {{0, 0.75f}, {1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << "/" << static_cast<int>(c.origin));
    Engine engine;
    // At this size one unit is one pixel, and a quarter is exact in binary, so the results can be
    // compared without a tolerance.
    test::ApplyScreen(engine, 1080, 1920);
    test::RectLayout layout;
    layout.size = {200, 100};
    auto* image = test::MakeRect(engine, test::MakeCanvas(engine), layout)->AddComponent<UiImage>();
    image->SetFillMethod(c.method);
    image->SetFillOrigin(c.origin);
    image->SetFillAmount(0.25f);
    EXPECT_EQ(image->GetFilledScreenRect(), c.screen);
    EXPECT_EQ(image->GetFilledUv(), c.uv);
  }
}

// The alignment point is a fraction of the rectangle with y going up, so the top is 1 and the
// bottom is 0.
TEST(UiTextTest, AlignmentPointsAndData) {
  Engine engine;
  auto* text = test::MakeRect(engine, test::MakeCanvas(engine), {})->AddComponent<UiText>();
  struct Case {
    UiTextAlignment a;
    Vec2 point;
  };
  for (Case c : std::vector<Case>{{UiTextAlignment::TopLeft, {0, 1}},
                                  {UiTextAlignment::Center, {0.5f, 0.5f}},
                                  {UiTextAlignment::Right, {1, 0.5f}},
                                  {UiTextAlignment::BottomRight, {1, 0}}}) {
    text->SetAlignment(c.a);
    EXPECT_EQ(text->GetAlignmentPoint(), c.point);
  }
  FieldLister fields;
  text->Reflect(fields);
  LoadContext ctx;
  // Sets an alignment the loop above never used, so the check on it cannot pass on a value left
  // over from there.
  LoadFields(fields, Json::parse(R"({"text": "Level 3", "fontSize": 48, "color": "#FF0000", "alignment": "Top"})"), ctx);
  EXPECT_EQ(text->GetText(), "Level 3");
  EXPECT_EQ(text->GetFontSize(), 48.0f);
  EXPECT_EQ(text->GetColor(), Color::Red);
  EXPECT_EQ(text->GetAlignment(), UiTextAlignment::Top);
  LoadContext bad;
  // "Middle" names no alignment. The load has to throw and not settle quietly on some other value.
  EXPECT_THROW(LoadFields(fields, Json::parse(R"({"alignment": "Middle"})"), bad), FieldError);
}

}  // namespace
}  // namespace sk
