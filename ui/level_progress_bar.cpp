/*
 * Mirrors the game controller's state, level and progress in a finish icon, a number and a fill.
 * Start subscribes to the three events and then applies the current values, so the bar is right
 * without waiting for a change. The progress is held by the fill image itself, with no copy here.
 * The punch tween is kept between state changes so that it can be completed before another starts.
 */
#include "ui/level_progress_bar.h"

#include "engine/core/scene_object.h"
#include "engine/tween/tweens.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_state_subscription.h"

#include <string>

namespace sk {

SK_REGISTER_COMPONENT(LevelProgressBar)

void LevelProgressBar::OnStart() {
  GameController* controller = GameController::Instance();
  if (!controller) {
    detail::ReportMissingGameController(*this, "cannot show the level and the progress");
    return;
  }
  controller->OnGameStateChanged.Subscribe(this, &LevelProgressBar::OnGameStateChanged);
  controller->OnLevelChanged.Subscribe(this, &LevelProgressBar::OnLevelChanged);
  controller->OnProgressChanged.Subscribe(this, &LevelProgressBar::OnProgressChanged);
  subscribed_ = true;
  // Goes through the handler, so a bar that starts when the state is already Finish plays the
  // punch at once.
  OnGameStateChanged(controller->GetGameState());
  SetLevel(controller->GetLevel());
  SetProgress(controller->GetProgress());
}

void LevelProgressBar::OnDestroy() {
  if (!subscribed_) return;
  if (GameController* controller = GameController::Instance()) {
    controller->OnGameStateChanged.Unsubscribe(this, &LevelProgressBar::OnGameStateChanged);
    controller->OnLevelChanged.Unsubscribe(this, &LevelProgressBar::OnLevelChanged);
    controller->OnProgressChanged.Unsubscribe(this, &LevelProgressBar::OnProgressChanged);
  }
}

void LevelProgressBar::SetLevel(int level) {
  // Widened first, so the last level number does not wrap around.
  if (UiText* text = _levelText.Get()) text->SetText(std::to_string(static_cast<long long>(level) + 1));
}

// Reads the image back, so the result is what the fill holds, or 0 without an image.
float LevelProgressBar::GetProgress() const {
  UiImage* fill = _progressFill.Get();
  return fill ? fill->GetFillAmount() : 0.f;
}

void LevelProgressBar::SetProgress(float progress) {
  if (UiImage* fill = _progressFill.Get()) fill->SetFillAmount(progress);
}

void LevelProgressBar::OnProgressChanged(float progress) { SetProgress(progress); }
void LevelProgressBar::OnLevelChanged(int level) { SetLevel(level); }

// Completes the punch instead of stopping it midway, since a new punch started from a half-way
// scale would take that scale as its resting size.
void LevelProgressBar::CompletePunch() {
  if (_tween.IsActive()) _tween.Kill(true);
}

void LevelProgressBar::OnGameStateChanged(GameState state) {
  if (state == GameState::Finish) {
    CompletePunch();
    if (UiRect* icon = _finishRT.Get())
      _tween = TweenPunchScale(&icon->GetTransform(), Vec3(_finishPunchScale), _finishPunchDuration, 1, 1.f);
  } else if (state == GameState::WaitingForInput) {
    // Win and Lose let a running punch play out; the return to waiting cuts it short.
    CompletePunch();
  }
}

void LevelProgressBar::Reflect(FieldVisitor& v) {
  v.Field("_progressFill", _progressFill);
  v.Field("_levelText", _levelText);
  v.Field("_finishRT", _finishRT);
  v.Field("_finishPunchScale", _finishPunchScale);
  v.Field("_finishPunchDuration", _finishPunchDuration);
}

}  // namespace sk
