#include "game/beach/equippable_item.h"

#include "engine/anim/animator.h"
#include "engine/core/noise.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "game/beach/equipment_controller.h"
#include "game/flow/game_state_subscription.h"

namespace sk {

SK_REGISTER_COMPONENT(EquippableItem)

void EquippableItem::OnStart() {
  ShowOwnLook();
  gameState_.Follow(this);
}

// The point type may be set after the item is made (a level's fields, a scene built in code), so the look
// follows it at start and at every new attempt.
void EquippableItem::ShowOwnLook() {
  const auto own = static_cast<std::size_t>(_pointType);
  for (std::size_t i = 0; i < _looks.size(); ++i)
    if (SceneObject* look = _looks[i].Get()) look->SetActive(i == own);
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
  ShowOwnLook();
  if (Collider* trigger = _trigger.Get()) trigger->SetEnabled(true);
  // Items further along the beach start their idle loop at another phase.
  if (Animator* animator = _animator.Get())
    animator->Play("Equippable_Idle", Noise::Perlin(0.f, GetTransform().Position().z));
}

void EquippableItem::Reflect(FieldVisitor& v) {
  v.Field("_pointType", _pointType);
  v.Field("_trigger", _trigger);
  v.Field("_animator", _animator);
  v.Field("_looks", _looks);
}

}  // namespace sk
