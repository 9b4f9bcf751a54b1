// Tweens of a group's opacity and an image's fill amount: they start from the widget's value, end exactly at
// the target (clamped by the widget as any write), and end quietly with their widget.
#include "engine/ui/ui_tweens.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/ui_group.h"
#include "engine/ui/ui_image.h"

#include <gtest/gtest.h>

#include <functional>

namespace sk {
namespace {

// One table of adapters lets the same checks run on a group's opacity and an image's fill amount.
// Each adapter takes the object and finds its component there, so one object carrying both
// components serves every row. Time moves only through Engine::Frame, and at this step a tween of
// 0.5 s lasts 30 frames.
constexpr double kFrame = 1.0 / 60;

struct Widget {
  const char* name;
  std::function<Tween(SceneObject*, float to)> tween;  // over 0.5 s
  std::function<float(SceneObject*)> read;
  std::function<void(SceneObject*, float)> write;
};

std::vector<Widget> Widgets() {
  return {
      {"group opacity", [](SceneObject* o, float to) { return TweenAlpha(o->GetComponent<UiGroup>(), to, 0.5f); },
       [](SceneObject* o) { return o->GetComponent<UiGroup>()->GetAlpha(); },
       [](SceneObject* o, float v) { o->GetComponent<UiGroup>()->SetAlpha(v); }},
      {"image fill", [](SceneObject* o, float to) { return TweenFillAmount(o->GetComponent<UiImage>(), to, 0.5f); },
       [](SceneObject* o) { return o->GetComponent<UiImage>()->GetFillAmount(); },
       [](SceneObject* o, float v) { o->GetComponent<UiImage>()->SetFillAmount(v); }},
  };
}

SceneObject* MakeWidgets(Engine& engine) {
  SceneObject* o = engine.CreateObject("Widget");
  o->AddComponent<UiGroup>();
  o->AddComponent<UiImage>();
  return o;
}

TEST(UiTweens, FromTheCurrentValueToTheEndExactlyOnTime) {
  struct Case {
    float from, to, expectedEnd;
  };
  // The last case aims past the range: halfway the tween stands at 1.75 and the widget already
  // reads 1, where it also ends.
  const Case cases[] = {{1.f, 0.f, 0.f}, {0.f, 1.f, 1.f}, {0.25f, 0.75f, 0.75f}, {0.5f, 3.f, 1.f}};
  for (const Widget& w : Widgets())
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << w.name << " " << c.from << " -> " << c.to);
      Engine engine;
      SceneObject* o = MakeWidgets(engine);
      w.write(o, c.from);
      // Linear easing makes the value after 15 of 30 frames the plain mean of the two ends.
      Tween t = w.tween(o, c.to).SetEase(Ease::Linear);
      for (int f = 0; f < 15; ++f) engine.Frame(kFrame);
      EXPECT_NEAR(w.read(o), std::min(1.f, c.from + (c.to - c.from) * 0.5f), 1e-4f);
      // Brings the count to 29 frames, one short of the end, so the next frame alone must finish
      // the tween.
      for (int f = 0; f < 14; ++f) engine.Frame(kFrame);
      EXPECT_TRUE(t.IsPlaying());
      engine.Frame(kFrame);
      EXPECT_FALSE(t.IsPlaying());
      EXPECT_EQ(w.read(o), c.expectedEnd);
    }
}

TEST(UiTweens, AWidgetDestroyedMidwayEndsItsTweenQuietly) {
  for (const Widget& w : Widgets()) {
    SCOPED_TRACE(w.name);
    Engine engine;
    SceneObject* o = MakeWidgets(engine);
    int completions = 0;
    Tween t = w.tween(o, 0.f).OnComplete([&] { ++completions; });
    engine.Frame(kFrame);
    // The tween has run for one frame and still has most of its time left, so the next frame must
    // end it without reaching the widget and without calling OnComplete.
    DestroyNow(o);
    engine.Frame(kFrame);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completions, 0);
  }
}

TEST(UiTweens, NoWidgetIsAnErrorLineAndAnEmptyHandle) {
  Engine engine;
  // The capture has to exist before the calls to catch their lines. Stderr is off only around them
  // and is back on before the checks.
  LogCapture log;
  Log::SetStderr(false);
  EXPECT_FALSE(TweenAlpha(nullptr, 0.f, 1.f).IsActive());
  EXPECT_FALSE(TweenFillAmount(nullptr, 0.f, 1.f).IsActive());
  Log::SetStderr(true);
  EXPECT_TRUE(log.Contains("TweenAlpha: no live group given", LogLevel::Error));
  EXPECT_TRUE(log.Contains("TweenFillAmount: no live image given", LogLevel::Error));
}

}  // namespace
}  // namespace sk
