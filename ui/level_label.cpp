/*
 * Writes a prefix and the level number into a text. On start it subscribes to the game controller
 * and then sets the text from the current level, so it need not wait for a change. Destruction
 * removes the subscription if one was made.
 */
#include "ui/level_label.h"

#include "engine/core/scene_object.h"
#include "engine/ui/ui_text.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_state_subscription.h"

namespace sk {

SK_REGISTER_COMPONENT(LevelLabel)

void LevelLabel::OnStart() {
  if (!_text) _text = GetComponent<UiText>();
  GameController* controller = GameController::Instance();
  if (!controller) {
    detail::ReportMissingGameController(*this, "cannot show the level");
    return;
  }
  controller->OnLevelChanged.Subscribe(this, &LevelLabel::OnLevelChanged);
  subscribed_ = true;
  SetLevel(controller->GetLevel());
}

void LevelLabel::OnDestroy() {
  // Start ends without subscribing when there is no controller.
  if (!subscribed_) return;
  if (GameController* controller = GameController::Instance())
    controller->OnLevelChanged.Unsubscribe(this, &LevelLabel::OnLevelChanged);
}

void LevelLabel::SetLevel(int level) {
  // Widened first, so the last level number does not wrap around.
  if (UiText* text = _text.Get()) text->SetText(_prefix + std::to_string(static_cast<long long>(level) + 1));
}

void LevelLabel::Reflect(FieldVisitor& v) {
  v.Field("_text", _text);
  v.Field("_prefix", _prefix);
}

}  // namespace sk
