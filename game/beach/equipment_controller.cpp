/*
 * Routes outfit pieces and strikes to body points through a map from point type to point, built
 * when the component is created and again when the point list is replaced. Equip and TakeImpact
 * both find points with GetPoint, which logs a miss, let the point decide, and raise an event with
 * the outcome. GetEquippedItemCount walks the list instead of the map.
 */
#include "game/beach/equipment_controller.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/serial/reflect.h"
#include "game/beach/equippable_item.h"
#include "game/beach/equippable_point.h"

namespace sk {

SK_REGISTER_COMPONENT(EquipmentController)

void EquipmentController::OnCreate() { BuildLookup(); }

void EquipmentController::SetEquippablePoints(std::vector<Ref<EquippablePoint>> points) {
  _equippablePoints = std::move(points);
  BuildLookup();
}

void EquipmentController::BuildLookup() {
  _sortedPoints.clear();
  for (size_t i = 0; i < _equippablePoints.size(); ++i) {
    EquippablePoint* point = _equippablePoints[i].Get();
    if (!point) {
      Log::Error("EquipmentController on '{}': _equippablePoints[{}] is not set", GetObject().Path(), i);
      continue;
    }
    const EquippablePointType type = point->PointType();
    auto [it, added] = _sortedPoints.emplace(type, point);
    // The first point of a type keeps it; the rest of the list is still registered.
    if (!added)
      Log::Error("EquipmentController on '{}': _equippablePoints[{}] ('{}') is a second {} point; it is ignored",
                 GetObject().Path(), i, point->GetObject().Path(), PointTypeName(type));
  }
}

EquippablePoint* EquipmentController::GetPoint(EquippablePointType pointType, const char* caller) const {
  auto it = _sortedPoints.find(pointType);
  // A registered point may be gone since the lookup was built; its empty Ref is treated like a
  // missing type.
  EquippablePoint* point = it == _sortedPoints.end() ? nullptr : it->second.Get();
  if (!point)
    Log::Error("EquipmentController on '{}': {} asks for the {} point, which it does not have", GetObject().Path(),
               caller, PointTypeName(pointType));
  return point;
}

bool EquipmentController::Equip(EquippableItem* equippableItem) {
  if (!equippableItem) return false;
  const EquippablePointType type = equippableItem->PointType();
  EquippablePoint* point = GetPoint(type, "Equip");
  // A missing point counts as a refusal, so the event below still goes out with false.
  const bool equipped = point && point->Equip(equippableItem);
  OnEquip.Invoke(type, equipped);
  return equipped;
}

bool EquipmentController::TakeImpact(std::span<const EquippablePointType> pointTypes) {
  bool destroyed = false;
  // With Head empty and Face worn, Head returns false, Face is destroyed and the walk stops there.
  for (EquippablePointType type : pointTypes) {
    EquippablePoint* point = GetPoint(type, "TakeImpact");
    if (!point) break;
    if (point->TakeImpact()) {
      destroyed = true;
      break;
    }
  }
  OnImpact.Invoke(pointTypes, destroyed);
  return destroyed;
}

// A destroyed piece no longer counts: three worn points and one successful strike give 2.
int EquipmentController::GetEquippedItemCount() const {
  int count = 0;
  for (const Ref<EquippablePoint>& point : _equippablePoints)
    if (point && point->PointState() == EquippablePointState::Equipped) ++count;
  return count;
}

void EquipmentController::Reflect(FieldVisitor& v) { v.Field("_equippablePoints", _equippablePoints); }

}  // namespace sk
