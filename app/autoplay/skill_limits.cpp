#include "app/autoplay/skill_limits.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

namespace sk {

SkillProfile ProfileForSkill(double skill) {
  SkillProfile p;
  if (!(skill < 1)) return p;  // 1, and anything above it or not a number: the built-in player itself
  // How far from the best: limits ease off slowly at first and quickly near the top, so a middling player
  // is nearer a first-timer than the best in what it notices and how it drags (measured: with limits easing
  // off evenly, 0.5 won the tenth level about as often as the best player).
  const double u = std::pow(1 - std::max(0.0, skill), 0.35);
  const float uf = static_cast<float>(u);
  p.reaction = 0.15 + 0.30 * u;
  p.viewAhead = 45 - 23 * uf;
  p.attention = static_cast<int>(std::lround(8 - 6 * u));
  p.wander = 0.9f * uf;
  p.wanderTime = 0.8;
  p.fingerPixelsPerFrame = 30 - 25 * uf;
  p.fingerFollow = 0.35f - 0.15f * uf;
  p.fingerMargin = 0.08f + 0.2f * uf;
  p.tanGlance = 0.25 + 3.25 * u;
  p.tanMiss = 0.5 * u;
  p.tanUnder = 0.3f * uf;
  return p;
}

std::uint64_t SkillRandom::Next() {
  // splitmix64: every seed, zero too, gives a full-period sequence.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double SkillRandom::Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

double SkillRandom::Range(double a, double b) { return a + (b - a) * Uniform(); }

double SkillRandom::Normal() {
  const double u1 = 1 - Uniform();  // (0, 1]: the logarithm stays finite
  const double u2 = Uniform();
  return std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
}

namespace {

// Seed and skill both pick the person: the skill's bits are folded in, so two skills with one seed are not
// the same person at two speeds.
std::uint64_t PersonSeed(double skill, std::uint64_t seed) {
  const std::uint64_t s = static_cast<std::uint64_t>(std::llround(std::clamp(skill, 0.0, 1.0) * 1e6));
  SkillRandom mix(seed ^ (s * 0xD1B54A32D192ED03ull));
  return mix.Next();
}

// Metres ahead from which the aim wanders fully, and the share of it left at the goal itself.
constexpr float kFarAim = 12;
constexpr float kNearAim = 0.2f;

}  // namespace

SkillLimits::SkillLimits(double skill, std::uint64_t seed)
    : person_(ProfileForSkill(skill)), random_(PersonSeed(skill, seed)) {
  if (!(skill < 1)) return;
  // A person of this skill: quicker or slower than its middle, steadier or shakier.
  person_.reaction *= random_.Range(0.85, 1.15);
  person_.wander *= static_cast<float>(random_.Range(0.7, 1.3));
  person_.fingerPixelsPerFrame = std::min(30.f, person_.fingerPixelsPerFrame * static_cast<float>(random_.Range(0.85, 1.15)));
  person_.tanGlance *= random_.Range(0.7, 1.3);
  person_.tanUnder *= static_cast<float>(random_.Range(0.7, 1.3));
  person_.attention = std::max(1, person_.attention + static_cast<int>(std::floor(random_.Range(-1, 2))));
}

void SkillLimits::NewAttempt(DragTuning& tuning) {
  seen_.clear();
  lastGlance_ = -1e9;
  tanEverRead_ = false;
  tanRead_ = 0;
  lastAim_ = -1;
  tuning.maxPixelsPerFrame = person_.fingerPixelsPerFrame;
  tuning.follow = person_.fingerFollow;
  tuning.edgeMargin = person_.fingerMargin;
}

void SkillLimits::See(double now, SteerView& view) {
  Glimpse glimpse{now, {}};
  for (const BeachThing& t : view.things)
    if (t.z - t.halfDepth - view.z <= person_.viewAhead) glimpse.things.push_back(t);
  seen_.push_back(std::move(glimpse));
  // The glimpse in use is the latest one at least a reaction time old; older ones are not needed again.
  const double seenAt = now - person_.reaction + 1e-9;
  while (seen_.size() >= 2 && seen_[1].time <= seenAt) seen_.pop_front();

  std::unordered_set<std::uintptr_t> present;
  for (const BeachThing& t : view.things) present.insert(t.id);
  std::vector<BeachThing> noticed;
  if (seen_.front().time <= seenAt)
    for (const BeachThing& t : seen_.front().things)
      if (present.count(t.id) && t.z + t.halfDepth + view.radius >= view.z) noticed.push_back(t);
  if (static_cast<int>(noticed.size()) > person_.attention) {
    // The nearest ahead hold the attention; they keep their order in the view.
    std::vector<float> nears;
    for (const BeachThing& t : noticed) nears.push_back(t.z - t.halfDepth);
    std::vector<float> sorted = nears;
    std::nth_element(sorted.begin(), sorted.begin() + (person_.attention - 1), sorted.end());
    const float cut = sorted[person_.attention - 1];
    std::vector<BeachThing> kept;
    for (size_t i = 0; i < noticed.size() && static_cast<int>(kept.size()) < person_.attention; ++i)
      if (nears[i] <= cut) kept.push_back(noticed[i]);
    noticed = std::move(kept);
  }
  view.things.assign(noticed.begin(), noticed.end());  // the view keeps its room from frame to frame

  if (now - lastGlance_ >= person_.tanGlance) {
    lastGlance_ = now;
    if (!tanEverRead_ || random_.Uniform() >= person_.tanMiss) {
      tanRead_ = view.tan * (1 - person_.tanUnder);
      tanEverRead_ = true;
    }
  }
  view.tan = tanRead_;
}

void SkillLimits::Aim(double now, const SteerView& view, SteerChoice& choice) {
  if (person_.wander > 0) {
    if (lastAim_ < 0) {
      wander_ = person_.wander * static_cast<float>(random_.Normal());
    } else {
      // A wander that keeps its spread however often it is looked at: it forgets over wanderTime.
      const double keep = std::exp(-std::max(0.0, now - lastAim_) / person_.wanderTime);
      wander_ = static_cast<float>(keep * wander_ +
                                   person_.wander * std::sqrt(std::max(0.0, 1 - keep * keep)) * random_.Normal());
    }
  }
  lastAim_ = now;
  if (choice.reason == SteerReason::Stay) return;
  // The aim is loose for what is far ahead and settles as it comes near (she is watched all the way there).
  float ahead = kFarAim;
  if (choice.thing >= 0 && choice.thing < static_cast<int>(view.things.size()))
    ahead = view.things[choice.thing].z - view.things[choice.thing].halfDepth - view.z;
  choice.targetX += wander_ * std::clamp(ahead / kFarAim, kNearAim, 1.f);
}

}  // namespace sk
