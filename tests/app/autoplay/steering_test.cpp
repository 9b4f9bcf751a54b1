// The built-in player's choice of where to walk, as a table of beach situations: what it goes for, what it
// ignores, what it keeps clear of, and when it stays.
#include "app/autoplay/steering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace sk {
namespace {

// Small builders make the things on a beach, each test puts them in a SteerView, and ChooseSteer
// turns that view into a reason, the index of a thing and a side position to head for. The table
// starts every case from x 0, z 10 with a steady tan. The tests after it set up their own views
// for what a table row does not hold: the goal kept from the last choice, a tan that climbs on the
// way to the finish, and the edges of the beach.
constexpr int kHead = 0, kTop = 2, kFoots = 4;

// The lane is the single line x, as a piece does not walk. The id is left alone, so a test about
// the kept goal must set it itself.
BeachThing Piece(int point, float x, float z) {
  BeachThing t;
  t.kind = BeachThingKind::Piece;
  t.point = point;
  t.x = t.laneMinX = t.laneMaxX = x;
  t.z = z;
  t.halfWidth = t.halfDepth = 0.6f;
  return t;
}
// The lane holds the crab's centre only: Crab(0, 18, 1) walks from -1 to 1, and its body reaches
// 0.45 further, to 1.45 on either side.
BeachThing Crab(float x, float z, float range) {
  BeachThing t;
  t.kind = BeachThingKind::Crab;
  t.x = x;
  t.laneMinX = x - range;
  t.laneMaxX = x + range;
  t.z = z;
  t.halfWidth = 0.45f;
  t.halfDepth = 0.35f;
  return t;
}
// With a half depth of 6, a gull at z 20 already covers z 14 to 26.
BeachThing Gull(float x, float z) {
  BeachThing t = Crab(x, z, 3.3f);
  t.kind = BeachThingKind::Gull;
  t.halfWidth = 1.2f;
  t.halfDepth = 6.f;
  return t;
}
// A negative amount lowers the tan and a positive one raises it, which turns the same bottle into
// something to dodge.
BeachThing Relief(BeachThingKind kind, float x, float z, float amount) {
  BeachThing t = Piece(0, x, z);
  t.kind = kind;
  t.tanAmount = amount;
  if (kind == BeachThingKind::Shade) {
    t.halfWidth = 2.f;
    t.halfDepth = 3.f;
  }
  return t;
}

struct Case {
  const char* name;
  float tan;
  std::vector<int> worn;
  std::vector<BeachThing> things;
  SteerReason reason;
  // -1 when she stays
  int thing;             // the index expected in the choice
  // Both ends count. Stay rows use 0, 0 because she starts at x 0; dodge rows use a loose -20, so
  // only the right-hand bound tells.
  float minX, maxX;      // where the target may lie
};

class SteeringTable : public ::testing::TestWithParam<Case> {};

TEST_P(SteeringTable, Chooses) {
  const Case& c = GetParam();
  SteerView view;
  view.x = 0;
  view.z = 10;
  view.tan = c.tan;
  view.tanPerSecond = 0.f;  // the tan stays as it is: only the case's tan asks for relief
  // The worn flags are indexed by the same point numbers that the pieces carry.
  for (int p : c.worn) view.worn[p] = true;
  view.things = c.things;
  const SteerChoice choice = ChooseSteer(view);
  // Comparing names makes a failure readable, and the std::string makes it compare the text.
  EXPECT_EQ(SteerReasonName(choice.reason), std::string(SteerReasonName(c.reason))) << DescribeChoice(view, choice);
  EXPECT_EQ(choice.thing, c.thing) << DescribeChoice(view, choice);
  EXPECT_GE(choice.targetX, c.minX) << DescribeChoice(view, choice);
  EXPECT_LE(choice.targetX, c.maxX) << DescribeChoice(view, choice);
}

// Targets allow for both bodies, hers being 0.4 to each side. Beside the still crab at 5, the
// piece at 4 begins at 3.4, so she touches it from 3.0 on; at 3.75 she is 0.4 clear of the crab's
// edge at 4.55. With a hazard centred on her, both ways out are equally long and the left one is
// expected. A reason of Piece can come with a target near 0: she has picked the piece but waits
// for the crab to be behind her.
const Case kCases[] = {
    {"NothingAheadStays", 0.1f, {}, {}, SteerReason::Stay, -1, 0, 0},
    {"EverythingBehindStays", 0.1f, {}, {Piece(kTop, 4, 2), Crab(0, 5, 1)}, SteerReason::Stay, -1, 0, 0},
    {"GoesForAPieceWhosePointIsEmpty", 0.1f, {}, {Piece(kTop, 4, 30)}, SteerReason::Piece, 0, 3.5f, 4.5f},
    {"IgnoresAPieceWhosePointIsWorn", 0.1f, {kTop}, {Piece(kTop, 4, 30)}, SteerReason::Stay, -1, 0, 0},
    {"TakesTheEmptyPointsPieceOverTheWornOnes", 0.1f, {kTop}, {Piece(kTop, -3, 25), Piece(kHead, 3, 30)},
     SteerReason::Piece, 1, 2.5f, 3.5f},
    {"TakesTheNearerOfTwoPieces", 0.1f, {}, {Piece(kHead, -3, 40), Piece(kFoots, 3, 20)}, SteerReason::Piece, 1,
     2.5f, 3.5f},
    {"LeavesAPieceOutOfSideReach", 0.1f, {}, {Piece(kTop, 10, 11)}, SteerReason::Stay, -1, 0, 0},
    {"LeavesTheCrabsLane", 0.1f, {}, {Crab(0, 18, 1)}, SteerReason::Dodge, 0, -20, -2.1f},
    {"LeavesTheCrabsLaneOnTheNearSide", 0.1f, {}, {Crab(1, 18, 1)}, SteerReason::Dodge, 0, -20, -1.1f},
    {"LeavesTheGullsLane", 0.1f, {}, {Gull(0.5f, 20)}, SteerReason::Dodge, 0, -20, -4.3f},
    {"StaysOutsideALaneAlready", 0.1f, {}, {Crab(5, 18, 1)}, SteerReason::Stay, -1, 0, 0},
    {"PassesUpAPieceInsideTheCrabsLane", 0.1f, {}, {Piece(kTop, 4, 20), Crab(4, 18, 0.5f)}, SteerReason::Stay, -1,
     0, 0},
    {"TakesAPieceByItsEdgeBesideAStillCrab", 0.1f, {}, {Piece(kTop, 4, 20), Crab(5, 20, 0)}, SteerReason::Piece, 0,
     3.0f, 3.75f},
    {"HoldsItsLineUntilPastACrabBeforeCrossingToAPiece", 0.1f, {}, {Crab(6, 14, 3), Piece(kTop, 6, 30)},
     SteerReason::Piece, 1, -0.1f, 0.1f},
    {"LeavesAPieceTooCloseBehindACrabToCrossTo", 0.1f, {}, {Crab(6, 14, 3), Piece(kTop, 6, 17)},
     SteerReason::Stay, -1, 0, 0},
    {"ReliefIsNotSoughtWithALowTan", 0.2f, {}, {Relief(BeachThingKind::Sunscreen, 3, 25, -0.25f)},
     SteerReason::Stay, -1, 0, 0},
    {"SeeksSunscreenWhenTheTanIsHigh", 0.7f, {}, {Relief(BeachThingKind::Sunscreen, 3, 25, -0.25f)},
     SteerReason::Relief, 0, 2.5f, 3.5f},
    {"SeeksADrinkWhenTheTanIsHigh", 0.7f, {}, {Relief(BeachThingKind::Drink, -3, 25, -0.2f)}, SteerReason::Relief,
     0, -3.5f, -2.5f},
    {"SeeksShadeWhenTheTanIsHigh", 0.7f, {}, {Relief(BeachThingKind::Shade, -4, 22, 0)}, SteerReason::Shade, 0,
     -4.5f, -3.5f},
    {"StaysInTheShadeItIsIn", 0.7f, {}, {Relief(BeachThingKind::Shade, 0, 11, 0)}, SteerReason::Shade, 0, -0.5f,
     0.5f},
    {"PrefersSunscreenToShadeWhenTheTanIsHigh", 0.7f, {},
     {Relief(BeachThingKind::Shade, -4, 25, 0), Relief(BeachThingKind::Sunscreen, 4, 25, -0.25f)},
     SteerReason::Relief, 1, 3.5f, 4.5f},
    {"KeepsClearOfSunscreenThatRaisesTheTan", 0.7f, {}, {Relief(BeachThingKind::Sunscreen, 0, 18, 0.3f)},
     SteerReason::Dodge, 0, -20, -1.1f},
};

// The case names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Steering, SteeringTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(SteeringGoals, KeepToTheOneChosenUntilAnotherIsClearlyBetter) {
  SteerView view;
  view.z = 10;
  view.tan = 0.7f;
  view.things = {Relief(BeachThingKind::Shade, -2, 28, 0), Piece(kTop, 2, 26)};
  // The kept goal is matched by id, not by its index in things.
  view.things[0].id = 1;
  view.things[1].id = 2;
  // Shade: 14.6 m ahead, 2 m across, worth 6; the piece: 15 m ahead, 2 m across, worth 12.
  EXPECT_EQ(ChooseSteer(view).thing, 1);
  // The piece is worth 6 more and lies 0.4 m farther, so it leads by 5.6, enough to displace the
  // kept shade.
  view.lastGoal = 1;
  EXPECT_EQ(ChooseSteer(view).thing, 1) << "the piece is better by more than the keep";
  view.things[1].z = 30;  // now better by 1.6 m only
  // Cleared first to show that the piece, now 19 m ahead, still wins by 6 - 4.4 = 1.6 when no goal
  // is kept.
  view.lastGoal = 0;
  EXPECT_EQ(ChooseSteer(view).thing, 1);
  view.lastGoal = 1;
  EXPECT_EQ(ChooseSteer(view).thing, 0) << "kept, as the other is not better by the keep";
}

TEST(SteeringGoals, TheOneChosenIsStillTriedForWithAQuickerSwipe) {
  SteerView view;
  view.z = 10;
  view.things = {Piece(kTop, 5, 13)};  // 2 m ahead of her body, 5 m across
  view.things[0].id = 7;
  EXPECT_EQ(ChooseSteer(view).reason, SteerReason::Stay) << "too quick a swipe for a new goal";
  view.lastGoal = 7;
  const SteerChoice kept = ChooseSteer(view);
  EXPECT_EQ(kept.reason, SteerReason::Piece);
  EXPECT_EQ(kept.thing, 0);
}

TEST(SteeringRelief, IsAskedForWhenTheTanWouldBurnBeforeTheFinish) {
  SteerView view;
  view.z = 0;
  view.tan = 0.1f;
  view.tanPerSecond = 0.04f;
  view.forwardSpeed = 6;
  struct Row {
    std::optional<float> finishZ;
    float tan;
    bool relief;
  };
  // With a finish, what counts is the tan on arrival: 120 m at 6 m/s is 20 s, adding 0.8 to 0.1
  // for 0.9, which is still fine, while 130 m gives about 0.97 and 60 m from 0.55 gives 0.95,
  // which are not. At the finish itself no time is left to tan, so 0.59 passes. Without a finish
  // the present tan alone decides.
  for (const Row& r : {Row{std::nullopt, 0.1f, false}, Row{std::nullopt, 0.6f, true}, Row{120.f, 0.1f, false},
                       Row{130.f, 0.1f, true}, Row{60.f, 0.55f, true}, Row{0.f, 0.59f, false}}) {
    view.finishZ = r.finishZ;
    view.tan = r.tan;
    EXPECT_EQ(TanNeedsRelief(view), r.relief) << "finish " << r.finishZ.value_or(-1) << " tan " << r.tan;
  }
}

TEST(SteeringEdges, AGoalBeyondTheBeachEdgeIsAimedAtFromInside) {
  SteerView view;
  view.x = 10;
  view.things = {Piece(kTop, 11.8f, 20)};
  const SteerChoice choice = ChooseSteer(view);
  EXPECT_EQ(choice.reason, SteerReason::Piece);
  EXPECT_LE(choice.targetX, view.maxX);
  // The piece begins at 11.2, so 10.8 is the farthest from it that her 0.4 m half width still
  // touches.
  EXPECT_GE(choice.targetX, 11.8f - 1.0f);
}

TEST(SteeringEdges, AHazardAcrossTheWholeBeachStillGivesATargetOnTheBeach) {
  SteerView view;
  view.x = 0.5f;
  // The lane runs from -30 to 30, so there may be no clear spot; only a target within the beach is
  // asked for, on either side.
  view.things = {Crab(0, 10, 30)};
  const SteerChoice choice = ChooseSteer(view);
  EXPECT_EQ(choice.reason, SteerReason::Dodge);
  EXPECT_GE(choice.targetX, view.minX);
  EXPECT_LE(choice.targetX, view.maxX);
}

}  // namespace
}  // namespace sk
