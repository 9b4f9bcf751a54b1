/*
 * Runs one body point through its states: Equip moves it from empty or destroyed to equipped,
 * TakeImpact from equipped to destroyed, and WaitingForInput from any state back to empty. Each
 * change sets the state first, then switches effects and scene objects to match through small
 * helpers that skip unset references. OnStart reports missing required references and begins
 * following the game state.
 */
#include "game/beach/equippable_point.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/fx/particle_effect.h"
#include "game/flow/game_state_subscription.h"

namespace sk {

SK_REGISTER_COMPONENT(EquippablePoint)

namespace {

void PlayEffect(const Ref<ParticleEffect>& effect) {
  if (ParticleEffect* e = effect.Get()) e->Play(true);
}
void StopEffect(const Ref<ParticleEffect>& effect, ParticleStopBehavior how = ParticleStopBehavior::StopEmitting) {
  if (ParticleEffect* e = effect.Get()) e->Stop(true, how);
}
void Show(const Ref<SceneObject>& object, bool visible) {
  if (SceneObject* o = object.Get()) o->SetActive(visible);
}

}  // namespace

void EquippablePoint::OnStart() {
  ReportMissingReferences();
  gameState_.Follow(this);
}

// A missing required look or effect is skipped wherever it is used, so the point still counts and can be
// struck; the scene is told once.
void EquippablePoint::ReportMissingReferences() const {
  std::string missing;
  // Collects the names into one line: with _equipPs and _goodGo unset it reads "_equipPs,
  // _goodGo". The optional references are left out on purpose.
  auto note = [&](bool set, const char* name) {
    if (set) return;
    if (!missing.empty()) missing += ", ";
    missing += name;
  };
  note(static_cast<bool>(_impactPs), "_impactPs");
  note(static_cast<bool>(_equipPs), "_equipPs");
  note(static_cast<bool>(_destroyedPs), "_destroyedPs");
  note(static_cast<bool>(_goodGo), "_goodGo");
  note(static_cast<bool>(_destroyedGo), "_destroyedGo");
  if (!missing.empty())
    Log::Error("EquippablePoint on '{}': {} not set; those looks are skipped", GetObject().Path(), missing);
}

bool EquippablePoint::Equip(EquippableItem*) {
  if (_pointState == EquippablePointState::Equipped) return false;
  _pointState = EquippablePointState::Equipped;
  // Needed on each equip: an earlier TakeImpact may have left the bad texture on the same
  // materials, and the reset does not swap it back.
  _goodTexture.Apply();
  StopEffect(_impactPs);
  StopEffect(_destroyedPs);
  StopEffect(_destroyedPs1);
  PlayEffect(_equipPs);
  Show(_emptyGo, false);
  Show(_destroyedGo, false);
  Show(_destroyedGo1, false);
  Show(_goodGo, true);
  Show(_goodGo1, true);
  return true;
}

bool EquippablePoint::TakeImpact() {
  // False for an empty or already destroyed point lets EquipmentController::TakeImpact go on to
  // the next type in its list.
  if (_pointState != EquippablePointState::Equipped) return false;
  _pointState = EquippablePointState::Destroyed;
  _badTexture.Apply();
  PlayEffect(_impactPs);
  PlayEffect(_destroyedPs);
  PlayEffect(_destroyedPs1);
  StopEffect(_equipPs);
  // The empty look needs no change here, since Equip, the one way into the equipped state, has
  // already hidden it.
  Show(_goodGo, false);
  Show(_goodGo1, false);
  Show(_destroyedGo, true);
  Show(_destroyedGo1, true);
  return true;
}

void EquippablePoint::OnGameStateChanged(GameState state) {
  if (state != GameState::WaitingForInput) return;
  _pointState = EquippablePointState::Empty;
  // Clears as well as stops, so particles of the last attempt do not linger into the new one;
  // Equip and TakeImpact only stop the emission.
  StopEffect(_impactPs, ParticleStopBehavior::StopEmittingAndClear);
  StopEffect(_equipPs, ParticleStopBehavior::StopEmittingAndClear);
  StopEffect(_destroyedPs, ParticleStopBehavior::StopEmittingAndClear);
  StopEffect(_destroyedPs1, ParticleStopBehavior::StopEmittingAndClear);
  Show(_goodGo, false);
  Show(_goodGo1, false);
  Show(_destroyedGo, false);
  Show(_destroyedGo1, false);
  Show(_emptyGo, true);
}

void EquippablePoint::Reflect(FieldVisitor& v) {
  v.Field("_pointType", _pointType);
  v.Field("_impactPs", _impactPs);
  v.Field("_equipPs", _equipPs);
  v.Field("_destroyedPs", _destroyedPs);
  v.Field("_destroyedPs1", _destroyedPs1);
  v.Field("_emptyGo", _emptyGo);
  v.Field("_goodGo", _goodGo);
  v.Field("_destroyedGo", _destroyedGo);
  v.Field("_goodGo1", _goodGo1);
  v.Field("_destroyedGo1", _destroyedGo1);
  v.Field("_goodTexture", _goodTexture);
  v.Field("_badTexture", _badTexture);
}

}  // namespace sk
