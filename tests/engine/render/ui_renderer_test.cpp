// The interface pass on the offscreen context: images land on their pixels with their colour, fill amount,
// opacity and upright texture; text shows white ink inside a dark rim and nothing past its box; the whole
// screen takes one draw call; a missing shader folder is one error line and no drawing.
#include "engine/core/log.h"
#include "engine/fx/texture.h"
#include "engine/render/gl.h"
#include "engine/render/png_writer.h"
#include "engine/render/text_layout.h"
#include "engine/render/ui_renderer.h"
#include "engine/ui/ui_group.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "tests/engine/render/gl_test_context.h"
#include "tests/engine/ui/ui_test_util.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

using sk::testing::Near;
using sk::testing::PixelAt;
using sk::testing::Rgba;
using test::RectLayout;

constexpr int kW = 540, kH = 960;
const Rgba kBackground{40, 120, 200, 255};

// RGBA of a pixel given bottom-up, as the interface places things.
Rgba At(const std::vector<std::uint8_t>& px, int x, int y) { return PixelAt(px, kW, x, kH - 1 - y); }

RectLayout Box(float x, float y, float w, float h) { return {{0, 0}, {0, 0}, {0, 0}, {x, y}, {w, h}}; }

class UiRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ApplyScreen(engine, kW, kH);
    canvas = test::MakeCanvas(engine);
    canvas->GetComponent<Canvas>()->SetReferenceResolution({kW, kH});
  }
  UiImage* Image(const RectLayout& l, Color c, SceneObject* parent = nullptr) {
    auto* image = test::MakeRect(engine, parent ? parent : canvas, l)->AddComponent<UiImage>();
    image->SetColor(c);
    return image;
  }
  std::vector<std::uint8_t> Draw(OffscreenGlContext& gl, UiRenderer& ui) {
    glClearColor(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ui.Draw(engine, kW, kH);
    return gl.ReadPixelsRgba();
  }
  Engine engine;
  SceneObject* canvas = nullptr;
};

TEST_F(UiRendererTest, ImagesLandOnTheirPixelsWithFillOpacityAndTexture) {
  SK_OPEN_GL_OR_SKIP(gl, kW, kH);
  UiRenderer ui;
  ASSERT_TRUE(ui.Init(SK_SOURCE_ASSETS_DIR)) << ui.Error();
  Image(Box(20, 30, 100, 40), Color(1, 0, 0, 1));
  UiImage* fill = Image(Box(200, 100, 200, 40), Color(0, 1, 0, 1));
  fill->SetFillAmount(0.5f);
  SceneObject* faded = test::MakeRect(engine, canvas, Box(20, 200, 100, 40));
  faded->AddComponent<UiGroup>()->SetAlpha(0.5f);
  Image({{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, Color(1, 1, 1, 1), faded);
  // Two rows: red on top, blue below; it must come out the same way up.
  auto texture = Texture::Solid(1, 2, Color(0, 0, 1, 1));
  texture->SetPixel(0, 0, {255, 0, 0, 255});
  Image(Box(300, 200, 100, 100), Color::White)->SetTexture(texture);

  const auto px = Draw(*gl, ui);
  struct Probe {
    const char* what;
    int x, y;
    Rgba expected;
  };
  const Rgba halfWhite{static_cast<uint8_t>((40 + 255) / 2), static_cast<uint8_t>((120 + 255) / 2),
                       static_cast<uint8_t>((200 + 255) / 2), 255};
  const std::vector<Probe> probes = {
      {"inside the red image", 70, 50, {255, 0, 0, 255}},
      {"just past its right edge", 121, 50, kBackground},
      {"just above its top edge", 70, 71, kBackground},
      {"the kept half of the fill", 250, 120, {0, 255, 0, 255}},
      {"the cut half of the fill", 350, 120, kBackground},
      {"the image under a half-opaque group", 70, 220, halfWhite},
      {"the texture's top row at the top", 350, 285, {255, 0, 0, 255}},
      {"the texture's bottom row at the bottom", 350, 215, {0, 0, 255, 255}},
  };
  for (const Probe& p : probes) EXPECT_TRUE(Near(At(px, p.x, p.y), p.expected, 3)) << p.what << ": " << At(px, p.x, p.y);
  EXPECT_EQ(ui.DrawCalls(), 1) << "plain colours and one texture share a draw call";
}

TEST_F(UiRendererTest, TextIsWhiteInkInADarkRimInsideItsBox) {
  SK_OPEN_GL_OR_SKIP(gl, kW, kH);
  UiRenderer ui;
  ASSERT_TRUE(ui.Init(SK_SOURCE_ASSETS_DIR)) << ui.Error();
  SceneObject* label = test::MakeRect(engine, canvas, Box(0, 600, kW, 100));
  auto* text = label->AddComponent<UiText>();
  text->SetText("TAP TO START");
  text->SetFontSize(48);
  const auto px = Draw(*gl, ui);
  std::string error;
  EXPECT_TRUE(WritePng(std::filesystem::path(SK_TEST_ARTIFACTS_DIR) / "ui_text.png", kW, kH, px, error)) << error;

  // The text's box, centred in its rectangle, and the rim's 2 px and a pixel of smoothing around it.
  const Vec2 size = MeasureText(*ui.Atlas(), "TAP TO START", 48);
  const Vec2 lo = Vec2(kW / 2, 650) - size / 2.0f - 3.0f, hi = Vec2(kW / 2, 650) + size / 2.0f + 3.0f;
  int ink = 0, rim = 0, outside = 0;
  for (int y = 500; y < 800; ++y)
    for (int x = 0; x < kW; ++x) {
      const Rgba c = At(px, x, y);
      const bool inBox = y >= lo.y && y < hi.y && x >= lo.x && x < hi.x;
      if (Near(c, kBackground, 2)) continue;
      if (!inBox) ++outside;
      if (c.r > 240 && c.g > 240 && c.b > 240) ++ink;
      if (c.r < 40 && c.g < 40 && c.b < 60) ++rim;
    }
  // Bold capitals 48 px tall cover thousands of pixels; the 2 px rim around them a good part of that again.
  EXPECT_GT(ink, 3000);
  EXPECT_GT(rim, 1000);
  EXPECT_EQ(outside, 0) << "nothing drawn beyond the text's box";
  EXPECT_EQ(ui.DrawCalls(), 1);
}

TEST_F(UiRendererTest, TextKeepsItsGlyphsInTheFrameAnImageTextureIsFirstUploaded) {
  SK_OPEN_GL_OR_SKIP(gl, kW, kH);
  UiRenderer ui;
  ASSERT_TRUE(ui.Init(SK_SOURCE_ASSETS_DIR)) << ui.Error();
  auto* text = test::MakeRect(engine, canvas, Box(0, 600, kW, 100))->AddComponent<UiText>();
  text->SetText("HI");
  text->SetFontSize(64);
  Image(Box(20, 30, 100, 40), Color::White)->SetTexture(Texture::Solid(2, 2, Color::White));
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    const auto px = Draw(*gl, ui);
    int ink = 0, rim = 0;
    for (int y = 600; y < 700; ++y)
      for (int x = 0; x < kW; ++x) {
        const Rgba c = At(px, x, y);
        ink += c.r > 240 && c.g > 240 && c.b > 240;
        rim += c.r < 40 && c.g < 40 && c.b < 60;
      }
    // Two bold capitals: solid ink inside a rim, not boxes of ink where their quads are.
    EXPECT_GT(ink, 1500);
    EXPECT_LT(ink, 5000);
    EXPECT_GT(rim, 250) << ink;
  }
}

TEST_F(UiRendererTest, ALayoutForAnotherScreenSizeIsStretchedOntoTheDrawable) {
  // The input (and so every tap) sees 540 x 960; the drawable has twice the pixels, as a high-DPI window.
  SK_OPEN_GL_OR_SKIP(gl, 2 * kW, 2 * kH);
  UiRenderer ui;
  ASSERT_TRUE(ui.Init(SK_SOURCE_ASSETS_DIR)) << ui.Error();
  Image(Box(20, 30, 100, 40), Color(1, 0, 0, 1));
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ui.Draw(engine, 2 * kW, 2 * kH);
  const auto px = gl->ReadPixelsRgba();
  auto at = [&](int x, int y) { return PixelAt(px, 2 * kW, x, 2 * kH - 1 - y); };
  EXPECT_TRUE(Near(at(42, 62), {255, 0, 0, 255}, 3)) << at(42, 62);
  EXPECT_TRUE(Near(at(237, 137), {255, 0, 0, 255}, 3)) << at(237, 137);
  EXPECT_TRUE(Near(at(242, 100), {0, 0, 0, 255}, 3)) << at(242, 100);
  EXPECT_TRUE(Near(at(100, 142), {0, 0, 0, 255}, 3)) << at(100, 142);
}

TEST_F(UiRendererTest, WithoutItsShadersItSaysSoOnceAndDrawsNothing) {
  SK_OPEN_GL_OR_SKIP(gl, kW, kH);
  Image(Box(20, 30, 100, 40), Color(1, 0, 0, 1));
  UiRenderer ui;
  LogCapture log;
  Log::SetStderr(false);
  EXPECT_FALSE(ui.Init("/nonexistent/assets"));
  Log::SetStderr(true);
  EXPECT_NE(ui.Error().find("ui.vert"), std::string::npos) << ui.Error();
  EXPECT_EQ(ui.Error().find('\n'), std::string::npos);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
  const auto px = Draw(*gl, ui);
  EXPECT_TRUE(Near(At(px, 70, 50), kBackground, 2));
  EXPECT_EQ(ui.DrawCalls(), 0);
}

}  // namespace
}  // namespace sk
