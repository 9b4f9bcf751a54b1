/*
 * Plays the lose screen on each enabling: it hooks the restart button, starts the two fades and
 * hands the panel and headline to the shared entry. Disabling drops the button listener; the
 * entry's tweens stay listed until the next showing kills them.
 */
#include "ui/lose_screen.h"

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_group.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "ui/result_entry.h"
#include "ui/result_screen_fades.h"

namespace sk::QuickPrototyping {

SK_REGISTER_COMPONENT(LoseScreen)

namespace {
constexpr float kFade = 0.5f;
}  // namespace

void LoseScreen::OnEnable() {
  // Must come before the new entry: the old headline pulse loops without end and would fight the
  // new one over the same scale.
  KillTweenList(_tweenList);
  click_.Listen(_restartButton.Get(), [this] { onRestartClick.Invoke(); });
  // The backdrop is not reset first: after the first showing it is already opaque.
  if (UiGroup* backdrop = _bg.Get()) FadeGroup(*backdrop, 1.f, kFade);
  if (UiGroup* hint = _tapToRestartText.Get()) {
    hint->SetAlpha(0.f);
    FadeGroup(*hint, 1.f, kFade);
  }
  StartResultEntry(*this, _tweenList, _winBg.Get(), _winText.Get());
}

void LoseScreen::OnDisable() {
  click_.Stop();
}

void LoseScreen::Reflect(FieldVisitor& v) {
  v.Field("_winBg", _winBg);
  v.Field("_winText", _winText);
  v.Field("_tapToRestartText", _tapToRestartText);
  v.Field("_bg", _bg);
  v.Field("_restartButton", _restartButton);
  v.Field("onRestartClick", onRestartClick);
}

}  // namespace sk::QuickPrototyping
