// The level progress bar (label, fill, finish punch), the tan meter's arrow, and the general progress bar.
#include "engine/input/input.h"
#include "tests/game/player/player_scene.h"
#include "tests/ui/ui_pages_scene.h"
#include "ui/level_progress_bar.h"
#include "ui/progress_bar.h"

#include <climits>

namespace sk::game_test {
namespace {

class LevelProgressBarTest : public PagesTest {
 protected:
  void SetUp() override { GameTest::SetUp(); }  // each test stores its level before the pages load
  // The order matters: the level has to be in the store before the pages load, and the bar needs
  // the play page showing and one frame run before Label, Fill and IconScale say anything about
  // it.
  void Start(int storedLevel) {
    store.SetInt("Level", storedLevel);
    LoadPages();
    controller->StartGame();  // the play page, hidden while waiting, starts its bar at its first frame
    Step();
  }
  std::string Label() { return Find("Canvas/PlayPage/Label")->GetComponent<UiText>()->GetText(); }
  float Fill() { return Find("Canvas/PlayPage/Fill")->GetComponent<UiImage>()->GetFillAmount(); }
  Vec3 IconScale() { return Find("Canvas/PlayPage/FinishIcon")->GetTransform().LocalScale(); }
};

TEST_F(LevelProgressBarTest, TheLabelShowsTheOneBasedLevel) {
  struct Case {
    int stored;
    const char* label;
  };
  // A stored INT_MAX is beyond the counter's range and reads as the last level.
  for (const Case& c : {Case{0, "1"}, Case{9, "10"}, Case{INT_MAX - 1, "2147483647"}, Case{INT_MAX, "2147483647"},
                        Case{-5, "1"}}) {
    Start(c.stored);
    EXPECT_EQ(Label(), c.label) << c.stored;
    // Start loads the pages afresh for the next case, so this case's canvas and controller object
    // are removed first, leaving one set to be found by name.
    DestroyNow(Find("Canvas"));
    DestroyNow(Find("GameController"));
  }
}

TEST_F(LevelProgressBarTest, TheLabelOfTheLargestCounterDoesNotWrap) {
  Start(0);
  // Calling the bar directly gets past the controller's range. The label adds one to the counter,
  // and INT_MAX + 1 does not fit an int, so the sum has to be made in a wider type to read
  // 2147483648.
  Find("Canvas/PlayPage")->GetComponentInChildren<LevelProgressBar>()->SetLevel(INT_MAX);
  EXPECT_EQ(Label(), "2147483648");
}

TEST_F(LevelProgressBarTest, TheLabelChangesOnlyWhenTheLevelChangeIsAnnounced) {
  Start(0);
  controller->Win();
  // The new level is set but not announced, so the label stays at "1" until Continue.
  controller->SetLevel(1);
  EXPECT_EQ(Label(), "1");
  controller->Continue();
  EXPECT_EQ(Label(), "2");
}

TEST_F(LevelProgressBarTest, TheFillIsTheAnnouncedProgressAtOnce) {
  Start(0);
  EXPECT_EQ(Fill(), 0.f) << "the controller's progress at the bar's first frame";
  struct Case {
    float progress;
    float fill;
  };
  // No frame runs between setting and reading, so the fill must be written inside the call and not
  // animated. Progress of 1.4 fills to 1, and the last case shows that the fill also goes back
  // down to 0.
  for (const Case& c : {Case{0.5f, 0.5f}, Case{0.123f, 0.123f}, Case{1.4f, 1.f}, Case{0.f, 0.f}}) {
    controller->SetProgress(c.progress);
    EXPECT_EQ(Fill(), c.fill) << c.progress;
  }
}

TEST_F(LevelProgressBarTest, FinishingAgainCompletesTheFirstPunchAndStartsASecond) {
  Start(0);
  controller->SetGameState(GameState::Finish);
  Step(3);
  EXPECT_NE(IconScale(), Vec3(1.f)) << "the punch swings the icon";
  // Setting the state it already has still counts as a new finish. The icon is read before any
  // frame runs, so the first punch must be completed within the call; a second punch begun from a
  // swung scale would take that scale as its rest.
  controller->SetGameState(GameState::Finish);
  EXPECT_EQ(IconScale(), Vec3(1.f)) << "the first punch completed where it started";
  Step(3);
  EXPECT_NE(IconScale(), Vec3(1.f));
  controller->Restart();
  EXPECT_EQ(IconScale(), Vec3(1.f)) << "a new attempt completes the punch";
  // Half a second at 60 frames a second: a punch still running after the restart would have moved
  // the icon by now.
  Step(30);
  EXPECT_EQ(IconScale(), Vec3(1.f));
}

TEST_F(PagesTest, TheProgressBarKeepsItsValueWithinZeroAndOne) {
  auto* bar = Find("Canvas/Bar")->GetComponent<ProgressBar>();
  auto* fill = Find("Canvas/Bar")->GetComponent<UiImage>();
  EXPECT_FLOAT_EQ(fill->GetFillAmount(), 0.4f) << "the initial value at creation";
  struct Case {
    float set;
    float stored;
  };
  for (const Case& c : {Case{1.7f, 1.f}, Case{-0.2f, 0.f}, Case{0.25f, 0.25f}}) {
    // The value is clamped and stored at once, while the fill takes the half second to get there:
    // 30 frames, and one more for the end to be reached. So 1.7 is stored as 1 and -0.2 as 0.
    bar->SetValue(c.set, 0.5f);
    EXPECT_EQ(bar->GetValue(), c.stored) << c.set;
    Step(31);
    EXPECT_FLOAT_EQ(fill->GetFillAmount(), c.stored) << c.set;
  }
  bar->SetValue(0.9f);
  EXPECT_FLOAT_EQ(fill->GetFillAmount(), 0.25f) << "a zero duration applies at the next update";
  Step();
  EXPECT_FLOAT_EQ(fill->GetFillAmount(), 0.9f);
}

TEST_F(PagesTest, TheProgressBarsArrowKeysStepByATenthOverASecond) {
  auto* bar = Find("Canvas/Bar")->GetComponent<ProgressBar>();
  auto* fill = Find("Canvas/Bar")->GetComponent<UiImage>();
  // The bar starts at 0.4, so one press makes its value 0.5 at the next frame; the fill follows
  // over the 60 frames after that.
  engine->GetInput().KeyDown(Key::Up);
  Step();
  EXPECT_FLOAT_EQ(bar->GetValue(), 0.5f);
  Step(61);
  EXPECT_FLOAT_EQ(fill->GetFillAmount(), 0.5f);
  engine->GetInput().KeyDown(Key::Down);
  // Two presses arrive before a single frame, yet the value drops by one step, from 0.5 to 0.4 and
  // not to 0.3.
  engine->GetInput().KeyDown(Key::Down);
  Step();
  EXPECT_FLOAT_EQ(bar->GetValue(), 0.4f) << "one press per frame";
}

TEST_F(PagesTest, DisablingTheProgressBarCompletesItsAnimation) {
  auto* bar = Find("Canvas/Bar")->GetComponent<ProgressBar>();
  auto* fill = Find("Canvas/Bar")->GetComponent<UiImage>();
  bar->SetValue(0.8f, 1.f);
  Step(10);
  // Guards the check below: ten frames into a one-second animation the fill must still be short of
  // 0.8, or disabling the bar would have nothing to complete.
  ASSERT_LT(fill->GetFillAmount(), 0.8f);
  Find("Canvas/Bar")->SetActive(false);
  // No frame runs after the object is switched off, so the fill has to jump to its end value while
  // the bar is being disabled.
  EXPECT_FLOAT_EQ(fill->GetFillAmount(), 0.8f);
}

using TanMeterTest = PlayerSceneTest;

TEST_F(TanMeterTest, TheArrowRidesAtTheFillLevelInTheGradientsColour) {
  auto* bar = TanBar::Instance();
  ASSERT_NE(bar, nullptr);
  auto* fill = Find("Hud/TanMeter/Fill")->GetComponent<UiImage>();
  auto* arrow = Find("Hud/TanMeter/Arrow");
  struct Case {
    float tan;
    float y;  // the meter is 400 units high
    Color color;
  };
  // The arrow's height is (tan - 0.5) * 400, measured from the meter's middle: 0 gives -200, 0.5
  // gives 0 and 1 gives 200. The colour runs evenly from green to red, so halfway holds half of
  // each.
  const Case cases[] = {
      {0.f, -200.f, Color::Green},
      {0.5f, 0.f, Color(0.5f, 0.5f, 0.f, 1.f)},
      {1.f, 200.f, Color::Red},
  };
  // Fill, position and colour are all read straight after SetTan, with no frame between.
  for (const Case& c : cases) {
    bar->SetTan(c.tan);
    EXPECT_EQ(fill->GetFillAmount(), c.tan);
    EXPECT_FLOAT_EQ(arrow->GetComponent<UiRect>()->GetAnchoredPosition().y, c.y) << c.tan;
    EXPECT_EQ(arrow->GetComponent<UiRect>()->GetAnchoredPosition().x, 30.f) << "x is left as it is";
    EXPECT_EQ(arrow->GetComponent<UiImage>()->GetColor(), c.color) << c.tan;
  }
}

}  // namespace
}  // namespace sk::game_test
