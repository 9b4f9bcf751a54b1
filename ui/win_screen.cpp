/*
 * Starts what the win screen plays on each showing: the particle effect, the hint's fade, the
 * shared panel and headline entry and, when set, the late fade of the unlock group. The entry
 * tweens of the last showing are killed first. The button listens from the start, so a tap can
 * come before the animations end; hiding drops the listener.
 */
#include "ui/win_screen.h"

#include "engine/fx/particle_effect.h"
#include "engine/tween/tweens.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_group.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "ui/result_entry.h"
#include "ui/result_screen_fades.h"

namespace sk::QuickPrototyping {

SK_REGISTER_COMPONENT(WinScreen)

namespace {
constexpr float kHintFade = 0.5f;
constexpr float kUnlockDelay = 2.f;
constexpr float kUnlockFade = 0.15f;
}  // namespace

UiGroup* WinScreen::UnlockLocation() const { return _unlockLocation.Get(); }

void WinScreen::OnEnable() {
  KillTweenList(_tweenList);
  click_.Listen(_continueButton.Get(), [this] { onContinueClick.Invoke(); });
  if (ParticleEffect* effect = _winParticle.Get()) effect->Play();
  if (UiGroup* hint = _tapToContinueText.Get()) {
    // Zeroed first, so a later showing does not begin at the full opacity the last one reached.
    hint->SetAlpha(0.f);
    FadeGroup(*hint, 1.f, kHintFade);
  }
  StartResultEntry(*this, _tweenList, _winBg.Get(), _winText.Get());
  if (_unlockLocation) {
    // Captured as a Ref, so the callback can find out, two seconds later, whether the group still
    // exists.
    Ref<UiGroup> unlock = _unlockLocation;
    DelayedCall(this, kUnlockDelay, [unlock] {
      if (UiGroup* group = unlock.Get()) FadeGroup(*group, 1.f, kUnlockFade);
    });
  }
}

void WinScreen::OnDisable() {
  click_.Stop();
}

void WinScreen::Reflect(FieldVisitor& v) {
  v.Field("_winParticle", _winParticle);
  v.Field("_winBg", _winBg);
  v.Field("_winText", _winText);
  v.Field("_tapToContinueText", _tapToContinueText);
  v.Field("_continueButton", _continueButton);
  v.Field("_unlockLocation", _unlockLocation);
  v.Field("onContinueClick", onContinueClick);
}

}  // namespace sk::QuickPrototyping
