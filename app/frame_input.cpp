/*
 * Keeps one process-wide player maker and skill setting; RunGame sets the skill before asking for
 * a player, so a maker can read it while building one.
 */
#include "app/frame_input.h"

namespace sk {
namespace {

class IdlePlayer final : public FrameInputSource {
 public:
  void Feed(double, InputState&) override {}
};

// Created on first call, so a maker registered by another file's static initialiser is kept
// whatever the initialisation order.
AutoplayMaker& Maker() {
  static AutoplayMaker maker = nullptr;
  return maker;
}

AutoplaySkill& Skill() {
  static AutoplaySkill skill;
  return skill;
}

}  // namespace

void SetAutoplaySkill(AutoplaySkill skill) { Skill() = skill; }
AutoplaySkill CurrentAutoplaySkill() { return Skill(); }

bool SetAutoplayMaker(AutoplayMaker maker) {
  Maker() = maker;
  return true;
}

bool HasAutoplay() { return Maker() != nullptr; }

AutoplayMaker CurrentAutoplayMaker() { return Maker(); }

std::unique_ptr<FrameInputSource> MakeAutoplay() {
  if (AutoplayMaker maker = Maker()) {
    // A maker may also return null; the idle player then stands in, so callers get a usable
    // object.
    if (auto player = maker()) return player;
  }
  return std::make_unique<IdlePlayer>();
}

}  // namespace sk
