/*
 * Steps the enabled animators once a frame, in order of sequence number. Add and Remove may be
 * called from code the animators run, so while Update walks list_ its size stays fixed: arrivals
 * wait in pending_ and departures leave an empty Ref, and both are settled after the walk.
 */
#include "engine/anim/animator_manager.h"

#include "engine/anim/animator.h"

#include <algorithm>

namespace sk {

AnimatorManager::AnimatorManager(Engine& engine) : engine_(engine) {
  hook_ = engine.AddHook(FrameStage::Animators, [this] { Update(static_cast<float>(engine_.GetTime().deltaTime)); });
}

// The hook captures this manager, so it must not outlive it.
AnimatorManager::~AnimatorManager() { engine_.RemoveHook(hook_); }

void AnimatorManager::Insert(const Entry& e) {
  auto at = std::lower_bound(list_.begin(), list_.end(), e.sequence,
                             [](const Entry& x, uint64_t s) { return x.sequence < s; });
  if (at != list_.end() && at->sequence == e.sequence) {
    at->animator = e.animator;  // refills a hole
    return;
  }
  list_.insert(at, e);
}

void AnimatorManager::Add(Animator& a) {
  Entry e{a.Sequence(), Ref<Animator>(&a)};
  if (updating_) {
    for (const Entry& p : pending_)
      if (p.sequence == e.sequence) return;
    // Joins after the walk, so its first step comes in the next Update.
    pending_.push_back(e);
    return;
  }
  Insert(e);
}

void AnimatorManager::Remove(Animator& a) {
  std::erase_if(pending_, [&](const Entry& p) { return p.sequence == a.Sequence(); });
  auto at = std::lower_bound(list_.begin(), list_.end(), a.Sequence(),
                             [](const Entry& x, uint64_t s) { return x.sequence < s; });
  if (at == list_.end() || at->sequence != a.Sequence()) return;
  if (updating_) {
    // Erasing here would shift the entries Update is indexing and make it skip one.
    at->animator.Reset();
  } else {
    list_.erase(at);
  }
}

void AnimatorManager::Update(float dt) {
  updating_ = true;
  const size_t n = list_.size();
  for (size_t i = 0; i < n; ++i)
    if (Animator* a = list_[i].animator.Get(); a && a->IsActiveAndEnabled()) a->Advance(dt);
  updating_ = false;
  // Holes: removed during the step, or freed without callbacks.
  std::erase_if(list_, [](const Entry& e) { return !e.animator; });
  auto joining = std::move(pending_);
  pending_.clear();
  for (const Entry& e : joining)
    if (e.animator) Insert(e);
}

size_t AnimatorManager::Count() const {
  // An animator removed and added again during a step counts once, through pending_.
  size_t n = pending_.size();
  for (const Entry& e : list_) n += e.animator ? 1 : 0;
  return n;
}

}  // namespace sk
