/*
 * Passes trigger contacts on as an on/off shade flag to the PlayerController found on the touching
 * collider; bodies without one are ignored.
 */
#include "game/beach/shadow.h"

#include "engine/physics/collider.h"
#include "game/player/player_controller.h"

namespace sk {

SK_REGISTER_COMPONENT(Shadow)

namespace {
void SetShade(Collider& other, bool inShadow) {
  if (PlayerController* player = other.GetComponent<PlayerController>()) player->SetInShadow(inShadow);
}
}  // namespace

void Shadow::OnTriggerEnter(Collider& other) { SetShade(other, true); }
void Shadow::OnTriggerStay(Collider& other) { SetShade(other, true); }
void Shadow::OnTriggerExit(Collider& other) { SetShade(other, false); }

}  // namespace sk
