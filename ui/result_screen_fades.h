// Opacity fades of interface groups, linear, on scaled time; the tween ends quietly if the group goes.
#pragma once

#include "engine/tween/tween.h"

namespace sk {

class UiGroup;

Tween FadeGroup(UiGroup& group, float to, float duration);

}  // namespace sk
