#include "game/finish/finish_trigger.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "game/finish/competition_girls.h"
#include "game/finish/pedestal.h"

namespace sk {

SK_REGISTER_COMPONENT(FinishTrigger)

Vec3 FinishTrigger::Position() const { return GetTransform().Position(); }

void FinishTrigger::OnEnable() {
  if (instance_ && instance_.Get() != this) {
    Destroy(&GetObject());
    return;
  }
  instance_ = this;
}

void FinishTrigger::OnDisable() {
  if (instance_.Get() == this) instance_.Reset();
}

void FinishTrigger::OnDestroy() {}
void FinishTrigger::OnTriggerEnter(Collider&) {}

void FinishTrigger::Configure(std::vector<Ref<Pedestal>> pedestals, CompetitionGirls* competitionGirls,
                              Transform* startTransform, int equippedItemsForWin, float moveDuration) {
  _pedestals = std::move(pedestals);
  _competitionGirls = competitionGirls;
  _startTransform = startTransform;
  _equippedItemsForWin = equippedItemsForWin;
  _moveDuration = moveDuration;
}

void FinishTrigger::Reflect(FieldVisitor& v) {
  v.Field("_pedestals", _pedestals);
  v.Field("_competitionGirls", _competitionGirls);
  v.Field("_startTransform", _startTransform);
  v.Field("_equippedItemsForWin", _equippedItemsForWin);
  v.Field("_moveDuration", _moveDuration);
}

}  // namespace sk
