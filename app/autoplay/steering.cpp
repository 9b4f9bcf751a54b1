#include "app/autoplay/steering.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace sk {
namespace {

constexpr const char* kPointNames[kBodyPoints] = {"Head", "Face", "Top", "Bottom", "Foots"};

bool IsHazard(const SteerView& view, const BeachThing& t) {
  if (t.kind == BeachThingKind::Crab || t.kind == BeachThingKind::Gull) return true;
  // A pick-up that would raise the tan is kept clear of like a hazard.
  return (t.kind == BeachThingKind::Sunscreen || t.kind == BeachThingKind::Drink) && t.tanAmount > 0;
}

// Whether her centre at side position x touches the lane of hazard t.
bool InLane(const SteerView& view, const BeachThing& t, float x, float margin) {
  const float reach = t.halfWidth + view.radius + margin;
  return x >= t.laneMinX - reach && x <= t.laneMaxX + reach;
}

// Where she is at depth zq when she keeps her side position up to depth startZ and is then steered toward
// targetX at the side speed.
float XAt(const SteerView& view, const SteerTuning& tuning, float targetX, float zq, float startZ) {
  const float seconds = std::max(0.f, zq - std::max(startZ, view.z)) / std::max(0.1f, view.forwardSpeed);
  const float most = tuning.sideSpeed * seconds;
  return view.x + std::clamp(targetX - view.x, -most, most);
}

// The hazards that can block a path this frame: ahead of her or beside her, and not beyond the farthest depth
// a path is checked to. Indices into view.things, in their order.
std::vector<int> HazardsUpTo(const SteerView& view, float zMax) {
  std::vector<int> hazards;
  for (int i = 0; i < static_cast<int>(view.things.size()); ++i) {
    const BeachThing& t = view.things[i];
    if (!IsHazard(view, t)) continue;
    const float near = t.z - t.halfDepth - view.radius;
    const float far = t.z + t.halfDepth + view.radius;
    if (far < view.z || near > zMax) continue;
    hazards.push_back(i);
  }
  return hazards;
}

// The first hazard, by index, that steering to targetX from depth startZ on runs into before she reaches
// depth zEnd; -1 if none. `hazards` holds every hazard that may lie before zEnd.
int FirstBlock(const SteerView& view, const SteerTuning& tuning, const std::vector<int>& hazards, float targetX,
               float zEnd, float startZ) {
  int first = -1;
  float firstZ = 0;
  for (int i : hazards) {
    const BeachThing& t = view.things[i];
    const float near = t.z - t.halfDepth - view.radius;
    const float far = t.z + t.halfDepth + view.radius;
    if (far < view.z || near > zEnd) continue;
    bool hit = false;
    for (float zq : {std::max(near, view.z), std::max(t.z, view.z), std::max(far, view.z)})
      hit = hit || InLane(view, t, XAt(view, tuning, targetX, zq, startZ), tuning.hazardMargin);
    if (hit && (first < 0 || near < firstZ)) {
      first = i;
      firstZ = near;
    }
  }
  return first;
}

int FirstBlock(const SteerView& view, const SteerTuning& tuning, const std::vector<int>& hazards, float targetX,
               float zEnd) {
  return FirstBlock(view, tuning, hazards, targetX, zEnd, view.z);
}

// Goals weighed in one choice at most: the nearest ones. A crowded beach then costs a choice in proportion to
// its objects, not to their square (every goal's path is checked against every hazard).
constexpr size_t kMostGoals = 16;

struct Goal {
  bool wanted = false;
  float value = 0;
  float reach = 0;  // side distance from its centre at which her body still takes it
};

Goal GoalOf(const SteerView& view, const BeachThing& t, bool relief) {
  switch (t.kind) {
    case BeachThingKind::Piece:
      if (t.point < 0 || t.point >= kBodyPoints || view.worn[t.point]) return {};
      return {true, 12, t.halfWidth + view.radius};
    case BeachThingKind::Sunscreen:
    case BeachThingKind::Drink:
      if (!relief || t.tanAmount >= 0) return {};
      return {true, 16, t.halfWidth + view.radius};
    case BeachThingKind::Shade:
      if (!relief) return {};
      return {true, 6, t.halfWidth + view.radius};
    default:
      return {};
  }
}

SteerReason ReasonOf(BeachThingKind kind) {
  switch (kind) {
    case BeachThingKind::Piece: return SteerReason::Piece;
    case BeachThingKind::Shade: return SteerReason::Shade;
    default: return SteerReason::Relief;
  }
}

}  // namespace

const char* BeachThingName(BeachThingKind kind) {
  switch (kind) {
    case BeachThingKind::Piece: return "piece";
    case BeachThingKind::Shade: return "shade";
    case BeachThingKind::Sunscreen: return "sunscreen";
    case BeachThingKind::Drink: return "drink";
    case BeachThingKind::Crab: return "crab";
    case BeachThingKind::Gull: return "gull";
  }
  return "?";
}

const char* SteerReasonName(SteerReason reason) {
  switch (reason) {
    case SteerReason::Stay: return "Stay";
    case SteerReason::Piece: return "Piece";
    case SteerReason::Relief: return "Relief";
    case SteerReason::Shade: return "Shade";
    case SteerReason::Dodge: return "Dodge";
  }
  return "?";
}

bool TanNeedsRelief(const SteerView& view, const SteerTuning& tuning) {
  if (view.tan >= tuning.highTan) return true;
  if (!view.finishZ) return false;
  const float seconds = std::max(0.f, *view.finishZ - view.z) / std::max(0.1f, view.forwardSpeed);
  return view.tan + view.tanPerSecond * seconds >= tuning.burnAtFinish;
}

SteerChoice ChooseSteer(const SteerView& view, const SteerTuning& tuning) {
  const bool relief = TanNeedsRelief(view, tuning);
  // The goals in reach of the horizon (the nearest kMostGoals, kept in their order), and the farthest depth
  // any path is checked to.
  std::vector<int> goals;
  float zMax = view.z + tuning.hazardHorizon;
  for (int i = 0; i < static_cast<int>(view.things.size()); ++i) {
    const BeachThing& t = view.things[i];
    if (!GoalOf(view, t, relief).wanted) continue;
    const float near = t.z - t.halfDepth - view.radius;
    const float far = t.z + t.halfDepth + view.radius;
    if (far < view.z || near - view.z > tuning.goalHorizon) continue;
    goals.push_back(i);
  }
  if (goals.size() > kMostGoals) {
    auto nearOf = [&](int i) { return view.things[i].z - view.things[i].halfDepth; };
    std::stable_sort(goals.begin(), goals.end(), [&](int a, int b) { return nearOf(a) < nearOf(b); });
    goals.resize(kMostGoals);
    std::sort(goals.begin(), goals.end());
  }
  for (int i : goals) zMax = std::max(zMax, view.things[i].z + view.things[i].halfDepth + view.radius);
  const std::vector<int> hazards = HazardsUpTo(view, zMax);

  SteerChoice best;
  float bestCost = 0;
  for (int i : goals) {
    const BeachThing& t = view.things[i];
    const Goal goal = GoalOf(view, t, relief);
    const float near = t.z - t.halfDepth - view.radius;
    const float far = t.z + t.halfDepth + view.radius;
    const float seconds = std::max(0.f, near - view.z) / std::max(0.1f, view.forwardSpeed);
    // The goal already steered for is still tried for when it takes a quicker swipe than a new one would get.
    const bool kept = t.id != 0 && t.id == view.lastGoal;
    const float sideReach = tuning.sideSpeed * seconds * (kept ? 1.5f : 1.f);
    // Aim at the centre, or off it toward her while still touching it when a hazard lane covers the centre.
    const float toward = view.x < t.x ? -1.f : 1.f;
    const float inner = std::max(0.f, goal.reach - 0.2f);
    for (float offset : {0.f, 0.5f * inner * toward, 0.9f * inner * toward, -0.5f * inner * toward, -0.9f * inner * toward}) {
      const float x = std::clamp(t.x + offset, view.minX, view.maxX);
      if (std::fabs(x - t.x) > goal.reach - 0.05f) continue;  // the beach edge pushed it out of reach
      if (std::fabs(x - view.x) > sideReach + 0.05f) continue;
      // Steered there now, or, when a lane lies across that way, held where she is and steered there at the
      // last moment that still reaches it.
      float steerTo = x;
      if (FirstBlock(view, tuning, hazards, x, far) >= 0) {
        const float late = near - std::fabs(x - view.x) / tuning.sideSpeed * view.forwardSpeed - 0.5f;
        if (late <= view.z || FirstBlock(view, tuning, hazards, x, far, late) >= 0) continue;
        steerTo = view.x;
      }
      float cost = (std::max(near, view.z) - view.z) + 2.f * std::fabs(x - view.x) - goal.value;
      if (kept) cost -= tuning.keepGoal;
      if (best.thing < 0 || cost < bestCost) {
        best = {steerTo, ReasonOf(t.kind), i};
        bestCost = cost;
      }
      break;
    }
  }
  if (best.thing >= 0) return best;

  const int blocker = FirstBlock(view, tuning, hazards, view.x, view.z + tuning.hazardHorizon);
  if (blocker < 0) return {view.x, SteerReason::Stay, -1};
  // The nearest side position that keeps clear of every lane ahead.
  const float span = view.maxX - view.minX;
  for (float d = 0.25f; d <= span; d += 0.25f) {
    for (float x : {view.x - d, view.x + d}) {
      if (x < view.minX || x > view.maxX) continue;
      if (FirstBlock(view, tuning, hazards, x, view.z + tuning.hazardHorizon) < 0)
        return {x, SteerReason::Dodge, blocker};
    }
  }
  // Nowhere is clear: keep to the side where the blocking lane is nearest its edge.
  const BeachThing& t = view.things[blocker];
  const float reach = t.halfWidth + view.radius + tuning.hazardMargin;
  const float left = t.laneMinX - reach, right = t.laneMaxX + reach;
  float x = std::fabs(view.x - left) < std::fabs(right - view.x) ? left : right;
  return {std::clamp(x, view.minX, view.maxX), SteerReason::Dodge, blocker};
}

std::string DescribeChoice(const SteerView& view, const SteerChoice& choice) {
  char buf[160];
  const BeachThing* t = choice.thing >= 0 && choice.thing < static_cast<int>(view.things.size())
                            ? &view.things[choice.thing]
                            : nullptr;
  switch (choice.reason) {
    case SteerReason::Stay:
      std::snprintf(buf, sizeof buf, "keeping to x %.1f, nothing to go for", choice.targetX);
      break;
    case SteerReason::Piece:
      std::snprintf(buf, sizeof buf, "going for the %s piece at x %.1f, z %.1f (steering to x %.1f)",
                    t && t->point >= 0 && t->point < kBodyPoints ? kPointNames[t->point] : "?", t ? t->x : 0.f,
                    t ? t->z : 0.f, choice.targetX);
      break;
    case SteerReason::Relief:
      std::snprintf(buf, sizeof buf, "tan %.2f: going for the %s (%+.2f) at x %.1f, z %.1f", view.tan,
                    t ? BeachThingName(t->kind) : "?", t ? t->tanAmount : 0.f, t ? t->x : 0.f, t ? t->z : 0.f);
      break;
    case SteerReason::Shade:
      std::snprintf(buf, sizeof buf, "tan %.2f: heading into the shade at x %.1f, z %.1f", view.tan,
                    t ? t->x : 0.f, t ? t->z : 0.f);
      break;
    case SteerReason::Dodge:
      std::snprintf(buf, sizeof buf, "keeping clear of the %s at z %.1f: steering to x %.1f",
                    t ? BeachThingName(t->kind) : "?", t ? t->z : 0.f, choice.targetX);
      break;
  }
  return buf;
}

}  // namespace sk
