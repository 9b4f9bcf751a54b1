// The shipped game scene's interface drawn offscreen at 540 x 960 on its waiting page: the title, the level,
// the drag hint and the tap hint show as outlined text where their rectangles are, inside the safe margin and
// clear of the tan meter, whose fill grows up its bar with the tan; every text of the scene is in the font.
// The pictures are kept under the build folder.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/gl.h"
#include "engine/render/png_writer.h"
#include "engine/render/text_layout.h"
#include "engine/render/ui_renderer.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/flow/game_controller.h"
#include "tests/engine/render/gl_test_context.h"
#include "tests/game/game_scene_fixture.h"
#include "ui/tan_bar.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

using sk::testing::Near;
using sk::testing::PixelAt;
using sk::testing::Rgba;

constexpr int kW = 540, kH = 960;
// A sand colour behind the interface, as the beach would be.
const Rgba kSand{242, 221, 164, 255};

// The shipped scene booted as the game-scene tests boot it (540 x 960, network off).
class WaitingPagePictureTest : public test::GameSceneTest {
 protected:
  bool BootToWaitingPage() {
    BootToGame();
    return !HasFatalFailure();
  }
  std::vector<std::uint8_t> Draw(OffscreenGlContext& gl, UiRenderer& ui) {
    glClearColor(kSand.r / 255.0f, kSand.g / 255.0f, kSand.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ui.Draw(engine, kW, kH);
    return gl.ReadPixelsRgba();
  }
  // Bottom-up, as the interface places things.
  static Rgba At(const std::vector<std::uint8_t>& px, int x, int y) { return PixelAt(px, kW, x, kH - 1 - y); }
  ScreenRect RectOf(const char* path) { return engine.FindObject(path)->GetComponent<UiRect>()->GetScreenRect(); }
};

struct Counts {
  int ink = 0, rim = 0, other = 0;
};

Counts CountIn(const std::vector<std::uint8_t>& px, const ScreenRect& r) {
  Counts c;
  for (int y = std::max(0, int(r.min.y)); y < std::min(kH, int(r.max.y)); ++y)
    for (int x = std::max(0, int(r.min.x)); x < std::min(kW, int(r.max.x)); ++x) {
      const Rgba p = PixelAt(px, kW, x, kH - 1 - y);
      if (Near(p, kSand, 2)) continue;
      if (p.r > 240 && p.g > 240 && p.b > 240) ++c.ink;
      else if (p.r < 50 && p.g < 50 && p.b < 70) ++c.rim;
      else ++c.other;
    }
  return c;
}

TEST_F(WaitingPagePictureTest, TheTitleAndTheHintAreReadableAndTheTanMeterFillsWithTheTan) {
  SK_OPEN_GL_OR_SKIP(gl, kW, kH);
  LogCapture log;
  ASSERT_TRUE(assets_.File("scenes/Game.json").size() > 0);
  ASSERT_TRUE(BootToWaitingPage()) << "the game scene did not come up";
  UiRenderer ui;
  ASSERT_TRUE(ui.Init(SK_SOURCE_ASSETS_DIR)) << ui.Error();
  auto px = Draw(*gl, ui);
  EXPECT_EQ(engine.FindObject("Canvas/WaitingPage/Level")->GetComponent<UiText>()->GetText(), "LEVEL 1");
  std::string error;
  ASSERT_TRUE(WritePng(std::filesystem::path(SK_TEST_ARTIFACTS_DIR) / "waiting_page.png", kW, kH, px, error))
      << error;

  // Each label's text is white ink in a dark rim, as large as a phone needs, within the safe margin.
  const float margin = 0.04f * kW;
  struct Label {
    const char* path;
    float minFontPx;
  };
  for (const Label& l : {Label{"Canvas/WaitingPage/Title", 48}, Label{"Canvas/WaitingPage/Level", 24},
                         Label{"Canvas/WaitingPage/DragHint", 48},
                         Label{"Canvas/WaitingPage/DragCaption", 24}, Label{"Canvas/WaitingPage/Hint", 24}}) {
    SCOPED_TRACE(l.path);
    const ScreenRect r = RectOf(l.path);
    const UiText* text = engine.FindObject(l.path)->GetComponent<UiText>();
    EXPECT_GE(text->GetFontSize() * r.Size().x / engine.FindObject(l.path)->GetComponent<UiRect>()->GetSize().x,
              l.minFontPx);
    const Counts c = CountIn(px, r);
    EXPECT_GT(c.ink, 1000);
    EXPECT_GT(c.rim, 300);
    // The text, rim and all, keeps inside the margin: the columns beside it are bare sand.
    const Counts left = CountIn(px, {{0, r.min.y}, {margin, r.max.y}});
    const Counts right = CountIn(px, {{kW - margin, r.min.y}, {float(kW), r.max.y}});
    EXPECT_EQ(left.ink + left.rim + left.other, 0);
    EXPECT_EQ(right.ink + right.rim + right.other, 0);
    const ScreenRect meter = RectOf("Canvas/TanMeter");
    const bool apart = r.max.y <= meter.min.y || meter.max.y <= r.min.y || r.max.x <= meter.min.x || meter.max.x <= r.min.x;
    EXPECT_TRUE(apart) << "the label keeps clear of the tan meter";
  }

  // The tan meter's fill rises from the bottom of its bar with the tan, green at the bottom, red near the top.
  const ScreenRect bar = RectOf("Canvas/TanMeter");
  const int column = static_cast<int>(bar.Center().x) + 6;  // beside the arrow's path
  const Rgba empty = At(px, column, static_cast<int>(bar.Center().y));  // the back alone: nothing filled yet
  auto filled = [&](int y) { return !Near(At(px, column, y), empty, 12); };
  int lastTop = static_cast<int>(bar.min.y);
  for (float tan : {0.2f, 0.5f, 0.9f}) {
    SCOPED_TRACE(tan);
    TanBar::Instance()->SetTan(tan);
    px = Draw(*gl, ui);
    int top = static_cast<int>(bar.min.y);
    while (top < kH && filled(top)) ++top;
    EXPECT_NEAR(top, bar.min.y + tan * bar.Size().y, 2.0f);
    EXPECT_GT(top, lastTop);
    EXPECT_FALSE(filled(top + 3)) << "the part above the fill is not filled";
    const Rgba low = At(px, column, static_cast<int>(bar.min.y) + 4);
    EXPECT_GT(low.g, 2 * low.r / 3 + 40) << "green at the bottom: " << low;
    lastTop = top;
  }
  const Rgba high = At(px, column, lastTop - 6);
  EXPECT_GT(high.r, 180) << high;
  EXPECT_LT(high.g, high.r * 3 / 5) << "red towards the top of a full tan: " << high;
  ASSERT_TRUE(WritePng(std::filesystem::path(SK_TEST_ARTIFACTS_DIR) / "waiting_page_tan.png", kW, kH, px, error))
      << error;
  // Every character of every text in the scene, shown or not yet, is in the font (none draws as a box).
  for (UiText* t : engine.FindObjectsOfType<UiText>(/*includeInactive=*/true))
    for (char32_t c : DecodeUtf8(t->GetText()))
      EXPECT_TRUE(c == U' ' || c == U'\n' || ui.Atlas()->HasGlyph(c)) << t->GetObject().Name() << " U+" << std::hex
                                                                      << static_cast<uint32_t>(c);
  for (const LogLine& l : log.Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

}  // namespace
}  // namespace sk
