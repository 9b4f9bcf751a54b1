/*
 * Picks a random child from each of two group transforms when the state becomes Gameplay, and
 * activates the picks. Both draws must succeed before either rival is activated, so the selection
 * never shows just one of the pair.
 */
#include "game/finish/competition_girls.h"

#include "app_core/extensions/transform_extensions.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "game/flow/game_state_subscription.h"

namespace sk {

SK_REGISTER_COMPONENT(CompetitionGirls)

void CompetitionGirls::OnStart() {
  gameState_.Follow(this);
}

void CompetitionGirls::OnGameStateChanged(GameState state) {
  if (state == GameState::Gameplay) SelectRivals();
}

bool CompetitionGirls::Draw(const Ref<Transform>& parent, const char* field, Ref<CompetitionGirl>& out) const {
  Transform* group = parent.Get();
  if (!group) {
    Log::Error("CompetitionGirls on '{}': {} is not set; no rival is drawn", GetObject().Path(), field);
    return false;
  }
  Transform* child = TransformExtensions::GetRandomChild(*group);
  if (!child) {
    Log::Warning("CompetitionGirls on '{}': {} ('{}') has no candidate left; no rival is drawn", GetObject().Path(),
                 field, group->GetObject().Path());
    return false;
  }
  // The output is first written here. The two earlier failures leave the caller's previous rival
  // in place, while a child without the component replaces it with an empty reference.
  out = child->GetComponent<CompetitionGirl>();
  if (!out) {
    Log::Error("CompetitionGirls on '{}': '{}' under {} has no CompetitionGirl; no rival is drawn",
               GetObject().Path(), child->GetObject().Path(), field);
    return false;
  }
  return true;
}

void CompetitionGirls::SelectRivals() {
  // A failed draw stops the selection and shows nobody; the ceremony leaves out any rival who is not live and
  // shown, so the contestant's own steps still run.
  if (!Draw(_12parent, "_12parent", girl12_)) return;
  // If this draw fails, girl12_ already holds the new pick but she has not been activated by this
  // selection.
  if (!Draw(_23parent, "_23parent", girl23_)) return;
  girl12_->GetObject().SetActive(true);
  girl23_->GetObject().SetActive(true);
}

void CompetitionGirls::Reflect(FieldVisitor& v) {
  v.Field("_12parent", _12parent);
  v.Field("_23parent", _23parent);
}

}  // namespace sk
