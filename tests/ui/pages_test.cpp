// Pages by game state, and the result screens: their entry animation restarting at every showing, the hint
// and backdrop fades, the unlock panel, and the button that listens from the first frame of a showing.
#include "engine/fx/particle_effect.h"
#include "tests/ui/ui_pages_scene.h"

namespace sk::game_test {
namespace {

TEST_F(PagesTest, EachStateShowsItsPageAndFinishLeavesThemAsTheyAre) {
  struct Case {
    GameState state;
    std::vector<std::string> shown;
  };
  using enum GameState;
  // The order of the cases matters, as each starts from the page the one before left. Finish comes
  // twice for that reason: after Gameplay it keeps the play page, and after Lose it keeps the lose
  // page.
  const Case cases[] = {
      {WaitingForInput, {"WaitingPage"}}, {Gameplay, {"PlayPage"}}, {Finish, {"PlayPage"}}, {Lose, {"LosePage"}},
      {Finish, {"LosePage"}},             {Win, {"WinPage"}},       {WaitingForInput, {"WaitingPage"}},
  };
  EXPECT_EQ(Shown(), std::vector<std::string>{"WaitingPage"}) << "before the first frame";
  for (const Case& c : cases) {
    controller->SetGameState(c.state);
    EXPECT_EQ(Shown(), c.shown) << GameStateName(c.state);
  }
}

TEST_F(PagesTest, EveryPageOfTheTypeIsShownAndATypeWithoutPagesHidesAll) {
  auto* ui = Find("Canvas")->GetComponent<UIController>();
  // Turning the lose page into a second win page sets up both halves of the test: two pages share
  // the type Win, and no page is left for Lose.
  Find("Canvas/LosePage")->GetComponent<Page>()->SetPageType(PageType::Win);
  ui->ShowPage(PageType::Win);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"WinPage", "LosePage"}));
  ui->ShowPage(PageType::Lose);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(PagesTest, ShowingTheWinPageAgainRestartsItsEntryFromTheBeginning) {
  Transform& panel = At("Canvas/WinPage/Panel");
  Transform& headline = At("Canvas/WinPage/Panel/Headline");
  controller->Win();
  // Read before any frame runs: showing the page must put the panel flat and the headline at
  // nothing within the call, or the first drawn frame would show them at full size.
  EXPECT_EQ(panel.LocalScale(), Vec3(1.f, 0.f, 1.f));
  EXPECT_EQ(headline.LocalScale(), Vec3(0.f));
  EXPECT_TRUE(Find("Canvas/WinPage/Confetti")->GetComponent<ParticleEffect>()->IsPlaying());
  Step(12);  // 0.2 s: the panel waits for its 0.3 s
  EXPECT_EQ(panel.LocalScale(), Vec3(1.f, 0.f, 1.f));
  Step(30);  // 0.7 s: opening
  EXPECT_GT(panel.LocalScale().y, 0.f);
  EXPECT_LT(panel.LocalScale().y, 1.f);
  Step(60);  // 1.7 s: open, the headline popped and pulsing
  EXPECT_EQ(panel.LocalScale(), Vec3(1.f));
  EXPECT_GE(headline.LocalScale().x, 1.f);
  EXPECT_LT(headline.LocalScale().x, 1.2f);
  EXPECT_EQ(Find("Canvas/WinPage")->GetComponent<QuickPrototyping::WinScreen>()->TweenList().size(), 4u);

  // Restart leaves the win state so that the next Win is a fresh showing. The headline's pulse
  // from the first showing is still running at this point.
  controller->Restart();
  controller->Win();
  EXPECT_EQ(panel.LocalScale(), Vec3(1.f, 0.f, 1.f));
  EXPECT_EQ(headline.LocalScale(), Vec3(0.f));
  // These 0.2 s lie within the panel's 0.3 s wait, so nothing of the new entry may have moved yet;
  // a pulse left over from the first showing would have scaled the headline.
  Step(12);
  EXPECT_EQ(headline.LocalScale(), Vec3(0.f)) << "the pulse of the previous showing was stopped";
  EXPECT_EQ(panel.LocalScale(), Vec3(1.f, 0.f, 1.f));
  // Where the pulse stands after this long is not pinned down, so only its range is checked, with
  // a little room for rounding at both ends.
  Step(200);
  EXPECT_GE(headline.LocalScale().x, 1.f - 1e-5f) << "pulsing between 1 and 1.2";
  EXPECT_LE(headline.LocalScale().x, 1.2f + 1e-5f);
}

TEST_F(PagesTest, TheWinHintFadesInAndTheUnlockPanelFollowsAfterTwoSeconds) {
  controller->Win();
  EXPECT_EQ(Group("Canvas/WinPage/Hint").GetAlpha(), 0.f);
  // Frames add up from the win at 60 a second: 31 are just past half a second, by which the hint
  // is fully in; 84 more make 115, or 1.92 s, just short of the unlock panel's two seconds; the
  // last 20 make 135, or 2.25 s, past its fade.
  Step(31);
  EXPECT_EQ(Group("Canvas/WinPage/Hint").GetAlpha(), 1.f);
  Step(84);  // 1.92 s
  EXPECT_EQ(Group("Canvas/WinPage/Unlock").GetAlpha(), 0.f);
  Step(20);  // 2.25 s: faded in over 0.15 s
  EXPECT_EQ(Group("Canvas/WinPage/Unlock").GetAlpha(), 1.f);
}

TEST_F(PagesTest, AWinScreenWithoutAnUnlockPanelSkipsIt) {
  DestroyNow(Find("Canvas/WinPage/Unlock"));
  LogCapture log;
  controller->Win();
  // At 2.5 s the moment when the unlock panel would have appeared is over, so a missing panel
  // would have been noticed by now.
  Step(150);
  EXPECT_EQ(At("Canvas/WinPage/Panel").LocalScale(), Vec3(1.f));
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(PagesTest, ATapDuringTheEntryIsTakenAtOnce) {
  struct Case {
    GameState result;
    const char* button;
    int levelEvents;  // OnLevelChanged announcements: only a win leaves a new level pending
  };
  for (const Case& c : {Case{GameState::Win, "Canvas/WinPage/Continue", 1},
                        Case{GameState::Lose, "Canvas/LosePage/Restart", 0}}) {
    int levels = 0;
    EventToken token = controller->OnLevelChanged.Subscribe([&](int) { ++levels; });
    controller->SetLevel(controller->GetLevel());  // stands in for the level selection's write at a win
    if (c.result == GameState::Lose) controller->Restart();
    // Set back to zero after the setup, so that whatever SetLevel and Restart announce is left out
    // and the count covers only the attempt and the click.
    levels = 0;
    controller->StartGame();
    controller->SetGameState(c.result);
    // One frame into the showing, long before the entry has ended, the button must already be
    // listening.
    Step();
    Find(c.button)->GetComponent<UiButton>()->Click();
    EXPECT_EQ(controller->GetGameState(), GameState::WaitingForInput) << c.button;
    EXPECT_EQ(Shown(), std::vector<std::string>{"WaitingPage"}) << c.button;
    EXPECT_EQ(levels, c.levelEvents) << c.button;
    // The callback refers to this pass's own counter, so it must be unsubscribed before that
    // counter goes out of scope.
    controller->OnLevelChanged.Unsubscribe(token);
  }
}

TEST_F(PagesTest, AHiddenScreenNoLongerListensToItsButton) {
  int continues = 0;
  Find("Canvas/WinPage")->GetComponent<QuickPrototyping::WinScreen>()->onContinueClick.AddListener([&] { ++continues; });
  controller->Win();
  UiButton* button = Find("Canvas/WinPage/Continue")->GetComponent<UiButton>();
  EXPECT_EQ(button->OnClick.listeners.ListenerCount(), 1u);
  button->Click();
  EXPECT_EQ(continues, 1);
  // The click moves the game on to the waiting page, and hiding the win screen takes its listener
  // off the button.
  EXPECT_EQ(button->OnClick.listeners.ListenerCount(), 0u);
  controller->Win();
  controller->Win();  // shown again while shown: no second listener
  EXPECT_EQ(button->OnClick.listeners.ListenerCount(), 1u);
}

TEST_F(PagesTest, TheLoseBackdropFadesFromWhereItIsAndTheHintFromNothing) {
  UiGroup& backdrop = Group("Canvas/LosePage");
  controller->Lose();
  EXPECT_EQ(backdrop.GetAlpha(), 0.f);
  // A quarter of a second brings the backdrop about halfway; the loose bounds leave room for a
  // frame more or less. At 35 frames the fade is over.
  Step(15);
  const float half = backdrop.GetAlpha();
  EXPECT_GT(half, 0.4f);
  EXPECT_LT(half, 0.6f);
  Step(20);
  EXPECT_EQ(backdrop.GetAlpha(), 1.f);
  EXPECT_EQ(Group("Canvas/LosePage/Hint").GetAlpha(), 1.f);

  controller->Restart();
  controller->Lose();
  // The backdrop kept its alpha of 1 from the first showing, so a fade that starts from where it
  // is has nothing left to do. The hint and the panel, in contrast, are put back to their starting
  // values in the same call.
  EXPECT_EQ(backdrop.GetAlpha(), 1.f) << "not reset at the second showing";
  EXPECT_EQ(Group("Canvas/LosePage/Hint").GetAlpha(), 0.f);
  EXPECT_EQ(At("Canvas/LosePage/Panel").LocalScale(), Vec3(1.f, 0.f, 1.f));
  Step(100);
  EXPECT_EQ(At("Canvas/LosePage/Panel").LocalScale(), Vec3(1.f));
}

}  // namespace
}  // namespace sk::game_test
