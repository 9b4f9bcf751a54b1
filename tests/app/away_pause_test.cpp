// The game is held while its window is away and let go when it returns, and only a pause it made is undone.
#include "app/away_pause.h"

#include <gtest/gtest.h>

#include <vector>

namespace sk {
namespace {

class FakeTime final : public ITimeManager {
 public:
  float LastTimeScale() const override { return 1; }
  float GetTimescale() const override { return paused ? 0.f : 1.f; }
  void SetTimescale(float) override {}
  bool IsPaused() const override { return paused; }
  void SetIsPaused(bool p) override {
    paused = p;
    ++writes;
  }
  bool paused = false;
  int writes = 0;
};

TEST(AwayPause, HoldsTheGameOnlyWhileAway) {
  // One step: what the game does to its own pause first (-1 nothing, 0 unpause, 1 pause), then the window.
  struct Step {
    int game;
    bool away;
    bool paused;  // after the step
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int writes;  // writes made by the holder (the game's own are not counted)
  };
  const std::vector<Case> cases = {
      {"leaving pauses, returning resumes", {{-1, true, true}, {-1, true, true}, {-1, false, false}}, 2},
      {"a game paused before the window left stays paused", {{1, false, true}, {-1, true, true}, {-1, false, true}}, 0},
      {"a game that let itself go while away is not paused again on return",
       {{-1, true, true}, {0, true, false}, {-1, false, false}},
       1},
      {"leaving twice pauses twice", {{-1, true, true}, {-1, false, false}, {-1, true, true}, {-1, false, false}}, 4},
  };
  for (const Case& c : cases) {
    FakeTime time;
    AwayPause holder;
    int gameWrites = 0;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      if (s.game >= 0) {
        time.SetIsPaused(s.game == 1);
        ++gameWrites;
      }
      holder.Update(s.away, &time);
      EXPECT_EQ(time.paused, s.paused) << c.name << ", step " << i;
    }
    EXPECT_EQ(time.writes - gameWrites, c.writes) << c.name;
  }
}

TEST(AwayPause, ATimeManagerMadeMeanwhileIsLeftAlone) {
  FakeTime first, second;
  AwayPause holder;
  holder.Update(true, nullptr);
  EXPECT_FALSE(holder.Holding()) << "nothing to hold yet";
  holder.Update(true, &first);
  EXPECT_TRUE(first.paused) << "held as soon as there is a manager";
  second.paused = true;  // a new manager that starts paused, its own way
  holder.Update(false, &second);
  EXPECT_TRUE(second.paused);
  EXPECT_EQ(second.writes, 0);
  EXPECT_FALSE(holder.Holding());
}

}  // namespace
}  // namespace sk

namespace sk {
namespace {

TEST(AwayPause, APausePageThatOpensHoldsTheGameInsteadOfTheWindow) {
  FakeTime time;
  int opened = 0;
  AwayPause holder([&] {
    ++opened;
    time.SetIsPaused(true);
    return true;
  });
  holder.Update(true, &time);
  holder.Update(true, &time);
  EXPECT_EQ(opened, 1) << "asked once, when the window leaves";
  EXPECT_TRUE(time.paused);
  EXPECT_FALSE(holder.Holding());
  holder.Update(false, &time);
  EXPECT_TRUE(time.paused) << "the page stays until the player resumes";
  // A page that says it opened but holds nothing is not trusted: the window holds the game itself.
  FakeTime other;
  AwayPause fallback([] { return true; });
  fallback.Update(true, &other);
  EXPECT_TRUE(other.paused);
  EXPECT_TRUE(fallback.Holding());
  fallback.Update(false, &other);
  EXPECT_FALSE(other.paused);
}

}  // namespace
}  // namespace sk
