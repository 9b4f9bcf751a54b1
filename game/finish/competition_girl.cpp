#include "game/finish/competition_girl.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "game/flow/game_state_subscription.h"

namespace sk {

SK_REGISTER_COMPONENT(CompetitionGirl)

void CompetitionGirl::OnStart() {
  _startPos = GetTransform().Position();
  _startParent = GetTransform().Parent();
  gameState_.Follow(this);
}

void CompetitionGirl::OnGameStateChanged(GameState state) {
  if (state != GameState::WaitingForInput) return;
  GetObject().SetActive(false);
  if (Animator* animator = _animator.Get()) animator->SetApplyRootMotion(false);
  // A rival who stood on a block took part in a ceremony and leaves the contest.
  if (GetTransform().Parent() != _startParent.Get()) {
    Destroy(&GetObject());
    return;
  }
  GetTransform().SetParent(_startParent.Get(), true);
  GetTransform().SetPosition(_startPos);
}

void CompetitionGirl::Reflect(FieldVisitor& v) { v.Field("_animator", _animator); }

}  // namespace sk
