#include "game/beach/equippable_item.h"

#include "engine/anim/animator.h"
#include "engine/core/noise.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "game/beach/equipment_controller.h"
#include "game/flow/game_state_subscription.h"

namespace sk {

SK_REGISTER_COMPONENT(EquippableItem)

void EquippableItem::Configure(EquippablePointType pointType, Collider* trigger, Animator* animator) {
  _pointType = pointType;
  _trigger = trigger;
  _animator = animator;
}

void EquippableItem::OnStart() {
  gameState_.Follow(this);
}

void EquippableItem::OnTriggerEnter(Collider& other) {
  EquipmentController* equipment = other.GetComponent<EquipmentController>();
  if (!equipment) return;
  // Consumed whether or not the point took it: a second piece for a worn point simply goes.
  equipment->Equip(this);
  if (Collider* trigger = _trigger.Get()) trigger->SetEnabled(false);
  if (Animator* animator = _animator.Get()) animator->SetTrigger("pickup");
}

void EquippableItem::OnGameStateChanged(GameState state) {
  if (state != GameState::WaitingForInput) return;
  if (Collider* trigger = _trigger.Get()) trigger->SetEnabled(true);
  // Items further along the beach start their idle loop at another phase.
  if (Animator* animator = _animator.Get())
    animator->Play("Equippable_Idle", Noise::Perlin(0.f, GetTransform().Position().z));
}

void EquippableItem::Reflect(FieldVisitor& v) {
  v.Field("_pointType", _pointType);
  v.Field("_trigger", _trigger);
  v.Field("_animator", _animator);
}

}  // namespace sk
