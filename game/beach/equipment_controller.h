// The contestant's outfit: the one entry point for putting pieces on (Equip), for hazards striking them
// (TakeImpact: the first worn piece of the striker's priority list, at most one per strike) and for the
// finish counting them (GetEquippedItemCount: worn good pieces only). It must sit on the same object as the
// body's collider, since the beach objects find it on the body that touched them.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/beach/equippable_point_type.h"

#include <map>
#include <span>
#include <vector>

namespace sk {

class EquippableItem;
class EquippablePoint;

class EquipmentController final : public Behaviour {
  SK_COMPONENT(EquipmentController)

 public:
  // The point of the item's type takes the piece; false when it was already worn (or no such point).
  bool Equip(EquippableItem* equippableItem);
  // True when a piece was destroyed. A type with no point stops the strike with an error line.
  bool TakeImpact(std::span<const EquippablePointType> pointTypes);
  int GetEquippedItemCount() const;

  // Raised after every Equip of a piece with a point type, and after every strike, with what they returned;
  // watchers (the run's trace) follow the outfit without polling it.
  Event<EquippablePointType, bool> OnEquip;
  Event<std::span<const EquippablePointType>, bool> OnImpact;

  const std::vector<Ref<EquippablePoint>>& EquippablePoints() const { return _equippablePoints; }

  void OnCreate() override;
  void Reflect(FieldVisitor& v) override;

  // For scenes built in code: replaces the points and builds the lookup again.
  void SetEquippablePoints(std::vector<Ref<EquippablePoint>> points);

 private:
  void BuildLookup();
  EquippablePoint* GetPoint(EquippablePointType pointType, const char* caller) const;

  std::vector<Ref<EquippablePoint>> _equippablePoints;
  std::map<EquippablePointType, Ref<EquippablePoint>> _sortedPoints;
};

}  // namespace sk
