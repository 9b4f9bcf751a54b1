/*
 * Raises a podium block with a tween when asked, and puts it back down in one step when the game
 * waits for input.
 */
#include "game/finish/pedestal.h"

#include "app_core/extensions/transform_extensions.h"
#include "app_core/extensions/tween_extensions.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tweens.h"
#include "game/flow/game_state_subscription.h"

namespace sk {

SK_REGISTER_COMPONENT(Pedestal)

void Pedestal::OnStart() {
  if (!_placePosition)
    Log::Error("Pedestal on '{}': _placePosition is not set; contestants stand on the block's own origin",
               GetObject().Path());
  gameState_.Follow(this);
}

// The rise ends at a world height while the reset writes a local one, so under an offset parent
// equal numbers in the two fields mean different heights.
void Pedestal::Activate() { _moveTween = TweenPositionY(&GetTransform(), _endPosY, _moveDuration); }

void Pedestal::OnGameStateChanged(GameState state) {
  if (state != GameState::WaitingForInput) return;
  // A rise still running would lift the block again after it was lowered.
  TweenExtensions::KillIfPlaying(_moveTween);
  TransformExtensions::SetLocalY(GetTransform(), _startPosY);
}

void Pedestal::Reflect(FieldVisitor& v) {
  v.Field("_startPosY", _startPosY);
  v.Field("_endPosY", _endPosY);
  v.Field("_moveDuration", _moveDuration);
  v.Field("_placePosition", _placePosition);
}

}  // namespace sk
