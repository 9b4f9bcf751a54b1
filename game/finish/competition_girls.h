// The two rival groups of a finish. At every Gameplay one candidate is drawn at random from each group
// (Girl12 finishes first or second, Girl23 second or third) and both are shown. A draw that fails (a group
// with no candidate left) is reported, stops the selection (a rival not drawn keeps her earlier value, which
// reads empty once that rival was removed) and shows nobody.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/finish/competition_girl.h"
#include "game/flow/game_state.h"
#include "game/flow/game_state_subscription.h"

namespace sk {

class Transform;

class CompetitionGirls final : public Behaviour {
  SK_COMPONENT(CompetitionGirls)

 public:
  CompetitionGirl* Girl12() const { return girl12_.Get(); }
  CompetitionGirl* Girl23() const { return girl23_.Get(); }

  void OnGameStateChanged(GameState state);

  void OnStart() override;
  void Reflect(FieldVisitor& v) override;

 private:
  void SelectRivals();
  // False, with a log line, when the group cannot give a rival.
  bool Draw(const Ref<Transform>& parent, const char* field, Ref<CompetitionGirl>& out) const;

  Ref<Transform> _12parent;
  Ref<Transform> _23parent;
  Ref<CompetitionGirl> girl12_;
  Ref<CompetitionGirl> girl23_;
  GameStateSubscription gameState_;
};

}  // namespace sk
