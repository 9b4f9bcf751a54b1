/*
 * Hands each spectator's number to its animator, at start and on a later write.
 */
#include "game/finish/audience_character.h"

#include "engine/anim/animator.h"
#include "game/flow/game_state_subscription.h"

namespace sk {

SK_REGISTER_COMPONENT(AudienceCharacter)
SK_REGISTER_COMPONENT(AudienceCharacters)

void AudienceCharacter::SetStartAnimation(int value) {
  _startAnimation = value;
  if (Animator* animator = _animator.Get()) animator->SetInteger("animation", value);
}

// Sends the stored number through the setter, because filling the field through reflection does
// not by itself reach the animator.
void AudienceCharacter::OnStart() { SetStartAnimation(_startAnimation); }

void AudienceCharacter::Reflect(FieldVisitor& v) {
  v.Field("_startAnimation", _startAnimation);
  v.Field("_animator", _animator);
}

void AudienceCharacters::OnStart() {
  gameState_.Follow(this);
}

void AudienceCharacters::Reflect(FieldVisitor& v) { v.Field("_animationsCount", _animationsCount); }

}  // namespace sk
