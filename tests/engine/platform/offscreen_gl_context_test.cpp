// The offscreen context: it opens with no display, clears to the colour asked for, reads back top row first,
// and refuses sizes it cannot have with a reason.
#include "engine/platform/offscreen_gl_context.h"
#include "engine/render/gl.h"
#include "tests/engine/render/gl_test_context.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

using testing::PixelAt;
using testing::Rgba;

TEST(OffscreenGlContext, ClearsToTheColourAskedForAndReadsItBack) {
  SK_OPEN_GL_OR_SKIP(gl, 8, 6);
  EXPECT_EQ(gl->Width(), 8);
  EXPECT_EQ(gl->Height(), 6);
  const struct { float r, g, b; Rgba expected; } cases[] = {
      {1, 0, 0, {255, 0, 0, 255}},
      {0, 1, 0, {0, 255, 0, 255}},
      {0, 0, 1, {0, 0, 255, 255}},
      {0.431f, 0.776f, 0.941f, {110, 198, 240, 255}},  // the sky's zenith
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(gl->MakeCurrent());
    glClearColor(c.r, c.g, c.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const auto pixels = gl->ReadPixelsRgba();
    ASSERT_EQ(pixels.size(), 8u * 6u * 4u);
    for (int y : {0, 5})
      for (int x : {0, 7}) {
        const Rgba p = PixelAt(pixels, 8, x, y);
        EXPECT_TRUE(testing::Near(p, c.expected, 1)) << "at " << x << "," << y << ": " << p;
      }
  }
}

TEST(OffscreenGlContext, ReadsTheTopRowFirst) {
  SK_OPEN_GL_OR_SKIP(gl, 4, 4);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // GL's window y runs up from the bottom: the scissor's lower half must come out as the image's lower rows.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 4, 2);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  const auto pixels = gl->ReadPixelsRgba();
  EXPECT_EQ(PixelAt(pixels, 4, 1, 0).b, 255);
  EXPECT_EQ(PixelAt(pixels, 4, 1, 1).b, 255);
  EXPECT_EQ(PixelAt(pixels, 4, 1, 2).r, 255);
  EXPECT_EQ(PixelAt(pixels, 4, 1, 3).r, 255);
}

TEST(OffscreenGlContext, RefusesSizesOutOfRangeWithAReason) {
  for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {-5, 5}, {20000, 10}}) {
    std::string error;
    EXPECT_EQ(OffscreenGlContext::Open(w, h, error), nullptr) << w << "x" << h;
    EXPECT_NE(error.find("out of range"), std::string::npos) << error;
  }
}

TEST(OffscreenGlContext, TwoContextsKeepTheirOwnPixels) {
  SK_OPEN_GL_OR_SKIP(a, 4, 4);
  SK_OPEN_GL_OR_SKIP(b, 6, 2);
  ASSERT_TRUE(a->MakeCurrent());
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(b->MakeCurrent());
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(PixelAt(a->ReadPixelsRgba(), 4, 0, 0).r, 255);
  EXPECT_EQ(PixelAt(b->ReadPixelsRgba(), 6, 5, 1).g, 255);
  b.reset();
  EXPECT_EQ(PixelAt(a->ReadPixelsRgba(), 4, 3, 3).r, 255);
}

}  // namespace
}  // namespace sk
