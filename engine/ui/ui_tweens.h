// Tweens of interface widgets: a group's opacity and an image's fill amount, from the value they hold when the
// tween's delay ends. The widget is the tween's target: once it is destroyed the tween ends quietly. A null
// widget gets an error line and an empty handle.
#pragma once

#include "engine/tween/tweens.h"

namespace sk {

class UiGroup;
class UiImage;

Tween TweenAlpha(UiGroup* group, float to, float duration);
Tween TweenFillAmount(UiImage* image, float to, float duration);

}  // namespace sk
