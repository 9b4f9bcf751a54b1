// Callbacks: their order, and tweens made, killed or completed from inside them while the manager updates.
#include "engine/tween/tween_manager.h"
#include "tests/engine/tween/tween_fixture.h"

#include <string>
#include <vector>

namespace sk::tween_test {
namespace {

struct Box {
  float v = 0;
  Tween Make(float to, float duration) {
    return TweenFloat([this] { return v; }, [this](float x) { v = x; }, to, duration).SetEase(Ease::Linear);
  }
};

TEST_F(TweenTest, CallbacksRunInTheirOrder) {
  std::vector<std::string> log;
  Box box;
  [[maybe_unused]] Tween t = box.Make(1.f, 2.f / 60)
                .SetDelay(1.f / 60)
                .OnStart([&] { log.push_back("start"); })
                .OnUpdate([&] { log.push_back("update 1"); })
                .OnComplete([&] { log.push_back("complete 1"); })
                .OnKill([&] { log.push_back("kill"); })
                .OnUpdate([&] { log.push_back("update 2"); })
                .OnComplete([&] { log.push_back("complete 2"); });
  Frames(5);
  // Frame 1 ends the delay and applies the start value, frame 2 is midway, frame 3 the end.
  const std::vector<std::string> expected = {"start",    "update 1", "update 2",   "update 1",   "update 2",
                                             "update 1", "update 2", "complete 1", "complete 2", "kill"};
  EXPECT_EQ(log, expected);
}

TEST_F(TweenTest, CallbacksMayKillCompleteAndMakeTweensMidUpdate) {
  struct Case {
    const char* name;
    // Runs during frame 10 from the OnUpdate of the first of three tweens (a, b, c made in that order).
    std::function<void(Tween& a, Tween& b, Tween& c, std::vector<Tween>& made, Box* boxes)> act;
    std::function<void(Tween& a, Tween& b, Tween& c, std::vector<Tween>& made, Box* boxes)> check;
  };
  const std::vector<Case> cases = {
      {"kill a later tween", [](Tween&, Tween&, Tween& c, auto&, Box*) { c.Kill(); },
       [](Tween& a, Tween&, Tween& c, auto&, Box* boxes) {
         EXPECT_FALSE(c.IsActive());
         EXPECT_NEAR(boxes[2].v, 9.f / 60, 1e-4f) << "c stopped at frame 9";
         EXPECT_EQ(boxes[0].v, 1.f) << "a played on to its end";
       }},
      {"kill itself", [](Tween& a, Tween&, Tween&, auto&, Box*) { a.Kill(); },
       [](Tween& a, Tween& b, Tween&, auto&, Box* boxes) {
         EXPECT_FALSE(a.IsActive());
         EXPECT_EQ(boxes[1].v, 1.f);
       }},
      {"complete an earlier one", [](Tween&, Tween& b, Tween&, auto&, Box*) { b.Complete(); },
       [](Tween&, Tween& b, Tween&, auto&, Box* boxes) {
         EXPECT_FALSE(b.IsActive());
         EXPECT_EQ(boxes[1].v, 1.f);
       }},
      {"make new tweens", [](Tween&, Tween&, Tween&, auto& made, Box* boxes) {
         made.push_back(boxes[3].Make(1.f, 0.5f));
         made.push_back(DelayedCall(0.f, [boxes] { boxes[4].v = 1.f; }));
       },
       [](Tween&, Tween&, Tween&, auto& made, Box* boxes) {
         EXPECT_EQ(boxes[3].v, 1.f);
         EXPECT_EQ(boxes[4].v, 1.f);
         EXPECT_FALSE(made[0].IsActive());
       }},
      {"kill everything", [](Tween&, Tween&, Tween&, auto&, Box*) { KillAllTweens(); },
       [](Tween& a, Tween& b, Tween& c, auto&, Box* boxes) {
         EXPECT_FALSE(a.IsActive() || b.IsActive() || c.IsActive());
         EXPECT_NEAR(boxes[1].v, 9.f / 60, 1e-4f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Box boxes[5];
    std::vector<Tween> made;
    Tween ta, tb, tc;
    int kills = 0;
    const uint64_t actAt = Time::FrameCount() + 10;
    ta = boxes[0].Make(1.f, 1.f).OnUpdate([&] {
      if (Time::FrameCount() == actAt) c.act(ta, tb, tc, made, boxes);
    });
    tb = boxes[1].Make(1.f, 1.f).OnKill([&] { ++kills; });
    tc = boxes[2].Make(1.f, 1.f).OnKill([&] { ++kills; });
    Frames(70);
    c.check(ta, tb, tc, made, boxes);
    EXPECT_LE(kills, 2);
    KillAllTweens();
    Frames(1);
  }
  EXPECT_EQ(Manager().ActiveCount(), 0u);
}

TEST_F(TweenTest, CompletionHandlersChainAndReplaceThemselves) {
  // A patrol: each leg's completion starts the next leg and stores it in the same handle.
  Transform* crab = Make("Crab");
  Tween leg;
  int legs = 0;
  std::function<void(bool)> go = [&](bool right) {
    ++legs;
    leg = TweenPosition(crab, {right ? 1.f : -1.f, 0, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&, right] {
      EXPECT_FALSE(leg.IsPlaying()) << "reads as ended in its own completion";
      go(!right);
    });
  };
  go(true);
  Frames(30);
  EXPECT_EQ(crab->Position(), Vec3(1, 0, 0));
  EXPECT_EQ(legs, 2);
  EXPECT_TRUE(leg.IsPlaying());
  Frames(30);  // the next leg starts one update later: it moved from frame 31 to 60
  EXPECT_EQ(crab->Position(), Vec3(-1, 0, 0));
  EXPECT_EQ(legs, 3);
  leg.Kill();
  Frames(60);
  EXPECT_EQ(legs, 3);

  // Completing or killing itself from its own completion is no second completion.
  int completions = 0, kills = 0;
  Tween self;
  self = DelayedCall(0.1f, [&] {
           ++completions;
           self.Kill(true);
           self.Kill();
         }).OnKill([&] { ++kills; });
  Frames(10);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(kills, 1);
}

}  // namespace
}  // namespace sk::tween_test
