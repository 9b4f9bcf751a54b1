// Input that plays the game like a person, asked once before every frame: the built-in player is one. The
// player registers its maker at start-up, so the run needs no link-time knowledge of it; while none is
// registered, the run gets a player that never touches the screen.
#pragma once

#include "engine/input/input.h"

#include <cstdint>
#include <memory>

namespace sk {

class FrameInputSource {
 public:
  virtual ~FrameInputSource() = default;
  // `now`: seconds since the run started, at the end of the coming frame (the clock of scripted input).
  // Reads the scene and pushes pointer or key events into `input` for the coming frame.
  virtual void Feed(double now, InputState& input) = 0;
};

using AutoplayMaker = std::unique_ptr<FrameInputSource> (*)();

// Returns true, so a static initialiser can hold the result.
bool SetAutoplayMaker(AutoplayMaker maker);
bool HasAutoplay();
// The registered maker (null: none), so a caller that swaps it can put it back.
AutoplayMaker CurrentAutoplayMaker();
// The skill the built-in player is made with (--skill, 1 its own play) and the seed its person is drawn from.
struct AutoplaySkill {
  double skill = 1;
  std::uint64_t seed = 0;
};
void SetAutoplaySkill(AutoplaySkill skill);
AutoplaySkill CurrentAutoplaySkill();

// The registered built-in player, else one that does nothing.
std::unique_ptr<FrameInputSource> MakeAutoplay();

}  // namespace sk
