/*
 * Builds float tweens that read and write a widget through its own getter and setter, after
 * refusing a null or destroyed one.
 */
#include "engine/ui/ui_tweens.h"

#include "engine/core/log.h"
#include "engine/ui/ui_group.h"
#include "engine/ui/ui_image.h"

namespace sk {

Tween TweenAlpha(UiGroup* group, float to, float duration) {
  if (!group || !group->IsAlive()) {
    Log::Error("TweenAlpha: no live group given; no tween made");
    return {};
  }
  // The lambdas hold a bare pointer, so the group is also passed as the target: its destruction
  // must end the tween.
  return TweenFloat(group, [group] { return group->GetAlpha(); }, [group](float a) { group->SetAlpha(a); }, to,
                    duration);
}

Tween TweenFillAmount(UiImage* image, float to, float duration) {
  if (!image || !image->IsAlive()) {
    Log::Error("TweenFillAmount: no live image given; no tween made");
    return {};
  }
  return TweenFloat(image, [image] { return image->GetFillAmount(); },
                    [image](float f) { image->SetFillAmount(f); }, to, duration);
}

}  // namespace sk
