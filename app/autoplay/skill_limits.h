// A person's limits put around the built-in player, by a skill from 0 (a first-time player) to 1 (the
// built-in player as it is): what it sees of the beach comes late and only a few things at a time, its tan
// meter is glanced at now and then (and some glances are missed), the side position it steers to wanders,
// and its finger drags slower and over less of the screen. The person is drawn from a seed: the same seed
// and skill make the same player, frame for frame; another seed makes another person of that skill.
#pragma once

#include "app/autoplay/drag_driver.h"
#include "app/autoplay/steering.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace sk {

// What a skill asks of a person: the middle of the range persons of that skill are drawn from.
struct SkillProfile {
  double reaction = 0;          // seconds from something coming into view, or moving, to its being seen
  float viewAhead = 1e9f;       // metres ahead of her that things come into view
  int attention = 1 << 20;      // things ahead kept in mind at once, the nearest first
  float wander = 0;             // metres: the spread of the aim about the side position chosen
  double wanderTime = 1;        // seconds over which the wander changes its mind
  float fingerPixelsPerFrame = 30;  // the fastest drag
  float fingerFollow = 0.35f;   // share of the remaining distance the finger covers in a frame
  float fingerMargin = 0.08f;   // share of the screen's width at either side the finger does not reach
  double tanGlance = 0;         // seconds between looks at the tan meter
  double tanMiss = 0;           // chance that a look at the tan meter is missed
  float tanUnder = 0;           // share by which the tan is read lower than it is (sunburn creeps up on you)
};

// Skill is clamped to 0..1. At 1 the profile is the built-in player's own (no limits); below it every limit
// grows with the distance from 1, from the first-time player's at 0.
SkillProfile ProfileForSkill(double skill);

// A small generator of its own, so a person's draws leave the game's shared generator alone (the beach
// plays the same whatever the skill) and repeat on every compiler.
class SkillRandom {
 public:
  explicit SkillRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  double Uniform();                 // [0, 1)
  double Range(double a, double b); // [a, b)
  double Normal();                  // mean 0, spread 1

 private:
  std::uint64_t state_;
};

class SkillLimits {
 public:
  SkillLimits(double skill, std::uint64_t seed);

  // This person's own limits, drawn around the skill's.
  const SkillProfile& Profile() const { return person_; }

  // A new attempt: forgets what was seen, and sets the finger's limits on the drag.
  void NewAttempt(DragTuning& tuning);
  // Replaces the beach the player reads this frame by what this person has noticed of it: things as they
  // were a reaction time ago (those that have come into view and are still there), the nearest few, and the
  // tan as last read off the meter.
  void See(double now, SteerView& view);
  // Moves the side position steered to by the wandering aim, less as the goal (or the hazard kept clear of)
  // comes near; a choice to stay where she is stays. `view` is the one the choice was made on.
  void Aim(double now, const SteerView& view, SteerChoice& choice);

 private:
  struct Glimpse {
    double time = 0;
    std::vector<BeachThing> things;
  };

  SkillProfile person_;
  SkillRandom random_;
  std::deque<Glimpse> seen_;   // what came into view, frame by frame, back to one reaction time
  double lastGlance_ = -1e9;   // when the tan meter was last looked at
  float tanRead_ = 0;          // the tan as last read
  bool tanEverRead_ = false;
  float wander_ = 0;
  double lastAim_ = -1;
};

}  // namespace sk
