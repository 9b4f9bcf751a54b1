// The pause page and the settings page of the shipped scene drawn offscreen at 540 x 960: every text is
// outlined white ink as large as a phone needs (headlines 48 px, the rest 24 px), every control is a touch
// target of at least 64 px, no two controls overlap, and all of it keeps inside the safe margin. The
// pictures are kept under the build folder.
#include "engine/core/log.h"
#include "engine/render/gl.h"
#include "engine/render/png_writer.h"
#include "engine/render/ui_renderer.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "tests/engine/render/gl_test_context.h"
#include "tests/game/game_scene_fixture.h"
#include "ui/pause_menu.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

using sk::testing::PixelAt;
using sk::testing::Rgba;

constexpr int kW = 540, kH = 960;
const Rgba kSand{242, 221, 164, 255};

class PausePagesPictureTest : public test::GameSceneTest {
 protected:
  std::vector<std::uint8_t> Draw(OffscreenGlContext& gl, UiRenderer& ui) {
    glClearColor(kSand.r / 255.0f, kSand.g / 255.0f, kSand.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ui.Draw(engine, kW, kH);
    return gl.ReadPixelsRgba();
  }
  // Checks the shown page under `root` and saves its picture.
  void Check(const std::vector<std::uint8_t>& px, const char* root, const char* headline, size_t minControls,
             const char* png) {
    SCOPED_TRACE(root);
    const float margin = 0.04f * kW;
    // A corner inside the safe margin, where no page puts anything.
    const Rgba backdrop = PixelAt(px, kW, 4, kH - 1 - 4);
    auto inside = [&](const ScreenRect& r) {
      return r.min.x >= margin - 0.5f && r.max.x <= kW - margin + 0.5f && r.min.y >= 0 && r.max.y <= kH;
    };
    std::vector<ScreenRect> controls;
    for (UiButton* b : engine.FindObjectsOfType<UiButton>()) {
      SceneObject& o = b->GetObject();
      if (!o.ActiveInHierarchy() || o.Path().rfind(root, 0) != 0) continue;
      const ScreenRect r = o.GetComponent<UiRect>()->GetScreenRect();
      EXPECT_GE(r.Size().x, 64) << o.Path();
      EXPECT_GE(r.Size().y, 64) << o.Path();
      EXPECT_TRUE(inside(r)) << o.Path();
      for (const ScreenRect& other : controls)
        EXPECT_TRUE(r.max.y <= other.min.y || other.max.y <= r.min.y || r.max.x <= other.min.x ||
                    other.max.x <= r.min.x)
            << o.Path() << " overlaps another control";
      controls.push_back(r);
    }
    EXPECT_GE(controls.size(), minControls);
    int texts = 0;
    for (UiText* t : engine.FindObjectsOfType<UiText>()) {
      SceneObject& o = t->GetObject();
      if (!o.ActiveInHierarchy() || o.Path().rfind(root, 0) != 0) continue;
      ++texts;
      const UiRect* rect = o.GetComponent<UiRect>();
      const ScreenRect r = rect->GetScreenRect();
      const float pixels = t->GetFontSize() * r.Size().x / rect->GetSize().x;
      EXPECT_GE(pixels, o.Path() == std::string(root) + "/" + headline ? 48 : 24) << o.Path();
      EXPECT_TRUE(inside(r)) << o.Path();
      int ink = 0, rim = 0;
      for (int y = std::max(0, int(r.min.y)); y < std::min(kH, int(r.max.y)); ++y)
        for (int x = std::max(0, int(r.min.x)); x < std::min(kW, int(r.max.x)); ++x) {
          const Rgba p = PixelAt(px, kW, x, kH - 1 - y);
          // The page's own backdrop is neither ink nor rim, however dark it is.
          if (sk::testing::Near(p, backdrop, 6)) continue;
          if (p.r > 240 && p.g > 240 && p.b > 240) ++ink;
          else if (p.r < 50 && p.g < 50 && p.b < 70) ++rim;
        }
      EXPECT_GT(ink, 60) << o.Path() << " shows white ink";
      EXPECT_GT(rim, 20) << o.Path() << " has its dark rim";
    }
    EXPECT_GE(texts, 4);
    std::string error;
    EXPECT_TRUE(WritePng(std::filesystem::path(SK_TEST_ARTIFACTS_DIR) / png, kW, kH, px, error)) << error;
  }
};

TEST_F(PausePagesPictureTest, ThePauseAndSettingsPagesAreReadableTouchSizedAndInsideTheMargin) {
  SK_OPEN_GL_OR_SKIP(gl, kW, kH);
  LogCapture log;
  UseFixtureLevel("e2e/three_pieces.json");
  BootToGame();
  ASSERT_FALSE(HasFatalFailure());
  UiRenderer ui;
  ASSERT_TRUE(ui.Init(SK_SOURCE_ASSETS_DIR)) << ui.Error();
  // The waiting page's settings button and the play page's pause button are controls of their pages too.
  Check(Draw(*gl, ui), "Canvas/WaitingPage", "Title", 1, "waiting_page_with_settings.png");
  Tap();
  Frames(30);
  ASSERT_TRUE(RequestGamePause());
  Frames(1);
  Check(Draw(*gl, ui), "Canvas/PausePage", "Headline", 3, "pause_page.png");
  PauseMenu::Instance()->OpenSettings();
  Frames(1);
  Check(Draw(*gl, ui), "Canvas/SettingsPage", "Headline", 7, "settings_page.png");
  for (const LogLine& l : log.Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

}  // namespace
}  // namespace sk
