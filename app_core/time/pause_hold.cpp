/*
 * Pauses and resumes the tweens given to Keep along with the TimeManager. Keep subscribes to its
 * pause event through Follow, and OnPause then drives the listed tweens.
 */
#include "app_core/time/pause_hold.h"

#include "app_core/time/time_manager.h"

#include <algorithm>

namespace sk {

PauseHold::~PauseHold() {
  // The callback captures this, so it must not outlast the object.
  if (TimeManager* time = followed_.Get()) time->OnPauseEvent.Unsubscribe(token_);
}

void PauseHold::Follow() {
  auto* time = dynamic_cast<TimeManager*>(TimeManager::Instance());
  if (time == followed_.Get()) return;
  if (TimeManager* old = followed_.Get()) old->OnPauseEvent.Unsubscribe(token_);
  followed_ = time;
  token_ = time ? time->OnPauseEvent.Subscribe([this](bool paused) { OnPause(paused); }) : EventToken{};
}

Tween PauseHold::Keep(Tween tween) {
  tween.SetUpdate(true);
  Follow();
  // Ended tweens go, so a long run of attempts does not grow the list.
  std::erase_if(tweens_, [](const Tween& t) { return !t.IsActive(); });
  tweens_.push_back(tween);
  // The pause event has already gone out, so a tween added during a pause is held here.
  if (TimeManager* time = followed_.Get(); time && time->IsPaused()) tween.Pause();
  return tween;
}

void PauseHold::OnPause(bool paused) {
  for (Tween& t : tweens_) {
    if (paused) t.Pause();
    else t.Play();
  }
}

}  // namespace sk
