// The entry animation both result screens play each time they are shown: the panel closed and the headline
// hidden at once; after 0.3 s the panel opens (0.5 s), then the headline pops to 1.2 (0.5 s) and from there
// pulses between 1 and 1.2 without end. All on scaled time, ease in-out sine. Every step is put in the
// screen's list, so the next showing can stop the whole chain wherever it is.
#pragma once

#include "engine/core/component.h"
#include "engine/tween/tween.h"

#include <vector>

namespace sk {

class UiRect;
class UiText;

// Kills (without completing) every tween of the list that has not ended, and empties it.
void KillTweenList(std::vector<Tween>& tweens);
// `tweens` must belong to `owner`: the chain stops when the owner goes.
void StartResultEntry(Behaviour& owner, std::vector<Tween>& tweens, UiRect* panel, UiText* headline);

}  // namespace sk
