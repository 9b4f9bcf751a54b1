// The tan model: the sun's gain and the burn at 1, the shade that freezes the tan but still refreshes its
// meter and skin, smooth pick-up changes whose targets add up, the win look only above 0.7, and the reset of
// a new attempt, which starts in the sun wherever the last one stood.
#include "engine/fx/material.h"
#include "engine/physics/collider.h"
#include "game/beach/shadow.h"
#include "engine/ui/ui_image.h"
#include "tests/game/player/player_scene.h"

namespace sk::game_test {
namespace {

// Checks the tan from its sources, the sun, pick-ups and direct writes, through to what shows it:
// the meter, the skin material and the change event. A write is clamped first, and one that ends
// at 1 burns her, which the fixture counts as a Lose announcement from the controller. The phase
// gates the sun's gain but not direct writes or pick-ups, so tests that need a steady tan use
// Finish or the waiting phase. The win and burn looks then animate the skin over further frames
// without changing the tan. The second fixture covers the run progress, which the same controller
// reports each frame.
class TanTest : public PlayerSceneTest {
 protected:
  // The base set-up comes first, since the lookup of the meter and the subscription need its scene
  // and controller.
  void SetUp() override {
    PlayerSceneTest::SetUp();
    skin = Assets::Load<Material>("player_skin");
    ASSERT_NE(skin, nullptr);
    meter = Find("Hud/TanMeter/Fill")->GetComponent<UiImage>();
    // Counts announcements instead of reading the state, so that a second burn while already in
    // Lose is still noticed.
    controller->OnGameStateChanged.Subscribe([this](GameState s) { loses += s == GameState::Lose; });
  }
  // The skin's colour at tan t, from the fixture's gradient (white at 0 to #804020 at 1).
  static Color SkinAt(float t) {
    // Half way, at 0.5, green is (1 + 64 / 255) / 2, about 0.625.
    return Color::Lerp(Color::White, Color(128 / 255.f, 64 / 255.f, 32 / 255.f, 1.f), t);
  }
  static void ExpectColorNear(Color a, Color b, const char* what) {
    EXPECT_NEAR(a.r, b.r, 1e-3f) << what;
    EXPECT_NEAR(a.g, b.g, 1e-3f) << what;
    EXPECT_NEAR(a.b, b.b, 1e-3f) << what;
  }
  bool Burnt() const { return loses > 0; }

  std::shared_ptr<Material> skin;
  UiImage* meter = nullptr;
  int loses = 0;
};

TEST_F(TanTest, FullSunBurnsHerAfterTwentyFiveSecondsOfPlay) {
  EXPECT_TRUE(tan->CantGainTan()) << "no gain while waiting";
  Step(60);
  EXPECT_EQ(tan->GetTan(), 0.f);

  controller->StartGame();
  int frames = 0;
  // The cap of 2000 frames ends the loop if the burn never comes; the expected count is 1500.
  while (!Burnt() && frames < 2000) {
    Step();
    ++frames;
  }
  EXPECT_NEAR(frames, 25 * 60, 2) << "1 / 0.04 seconds at 60 frames a second";
  EXPECT_EQ(tan->GetTan(), 1.f);
  EXPECT_EQ(controller->GetGameState(), GameState::Lose);
  EXPECT_TRUE(Find("Player/Fire")->ActiveSelf());
  EXPECT_FALSE(character->IsWalking());
  // The fire and the halt belong to the burn itself, while both animators need this further frame
  // to change state.
  Step();
  EXPECT_EQ(modelAnimator->CurrentStateName(), "Agony");
  EXPECT_EQ(rigAnimator->CurrentStateName(), "Camera_Burn");
  Step(60);
  EXPECT_EQ(loses, 1) << "the Lose handler stops the gain, so the burn is not repeated";
}

TEST_F(TanTest, TheTanWriteClampsRefreshesTheMeterAndBurnsAtOne) {
  struct Case {
    float write;
    float stored;
    bool burns;
  };
  // The clamp comes before the burn check and the announcement: 1.3 is stored and announced as 1
  // and burns, while 0.999 is not rounded up to a burn.
  const Case cases[] = {{0.5f, 0.5f, false}, {1.f, 1.f, true}, {1.3f, 1.f, true}, {-0.2f, 0.f, false},
                        {0.999f, 0.999f, false}};
  for (const Case& c : cases) {
    controller->Restart();
    controller->StartGame();
    // Cleared after the restart, so that only a burn caused by this row's write is counted.
    loses = 0;
    std::vector<float> announced;
    EventToken token = tan->OnTanChanged.Subscribe([&](float t) { announced.push_back(t); });
    tan->SetTan(c.write);
    EXPECT_EQ(tan->GetTan(), c.stored) << c.write;
    EXPECT_EQ(announced, std::vector<float>{c.stored}) << c.write;
    EXPECT_FLOAT_EQ(meter->GetFillAmount(), c.stored) << c.write;
    EXPECT_FLOAT_EQ(skin->GetFloat("_TanAmount"), c.stored) << c.write;
    EXPECT_EQ(Burnt(), c.burns) << c.write;
    // The callback refers to this round's vector, which is gone in the next round, so it must not
    // stay subscribed.
    tan->OnTanChanged.Unsubscribe(token);
  }
}

TEST_F(TanTest, EveryWriteThatEndsAtOneBurnsAgain) {
  controller->StartGame();
  tan->SetTan(1.f);
  // She is already in Lose here: that phase stops the sun's gain, but a direct write still goes
  // through and announces Lose again.
  tan->SetTan(1.f);
  EXPECT_EQ(loses, 2);
  EXPECT_TRUE(tan->CantGainTan());
}

TEST_F(TanTest, TheShadeFreezesTheTanButStillRefreshesEveryFrame) {
  controller->StartGame();
  tan->SetTan(0.4f);
  std::vector<bool> shadeHeard;
  tan->OnInShadowChanged.Subscribe([&](bool b) { shadeHeard.push_back(b); });
  tan->SetInShadow(true);
  tan->SetInShadow(true);
  EXPECT_EQ(shadeHeard, (std::vector<bool>{true, true})) << "every write is announced";
  int refreshes = 0;
  EventToken counting = tan->OnTanChanged.Subscribe([&](float t) {
    ++refreshes;
    EXPECT_EQ(t, 0.4f);
  });
  // Both displays are set wrong by hand, so that only a refresh during the shaded frames can bring
  // 0.4 back.
  meter->SetFillAmount(0.f);
  skin->SetFloat("_TanAmount", 0.f);
  Step(10);
  EXPECT_EQ(refreshes, 10);
  EXPECT_EQ(tan->GetTan(), 0.4f);
  EXPECT_FLOAT_EQ(meter->GetFillAmount(), 0.4f);
  EXPECT_FLOAT_EQ(skin->GetFloat("_TanAmount"), 0.4f);

  // The callback expects exactly 0.4, which no longer holds once the sun adds to the tan again.
  tan->OnTanChanged.Unsubscribe(counting);
  tan->SetInShadow(false);
  Step(60);
  EXPECT_NEAR(tan->GetTan(), 0.44f, 1e-4f) << "back in the sun";
}

TEST_F(TanTest, AnAttemptResetInTheShadeStartsTheNextAttemptInTheSun) {
  SceneObject* zone = engine->CreateObject("Shade");
  // With its depth of 8 the zone reaches from z 8 to 16, so she starts well outside it and is
  // still inside at about z 15, after 150 frames.
  zone->GetTransform().SetPosition(Vec3(0.f, 0.92f, 12.f));
  auto* box = zone->AddComponent<BoxCollider>();
  box->SetIsTrigger(true);
  box->SetSize(Vec3(6.f, 4.f, 8.f));
  zone->AddComponent<Shadow>();
  std::vector<bool> shadeHeard;
  tan->OnInShadowChanged.Subscribe([&](bool b) { shadeHeard.push_back(b); });

  controller->StartGame();
  Step(120);  // 12 m at 6 m/s: well inside the zone
  ASSERT_TRUE(tan->GetInShadow());
  const float frozen = tan->GetTan();
  Step(30);
  EXPECT_EQ(tan->GetTan(), frozen) << "no gain inside";

  // Drops what was heard on the way in, leaving only the reset's own announcement to compare.
  shadeHeard.clear();
  controller->Restart();
  EXPECT_FALSE(tan->GetInShadow()) << "the reset took her out of the zone";
  EXPECT_EQ(shadeHeard, (std::vector<bool>{false})) << "the change is announced";
  Step(5);
  EXPECT_LT(character->GetTransform().Position().z, 1.f) << "back at the start";
  EXPECT_FALSE(tan->GetInShadow());

  controller->StartGame();
  // One second takes her to about z 6, short of the zone's edge at 8, so the whole second counts
  // as sun.
  Step(60);
  EXPECT_NEAR(tan->GetTan(), 0.04f, 2e-3f) << "a second of full sun";
  EXPECT_FALSE(tan->GetInShadow());
}

TEST_F(TanTest, AResetWhileStandingInAZoneSetsTheShadeAgainAtTheNextStep) {
  // A zone over the start line: the flag is cleared at the reset and the zone sets it again.
  SceneObject* zone = engine->CreateObject("Shade");
  zone->GetTransform().SetPosition(Vec3(0.f, 0.92f, 0.f));
  auto* box = zone->AddComponent<BoxCollider>();
  box->SetIsTrigger(true);
  box->SetSize(Vec3(6.f, 4.f, 4.f));
  zone->AddComponent<Shadow>();
  Step(3);
  ASSERT_TRUE(tan->GetInShadow());
  controller->Restart();
  EXPECT_FALSE(tan->GetInShadow());
  Step(3);
  EXPECT_TRUE(tan->GetInShadow());
  controller->StartGame();
  // Ten frames carry her about 1 unit, and the zone reaches to z 2, so she is shaded throughout.
  Step(10);
  EXPECT_EQ(tan->GetTan(), 0.f) << "she starts in the shade";
}

TEST_F(TanTest, PickUpTargetsBuildOnThePreviousTarget) {
  controller->SetGameState(GameState::Finish);  // no sun gain: only the pick-ups move the tan
  struct Case {
    const char* what;
    float start;
    float firstAmount;
    int framesBetween;  // -1: no second pick-up
    float secondAmount;
    float target;
  };
  // In the second row the first target is 0.5 - 0.2 = 0.3, and the next pick-up makes it 0.1.
  // Counting from the tan reached by then, about 0.4, would give 0.2 instead.
  const Case cases[] = {
      {"one pick-up", 0.5f, -0.2f, -1, 0.f, 0.3f},
      {"a second one half way adds to the target", 0.5f, -0.2f, 30, -0.2f, 0.1f},
      {"the target stops at 0", 0.3f, -0.4f, -1, 0.f, 0.f},
  };
  for (const Case& c : cases) {
    tan->SetTan(c.start);
    // The amount is added with its sign, so a negative one lowers the tan; the second argument is
    // the time in seconds.
    tan->DecreaseTan(c.firstAmount, 1.f);
    EXPECT_NEAR(tan->ExpectedTan(), Clamp01(c.start + c.firstAmount), 1e-6f) << c.what;
    if (c.framesBetween >= 0) {
      Step(c.framesBetween);
      const float halfWay = tan->GetTan();
      EXPECT_LT(halfWay, c.start) << c.what;
      EXPECT_GT(halfWay, c.start + c.firstAmount) << c.what;
      tan->DecreaseTan(c.secondAmount, 1.f);
      EXPECT_EQ(tan->GetTan(), halfWay) << c.what << ": the tan stays where the first change left it";
    }
    EXPECT_NEAR(tan->ExpectedTan(), c.target, 1e-6f) << c.what;
    // Slightly more than the 60 frames of a one-second change, so that it has surely ended.
    Step(65);
    EXPECT_NEAR(tan->GetTan(), c.target, 1e-6f) << c.what;
    EXPECT_NEAR(tan->ExpectedTan(), c.target, 1e-6f) << c.what;
  }
}

TEST_F(TanTest, APositivePickUpRaisesTheTanAndCanBurn) {
  controller->StartGame();
  tan->SetTan(0.9f);
  tan->DecreaseTan(0.2f, 0.5f);
  // The change takes 30 frames and would reach 1.1, which stops at 1. The sun alone adds only
  // about 0.027 in 40 frames, so the burn comes from the pick-up.
  Step(40);
  EXPECT_EQ(tan->GetTan(), 1.f);
  EXPECT_TRUE(Burnt());
}

TEST_F(TanTest, OnlyAWinningTanAboveTheBoundGetsTheWinLook) {
  struct Case {
    float tan;
    bool look;
  };
  // The bound is strict: a tan of exactly 0.7 gets no look.
  for (const Case& c : {Case{0.7f, false}, Case{0.71f, true}}) {
    controller->Restart();
    // In this phase the sun adds nothing, so the tan is still the written one when the win comes.
    controller->SetGameState(GameState::Finish);
    tan->SetTan(c.tan);
    controller->Win();
    Step(60);
    if (c.look) {
      // Green falls as the skin darkens, so a value above the final one means that the colour has
      // not arrived yet.
      EXPECT_GT(skin->GetColor("_TanColor").g, SkinAt(1.f).g) << "still on the way after one second";
    }
    Step(65);
    ExpectColorNear(skin->GetColor("_TanColor"), c.look ? SkinAt(1.f) : SkinAt(c.tan), c.look ? "look" : "none");
    // The amount ends at 0.7 in both rows, once through the look and once because it is the tan
    // itself; the colour above tells them apart.
    EXPECT_NEAR(skin->GetFloat("_TanAmount"), c.look ? 0.7f : c.tan, 1e-5f) << c.tan;
  }
}

TEST_F(TanTest, ANewAttemptAfterABurnHidesTheFireAndResetsTheSkin) {
  controller->StartGame();
  // Still running when the burn comes, so the restart has two animations to stop: this change and
  // the burn look.
  tan->DecreaseTan(0.5f, 0.1f);
  tan->SetTan(1.f);
  Step(30);  // the burn look half way
  ASSERT_NE(skin->GetColor("_TanColor"), SkinAt(0.f));
  controller->Restart();
  EXPECT_FALSE(Find("Player/Fire")->ActiveSelf());
  EXPECT_EQ(tan->GetTan(), 0.f);
  EXPECT_EQ(tan->ExpectedTan(), 0.f);
  EXPECT_FLOAT_EQ(meter->GetFillAmount(), 0.f);
  // Longer than both animations would have needed, so one that survived the restart would have
  // overwritten the skin or the tan by now.
  Step(150);
  ExpectColorNear(skin->GetColor("_TanColor"), SkinAt(0.f), "the burn look stopped");
  EXPECT_EQ(skin->GetFloat("_TanAmount"), 0.f);
  EXPECT_EQ(tan->GetTan(), 0.f) << "the pick-up change stopped too";
}

TEST_F(TanTest, TheBurnLookAnimatesTheSkinToRed) {
  controller->StartGame();
  tan->SetTan(1.f);
  // Just over two seconds, enough for the look to finish. Its amount ends at 0.7 although the tan
  // itself is 1.
  Step(125);
  ExpectColorNear(skin->GetColor("_TanColor"), Color::Red, "burn colour");
  EXPECT_NEAR(skin->GetFloat("_TanAmount"), 0.7f, 1e-5f);
}

}  // namespace
}  // namespace sk::game_test

namespace sk::game_test {
namespace {

using ProgressTest = PlayerSceneTest;

TEST_F(ProgressTest, TheRunProgressIsTheDistanceOverTheFinishDistanceUnclamped) {
  std::vector<float> heard;
  controller->OnProgressChanged.Subscribe([&](float p) { heard.push_back(p); });
  Step();
  ASSERT_EQ(heard.size(), 1u) << "reported every frame, whatever the state";
  EXPECT_EQ(heard.back(), 0.f) << "0 after the start-of-run teleport";

  struct Case {
    float z;
    float progress;
  };
  // The finish lies 50 units from the start in z. Going 10 units backwards gives 10 / 50 = 0.2, as
  // the distance has no sign, and the side offset of 2 does not count.
  for (const Case& c : {Case{25.f, 0.5f}, Case{50.f, 1.f}, Case{60.f, 1.2f}, Case{-10.f, 0.2f}}) {
    character->SetApplyCCMotion(false);  // she stays where she is put
    player->GetTransform().SetPosition({2.f, 0.92f, c.z});
    Step();
    EXPECT_NEAR(controller->GetProgress(), c.progress, 1e-5f) << c.z;
  }
  controller->SetGameState(GameState::Finish);
  heard.clear();
  Step(3);
  EXPECT_EQ(heard.size(), 3u) << "still reported during the ceremony";
}

TEST_F(ProgressTest, AFinishAtTheStartsDepthLeavesTheProgressAloneWithOneErrorLine) {
  LogCapture log;
  // The finish is moved aside but has the start's z, so the distance to divide by is 0 although
  // the two points differ.
  Find("Finish")->GetTransform().SetPosition({5.f, 0.f, character->StartPos().z});
  controller->SetProgress(0.25f);
  Step(5);
  EXPECT_EQ(controller->GetProgress(), 0.25f);
  // Five frames ran with the same fault, so a single line shows that it is reported once and not
  // each frame.
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains("start's z", LogLevel::Error));
}

}  // namespace
}  // namespace sk::game_test
