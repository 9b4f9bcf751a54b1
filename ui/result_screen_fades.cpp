/*
 * Tweens a group's opacity from its present value, so a caller wanting another starting point sets
 * the alpha first.
 */
#include "ui/result_screen_fades.h"

#include "engine/tween/tweens.h"
#include "engine/ui/ui_group.h"

namespace sk {

Tween FadeGroup(UiGroup& group, float to, float duration) {
  UiGroup* g = &group;
  return TweenFloat(
             g, [g] { return g->GetAlpha(); }, [g](float a) { g->SetAlpha(a); }, to, duration)
      .SetEase(Ease::Linear);
}

}  // namespace sk
