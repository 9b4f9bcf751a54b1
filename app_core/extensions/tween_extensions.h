// Stopping a tween only when it plays: a missing, ended or paused tween is left as it is.
#pragma once

#include "engine/tween/tween.h"

namespace sk::TweenExtensions {

// True when the tween was playing and has been killed (with complete, brought to its end state first and
// its completion callbacks run).
inline bool KillIfPlaying(Tween tween, bool complete = false) {
  if (!tween.IsPlaying()) return false;
  tween.Kill(complete);
  return true;
}

}  // namespace sk::TweenExtensions
