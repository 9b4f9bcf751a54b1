// A person's limits around the built-in player: something that comes into view is seen one reaction time
// later (0.45 s for a first-time player, less with skill), the finger never drags faster than the skill
// allows, only the nearest few things are kept in mind, the aim settles near the goal, and skill 1 is the
// built-in player untouched.
#include "app/autoplay/skill_limits.h"

#include "app/autoplay/drag_driver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sk {
namespace {

constexpr double kFrame = 1.0 / 60.0;

BeachThing PieceAt(std::uintptr_t id, float x, float z) {
  BeachThing t;
  t.kind = BeachThingKind::Piece;
  t.id = id;
  t.x = t.laneMinX = t.laneMaxX = x;
  t.z = z;
  return t;
}

// When, after it appears at `appear`, the piece is first in the view the player is given; -1 never.
double FirstSeen(SkillLimits& limits, double appear) {
  DragTuning tuning;
  limits.NewAttempt(tuning);
  for (int frame = 0; frame < 120; ++frame) {
    const double now = frame * kFrame;
    SteerView view;
    if (now + 1e-9 >= appear) view.things.push_back(PieceAt(1, 0, 10));
    limits.See(now, view);
    if (!view.things.empty()) return now - appear;
  }
  return -1;
}

struct SkillCase {
  double skill;
  double reaction;     // the middle of the skill's reaction time, s
  float pixels;        // the middle of the skill's fastest drag, pixels a frame
};

const SkillCase kCases[] = {
    {0.0, 0.45, 5},
    {0.25, 0.421, 7.39f},
    {0.5, 0.385, 10.39f},
    {0.75, 0.335, 14.61f},
    {0.99, 0.210, 25.01f},
};

TEST(SkillLimits, SomethingInViewIsSeenOneReactionTimeLater) {
  for (const SkillCase& c : kCases) {
    for (std::uint64_t seed : {1u, 2u, 3u, 40u}) {
      SkillLimits limits(c.skill, seed);
      const double reaction = limits.Profile().reaction;
      EXPECT_GE(reaction, 0.85 * c.reaction - 1e-9) << "skill " << c.skill << " seed " << seed;
      EXPECT_LE(reaction, 1.15 * c.reaction + 1e-9) << "skill " << c.skill << " seed " << seed;
      const double seen = FirstSeen(limits, 0.3);
      EXPECT_GE(seen, reaction - 1e-9) << "skill " << c.skill << " seed " << seed;
      EXPECT_LT(seen, reaction + kFrame) << "skill " << c.skill << " seed " << seed;
      // A new attempt forgets what was seen: the same wait again.
      EXPECT_NEAR(FirstSeen(limits, 0.1), seen, kFrame) << "skill " << c.skill << " seed " << seed;
    }
  }
}

TEST(SkillLimits, TheFingerNeverDragsFasterThanTheSkillAllows) {
  for (const SkillCase& c : kCases) {
    for (std::uint64_t seed : {1u, 7u}) {
      SkillLimits limits(c.skill, seed);
      DragTuning tuning;
      limits.NewAttempt(tuning);
      const float most = limits.Profile().fingerPixelsPerFrame;
      EXPECT_LE(most, std::min(30.f, 1.15f * c.pixels) + 1e-4f) << "skill " << c.skill;
      EXPECT_GE(most, 0.85f * c.pixels - 1e-4f) << "skill " << c.skill;
      EXPECT_EQ(tuning.maxPixelsPerFrame, most);
      // Steering across most of the beach: every frame's drag stays within the limit, and the finger stays
      // off the edges the skill's reach leaves free.
      DragDriver driver(tuning);
      InputState input;
      float fastest = 0, lowest = 1e9f, highest = -1e9f;
      bool wasHeld = false;
      float lastX = 0;
      for (int frame = 0; frame < 240; ++frame) {
        driver.Steer(0, 9, input);
        if (driver.Held() && wasHeld) fastest = std::max(fastest, std::fabs(driver.Finger().x - lastX));
        if (driver.Held()) {
          lowest = std::min(lowest, driver.Finger().x);
          highest = std::max(highest, driver.Finger().x);
        }
        wasHeld = driver.Held();
        lastX = driver.Finger().x;
      }
      EXPECT_GT(fastest, 0) << "skill " << c.skill << ": the finger dragged";
      EXPECT_LE(fastest, most + 1e-3f) << "skill " << c.skill;
      const float width = static_cast<float>(input.ScreenWidth());
      EXPECT_GE(lowest, tuning.edgeMargin * width - 1e-3f) << "skill " << c.skill;
      EXPECT_LE(highest, width - tuning.edgeMargin * width + 1e-3f) << "skill " << c.skill;
    }
  }
}

TEST(SkillLimits, OnlyTheNearestFewAreKeptInMind) {
  SkillLimits limits(0, 5);
  DragTuning tuning;
  limits.NewAttempt(tuning);
  const int attention = limits.Profile().attention;
  ASSERT_GE(attention, 1);
  ASSERT_LT(attention, 10);
  SteerView view;
  for (int frame = 0; frame < 60; ++frame) {
    view = SteerView{};
    // Ten pieces ahead, listed farthest first, and one behind her that she has passed.
    for (int i = 0; i < 10; ++i) view.things.push_back(PieceAt(100 + i, 0, 20.f - 2.f * i));
    view.things.push_back(PieceAt(99, 0, -5));
    limits.See(frame * kFrame, view);
  }
  ASSERT_EQ(static_cast<int>(view.things.size()), attention);
  for (const BeachThing& t : view.things) EXPECT_LE(t.z, 2.f + 2.f * (attention - 1)) << "z " << t.z;
}

TEST(SkillLimits, SkillOneIsTheBuiltInPlayerItself) {
  const SkillProfile best = ProfileForSkill(1);
  const SkillProfile none;
  EXPECT_EQ(best.reaction, none.reaction);
  EXPECT_EQ(best.attention, none.attention);
  EXPECT_EQ(best.wander, none.wander);
  const DragTuning own;
  EXPECT_EQ(best.fingerPixelsPerFrame, own.maxPixelsPerFrame);
  EXPECT_EQ(best.fingerFollow, own.follow);
  EXPECT_EQ(best.fingerMargin, own.edgeMargin);
  // Less skill, every limit tighter.
  const SkillProfile first = ProfileForSkill(0), middle = ProfileForSkill(0.5);
  EXPECT_GT(first.reaction, middle.reaction);
  EXPECT_LT(first.attention, middle.attention);
  EXPECT_GT(first.wander, middle.wander);
  EXPECT_LT(first.fingerPixelsPerFrame, middle.fingerPixelsPerFrame);
  EXPECT_GT(first.tanGlance, middle.tanGlance);
}

TEST(SkillLimits, TheSameSeedIsTheSamePersonAndAnotherSeedAnother) {
  auto aims = [](double skill, std::uint64_t seed, float goalZ = 30) {
    SkillLimits limits(skill, seed);
    DragTuning tuning;
    limits.NewAttempt(tuning);
    std::vector<float> out;
    SteerView view;
    view.things.push_back(PieceAt(1, 2, goalZ));
    for (int frame = 0; frame < 30; ++frame) {
      SteerChoice choice{2, SteerReason::Piece, 0};
      limits.Aim(frame * kFrame, view, choice);
      out.push_back(choice.targetX);
    }
    return out;
  };
  EXPECT_EQ(aims(0.3, 11), aims(0.3, 11));
  EXPECT_NE(aims(0.3, 11), aims(0.3, 12));
  EXPECT_NE(aims(0.3, 11), aims(0.4, 11));
  // The aim settles as the goal comes near: a fifth of the far wander at a goal a metre ahead.
  const std::vector<float> far = aims(0.3, 11), near = aims(0.3, 11, 1.5f);
  for (size_t i = 0; i < far.size(); ++i) EXPECT_NEAR(near[i] - 2, 0.2f * (far[i] - 2), 1e-4f) << i;
  // A choice to stay where she is is left alone.
  SkillLimits limits(0, 3);
  SteerChoice stay{1.5f, SteerReason::Stay, -1};
  limits.Aim(0, SteerView{}, stay);
  EXPECT_EQ(stay.targetX, 1.5f);
}

}  // namespace
}  // namespace sk
