// Every text of the shipped interface, on every page and in the notice of a bad level file, fits where it
// is drawn, on a 540 x 960 phone, on one twice as large and in a 960 x 540 landscape window: its lines stay
// inside its own rectangle, inside the panel or button that frames it and inside the screen's safe margin;
// the result pages' headlines stay inside their panels even at the top of their pulse, keep the headline
// size, and their panels keep clear of the tan meter and of its arrow wherever the tan puts it. Measured
// from the laid-out lines (no GL needed).
#include "engine/render/ui_draw_list.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "tests/engine/render/ui_font_test_util.h"
#include "tests/game/game_scene_fixture.h"
#include "ui/tan_bar.h"

#include <gtest/gtest.h>

#include <string>

namespace sk {
namespace {

// The entry animation's pulse peaks at this scale.
constexpr float kPulsePeak = 1.2f;

bool Inside(const ScreenRect& inner, const ScreenRect& outer, float inset = 0.0f) {
  constexpr float kSlack = 0.75f;  // a line's pen snaps to whole pixels
  return inner.min.x >= outer.min.x + inset - kSlack && inner.max.x <= outer.max.x - inset + kSlack &&
         inner.min.y >= outer.min.y + inset - kSlack && inner.max.y <= outer.max.y - inset + kSlack;
}

std::string Describe(const ScreenRect& r) {
  return "[" + std::to_string(r.min.x) + ", " + std::to_string(r.min.y) + "] - [" + std::to_string(r.max.x) +
         ", " + std::to_string(r.max.y) + "]";
}

// The nearest object above with an image: the panel or button that frames the text.
const SceneObject* FrameOf(const SceneObject& o) {
  for (const SceneObject* p = o.Parent(); p; p = p->Parent())
    if (p->GetComponent<UiImage>() && p->GetComponent<UiRect>()) return p;
  return nullptr;
}

class PageTextFitTest : public test::GameSceneTest {};

TEST_F(PageTextFitTest, EveryTextStaysInsideItsBoxItsFrameAndTheScreen) {
  GlyphAtlas& atlas = test::SharedUiAtlas();
  BootToGame();
  ASSERT_FALSE(HasFatalFailure());
  // The notice a bad level file puts up (--watch), with a reason as long as they come: a deep path, the
  // object and the field.
  SceneObject* notice = engine.FindObject("Canvas/Notice");
  ASSERT_NE(notice, nullptr);
  notice->GetComponent<UiText>()->SetText(
      "/home/someone/projects/beach-levels/work-in-progress/07_the_long_gauntlet_again.json: object 14 "
      "(Seagull), field '_movePointsOffsets': expected a list of [x, y, z] points, got a list of 2 values");
  struct Screen {
    int w, h;
  };
  for (const Screen s : {Screen{540, 960}, Screen{1080, 1920}, Screen{960, 540}}) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
    engine.GetInput().SetScreenSize(s.w, s.h);
    Frames(1);  // a new size takes at the next frame
    ASSERT_EQ(engine.GetInput().ScreenSize(), Vec2(s.w, s.h));
    const ScreenRect screen{{0, 0}, {float(s.w), float(s.h)}};
    const float margin = 0.04f * std::min(s.w, s.h);
    // The outline reaches this far past the glyphs (2 px on the 540 x 960 screen).
    const float outline = UiTextStyle{}.OutlinePx({float(s.w), float(s.h)});
    int texts = 0;
    // Pages that are hidden now are measured as they would show.
    for (UiText* t : engine.FindObjectsOfType<UiText>(/*includeInactive=*/true)) {
      const SceneObject& o = t->GetObject();
      if (t->GetText().empty() || o.Path().rfind("Canvas/", 0) != 0) continue;
      SCOPED_TRACE(o.Path());
      ++texts;
      o.GetTransform().SetLocalScale(glm::vec3(1.0f));
      const ScreenRect box = DrawnTextBox(atlas, *t);
      const ScreenRect own = o.GetComponent<UiRect>()->GetScreenRect();
      EXPECT_TRUE(Inside(box, own)) << Describe(box) << " overflows its rectangle " << Describe(own);
      ScreenRect safe = screen;
      safe.min.x += margin;
      safe.max.x -= margin;
      EXPECT_TRUE(Inside(box, safe, outline)) << Describe(box) << " leaves the safe margin";
      if (const SceneObject* frame = FrameOf(o)) {
        const ScreenRect f = frame->GetComponent<UiRect>()->GetScreenRect();
        EXPECT_TRUE(Inside(box, f, outline)) << Describe(box) << " runs past " << frame->Path() << " " << Describe(f);
      }
    }
    EXPECT_GE(texts, 20) << "every page's texts were measured";

    const ScreenRect meter = engine.FindObject("Canvas/TanMeter")->GetComponent<UiRect>()->GetScreenRect();
    // The arrow rides beside the meter from no tan to a burn: the rectangle it sweeps.
    TanBar* tanBar = TanBar::Instance();
    ASSERT_NE(tanBar, nullptr);
    const UiRect* arrowRect = engine.FindObject("Canvas/TanMeter/Arrow")->GetComponent<UiRect>();
    tanBar->SetTan(0.0f);
    ScreenRect arrow = arrowRect->GetScreenRect();
    tanBar->SetTan(1.0f);
    arrow.min = glm::min(arrow.min, arrowRect->GetScreenRect().min);
    arrow.max = glm::max(arrow.max, arrowRect->GetScreenRect().max);
    for (const char* page : {"Canvas/WinPage", "Canvas/LosePage"}) {
      SCOPED_TRACE(page);
      SceneObject* headline = engine.FindObject(std::string(page) + "/Panel/Headline");
      ASSERT_NE(headline, nullptr);
      const UiText* t = headline->GetComponent<UiText>();
      const UiLayout layout = ResolveUiLayout(*headline);
      EXPECT_GE(DrawnFontPx(atlas, *t, layout) / layout.unitsToPixels, 48.0f) << "a headline's size";
      const ScreenRect panel = headline->Parent()->GetComponent<UiRect>()->GetScreenRect();
      headline->GetTransform().SetLocalScale(glm::vec3(kPulsePeak));
      const ScreenRect peak = DrawnTextBox(atlas, *t);
      headline->GetTransform().SetLocalScale(glm::vec3(1.0f));
      EXPECT_TRUE(Inside(peak, panel, outline)) << Describe(peak) << " at the pulse's peak runs past the panel "
                                                << Describe(panel);
      EXPECT_TRUE(panel.max.x <= meter.min.x || meter.max.x <= panel.min.x || panel.max.y <= meter.min.y ||
                  meter.max.y <= panel.min.y)
          << "the panel " << Describe(panel) << " keeps clear of the tan meter " << Describe(meter);
      EXPECT_TRUE(panel.max.x <= arrow.min.x || arrow.max.x <= panel.min.x || panel.max.y <= arrow.min.y ||
                  arrow.max.y <= panel.min.y)
          << "the panel " << Describe(panel) << " keeps clear of the tan meter's arrow " << Describe(arrow);
    }
  }
}

}  // namespace
}  // namespace sk
