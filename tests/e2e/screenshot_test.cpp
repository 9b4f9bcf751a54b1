// Headless pictures: `--screenshot T:PATH` draws the frame at time T offscreen and saves it; the waiting
// page and a frame of play are checked on pixels that must hold (sky at the top, sand at the bottom, the
// contestant in the middle of the lower half) and kept under the build folder. A run without pictures never
// touches GL.
#include "engine/fx/texture.h"
#include "engine/platform/offscreen_gl_context.h"
#include "tests/e2e/e2e_run.h"

#include <gtest/gtest.h>

namespace sk::test {
namespace {

namespace fs = std::filesystem;

bool GlAvailable(std::string& why) {
  return OffscreenGlContext::Open(4, 4, why) != nullptr;
}

// Names of their own: other picture tests write into the same folder at the same time.
std::string Artefact(const std::string& name) {
  fs::create_directories(SK_TEST_ARTIFACTS_DIR);
  return (fs::path(SK_TEST_ARTIFACTS_DIR) / name).string();
}

struct Picture {
  std::shared_ptr<Texture> image;
  Color32 At(float fx, float fy) const {
    return image->GetPixel(static_cast<int>(fx * (image->Width() - 1)), static_cast<int>(fy * (image->Height() - 1)));
  }
};

std::string Show(Color32 c) { return fmt::format("#{:02X}{:02X}{:02X}", c.r, c.g, c.b); }

bool IsSky(Color32 c) { return c.b >= 200 && c.b > c.r + 15 && c.g > c.r; }
bool IsSand(Color32 c) { return c.r >= 190 && c.g >= 160 && c.r > c.b + 40 && c.g > c.b + 25; }

// The pixels of the lower half that are neither sand nor sky: where she stands, their middle.
struct Figure {
  int pixels = 0;
  float centreX = 0, centreY = 0;
};

Figure FindFigure(const Picture& p) {
  Figure f;
  const int w = p.image->Width(), h = p.image->Height();
  for (int y = h / 2; y < h; ++y)
    for (int x = w / 4; x < 3 * w / 4; ++x) {
      const Color32 c = p.image->GetPixel(x, y);
      if (IsSand(c) || IsSky(c)) continue;
      ++f.pixels;
      f.centreX += x;
      f.centreY += y;
    }
  if (f.pixels) {
    f.centreX /= f.pixels * static_cast<float>(w);
    f.centreY /= f.pixels * static_cast<float>(h);
  }
  return f;
}

void ExpectTheBeachPicture(const Picture& p, const std::string& what) {
  SCOPED_TRACE(what);
  for (float x : {0.1f, 0.5f, 0.9f}) {
    EXPECT_TRUE(IsSky(p.At(x, 0.02f))) << "sky at the top: " << Show(p.At(x, 0.02f));
    EXPECT_TRUE(IsSand(p.At(x, 0.98f))) << "sand at the bottom: " << Show(p.At(x, 0.98f));
  }
  const Figure her = FindFigure(p);
  EXPECT_GT(her.pixels, 800) << "no contestant in the lower half";
  EXPECT_NEAR(her.centreX, 0.5f, 0.08f);
  EXPECT_GT(her.centreY, 0.6f);
  EXPECT_LT(her.centreY, 0.85f);
}

TEST_F(EndToEnd, ScreenshotsOfTheWaitingPageAndOfPlayShowTheBeachAndHer) {
  if (std::string why; !GlAvailable(why)) GTEST_SKIP() << "no offscreen GL context: " << why;
  const std::string waiting = Artefact("screenshot_waiting_page.png"), play = Artefact("screenshot_play.png");
  fs::remove(waiting);
  fs::remove(play);
  // Nobody taps in the first run: the waiting page stays.
  RunOutcome r = Run({"--seconds", "1", "--screenshot", "0.5:" + waiting});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  r = Run({"--autoplay", "--seconds", "4", "--screenshot", "3.5:" + play});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  for (const auto& [file, what] : {std::pair{waiting, "waiting page"}, {play, "play"}}) {
    std::string error;
    Picture p{Texture::LoadPng(file, error)};
    ASSERT_NE(p.image, nullptr) << error;
    EXPECT_EQ(p.image->Width(), 540);
    EXPECT_EQ(p.image->Height(), 960);
    ExpectTheBeachPicture(p, what);
  }
}

// Rows of the tan meter's column (on the right, over its middle) whose colour is not the meter's empty back.
int FilledRows(const Picture& p) {
  const int w = p.image->Width(), h = p.image->Height();
  const int x = static_cast<int>(0.925f * w);
  const Color32 back = p.image->GetPixel(x, static_cast<int>(0.30f * h));
  int filled = 0;
  for (int y = static_cast<int>(0.30f * h); y < static_cast<int>(0.71f * h); ++y) {
    const Color32 c = p.image->GetPixel(x, y);
    if (std::abs(c.r - back.r) + std::abs(c.g - back.g) + std::abs(c.b - back.b) > 60) ++filled;
  }
  return filled;
}

TEST_F(EndToEnd, TheTanMetersFillGrowsWithTheTanInPictures) {
  if (std::string why; !GlAvailable(why)) GTEST_SKIP() << "no offscreen GL context: " << why;
  // Level 1's first sunscreen is reached after 7 s: until then her tan only grows.
  const std::string early = Artefact("screenshot_tan_early.png"), later = Artefact("screenshot_tan_later.png");
  const RunOutcome r = Run({"--autoplay", "--seconds", "7", "--screenshot", "2:" + early, "--screenshot", "6.5:" + later});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string error;
  Picture a{Texture::LoadPng(early, error)}, b{Texture::LoadPng(later, error)};
  ASSERT_NE(a.image, nullptr) << error;
  ASSERT_NE(b.image, nullptr) << error;
  const int before = FilledRows(a), after = FilledRows(b);
  EXPECT_GT(before, 5);
  EXPECT_GT(after, before + 20);
}

TEST_F(EndToEnd, ScreenshotsRepeatTakeTheRunsSizeAndSayWhatTheyCouldNotSave) {
  if (std::string why; !GlAvailable(why)) GTEST_SKIP() << "no offscreen GL context: " << why;
  fs::create_directories(Path("a_folder.png"));
  const RunOutcome r = Run({"--size", "90x160", "--seconds", "1", "--screenshot", "0.2:" + Path("one.png"),
                            "--screenshot", "0.1:" + Path("a_folder.png"), "--screenshot", "0.6:" + Path("two.png"),
                            "--screenshot", "5:" + Path("never.png")});
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(Lines(r.err).size(), 1u) << r.err;
  EXPECT_NE(r.err.find("a_folder.png"), std::string::npos) << r.err;
  for (const char* name : {"one.png", "two.png"}) {
    std::string error;
    auto image = Texture::LoadPng(Path(name), error);
    ASSERT_NE(image, nullptr) << error;
    EXPECT_EQ(image->Width(), 90);
    EXPECT_EQ(image->Height(), 160);
  }
  EXPECT_FALSE(fs::exists(Path("never.png")));
}

TEST_F(EndToEnd, AHeadlessRunWithoutScreenshotsTouchesNoGl) {
  const int before = OffscreenGlContext::OpenedCount();
  const RunOutcome r = Run({"--autoplay", "--seconds", "3"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(OffscreenGlContext::OpenedCount(), before);
}

}  // namespace
}  // namespace sk::test
