/*
 * Runs the entry as a chain in which each step starts the next from its completion callback. A
 * Chain copied into the callbacks carries the owner, the parts to scale and a pointer to the
 * owner's tween list. Killing the listed tweens without completing them ends the chain, because no
 * further callback runs.
 */
#include "ui/result_entry.h"

#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tweens.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"

namespace sk {

namespace {

constexpr float kEntryDelay = 0.3f;
constexpr float kStepDuration = 0.5f;
constexpr float kHeadlinePop = 1.2f;

// What each step of the chain needs; the owner's liveness guards the list it writes to.
struct Chain {
  Ref<Behaviour> owner;
  std::vector<Tween>* tweens;
  Ref<Transform> panel;
  Ref<Transform> headline;
};

void Add(const Chain& c, Tween tween) {
  if (c.owner) c.tweens->push_back(tween);
}

void PulseHeadline(Chain c) {
  Transform* headline = c.headline.Get();
  if (!c.owner || !headline) return;
  // Starts from the popped scale of 1.2, so the yoyo goes to 1 and back; -1 loops it without end.
  Add(c, TweenLocalScale(headline, kVec3One, kStepDuration).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo));
}

void PopHeadline(Chain c) {
  Transform* headline = c.headline.Get();
  if (!c.owner || !headline) return;
  Add(c, TweenLocalScale(headline, Vec3(kHeadlinePop), kStepDuration).SetEase(Ease::InOutSine).OnComplete([c] {
    PulseHeadline(c);
  }));
}

void OpenPanel(Chain c) {
  if (!c.owner) return;
  Transform* panel = c.panel.Get();
  // Without a panel the headline pops right after the delay, as there is no opening to wait for.
  if (!panel) {
    PopHeadline(c);
    return;
  }
  Add(c, TweenLocalScale(panel, kVec3One, kStepDuration).SetEase(Ease::InOutSine).OnComplete([c] { PopHeadline(c); }));
}

}  // namespace

void KillTweenList(std::vector<Tween>& tweens) {
  // Completing a tween here would run its callback, which adds the next step to the list being
  // walked.
  for (Tween& t : tweens)
    if (t.IsActive()) t.Kill(false);
  tweens.clear();
}

void StartResultEntry(Behaviour& owner, std::vector<Tween>& tweens, UiRect* panel, UiText* headline) {
  Chain c{&owner, &tweens, panel ? &panel->GetTransform() : nullptr, headline ? &headline->GetTransform() : nullptr};
  // Only the height is closed; the width stays full, so the panel opens vertically.
  if (Transform* t = c.panel.Get()) t->SetLocalScale({1.f, 0.f, 1.f});
  if (Transform* t = c.headline.Get()) t->SetLocalScale(Vec3(0.f));
  tweens.push_back(DelayedCall(&owner, kEntryDelay, [c] { OpenPanel(c); }));
}

}  // namespace sk
