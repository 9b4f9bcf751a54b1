// The built-in player's choice of where to walk: a pure function from what she sees of the beach to a side
// position to steer to, and why. It goes for outfit pieces whose point is not worn, for sunscreen, drinks and
// shade when the tan would burn her before the finish, and keeps out of the lanes crabs patrol and gulls
// circle; with nothing to do it stays where it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sk {

enum class BeachThingKind { Piece, Shade, Sunscreen, Drink, Crab, Gull };
const char* BeachThingName(BeachThingKind kind);

// One beach object that can still act on her, by its contact volume.
struct BeachThing {
  BeachThingKind kind = BeachThingKind::Piece;
  std::uintptr_t id = 0;  // opaque, tells one object from another between frames
  float x = 0, z = 0;     // centre of the contact volume now
  float halfWidth = 0.5f, halfDepth = 0.5f;
  // Side positions the volume's centre can take while she passes (a patrol, a flight path); both equal to x
  // for something that stands still. Only hazards use them.
  float laneMinX = 0, laneMaxX = 0;
  int point = 0;          // Piece: the body point it fills (0 Head .. 4 Foots)
  float tanAmount = 0;    // Sunscreen, Drink: added to the tan (negative lowers it)
};

inline constexpr int kBodyPoints = 5;

struct SteerView {
  float x = 0, z = 0;
  float radius = 0.4f;     // her body's half width
  float tan = 0;
  float tanPerSecond = 0.04f;
  float forwardSpeed = 6;
  std::optional<float> finishZ;
  bool worn[kBodyPoints] = {};  // points wearing a good piece; the others take one
  float minX = -11.5f, maxX = 11.5f;  // where her centre can go
  std::vector<BeachThing> things;
  // The goal chosen last time (its id), or 0: it is kept unless another is clearly better, so the choice does
  // not flip between two goals of about the same worth as she walks.
  std::uintptr_t lastGoal = 0;
};

enum class SteerReason { Stay, Piece, Relief, Shade, Dodge };
const char* SteerReasonName(SteerReason reason);

struct SteerChoice {
  float targetX = 0;
  SteerReason reason = SteerReason::Stay;
  int thing = -1;  // index into SteerView::things of the goal or of the hazard dodged; -1 for none
};

struct SteerTuning {
  float goalHorizon = 30;      // metres ahead that goals are considered
  float hazardHorizon = 14;    // metres ahead that hazards are kept clear of when there is no goal
  float sideSpeed = 12;        // side metres per second she is steered at, for what can be reached
  float hazardMargin = 0.35f;  // kept between her body and a hazard's lane
  float highTan = 0.6f;        // at or above this the tan needs relief whatever lies ahead
  float burnAtFinish = 0.92f;  // the tan foreseen at the finish that asks for relief
  float keepGoal = 4;          // how much better, in metres of walk, another goal must be to be switched to
};

// True when the tan needs relief now: high already, or foreseen to reach the burn before the finish.
bool TanNeedsRelief(const SteerView& view, const SteerTuning& tuning = {});

SteerChoice ChooseSteer(const SteerView& view, const SteerTuning& tuning = {});

// "Piece Top at x 2.0, z 40.0", "Stay at x 0.0", for the decision log.
std::string DescribeChoice(const SteerView& view, const SteerChoice& choice);

}  // namespace sk
