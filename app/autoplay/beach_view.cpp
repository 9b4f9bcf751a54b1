#include "app/autoplay/beach_view.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/shapes.h"
#include "engine/serial/json.h"
#include "engine/serial/reflect.h"
#include "game/beach/crab.h"
#include "game/beach/equippable_item.h"
#include "game/beach/equippable_point.h"
#include "game/beach/ice_tank.h"
#include "game/beach/seagull.h"
#include "game/beach/shadow.h"
#include "game/beach/sunscreen.h"
#include "game/finish/finish_trigger.h"
#include "game/player/custom_character_controller.h"
#include "game/player/player_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sk {
namespace {

// The enabled contact volume of a beach object: its own trigger collider, else one below it.
Collider* ContactOf(Component& c) {
  std::vector<Collider*> colliders;
  c.GetObject().GetComponentsInChildren(colliders);
  for (Collider* col : colliders)
    if (col->IsTrigger() && col->IsActiveAndEnabled()) return col;
  return nullptr;
}

// Fills the place and size from the contact volume; false when it has none (the object cannot act now).
bool Place(Component& c, BeachThingKind kind, BeachThing& t) {
  Collider* contact = ContactOf(c);
  if (!contact) return false;
  const Aabb box = BoundsOf(contact->WorldShape());
  t.kind = kind;
  t.id = reinterpret_cast<std::uintptr_t>(&c);
  t.x = 0.5f * (box.min.x + box.max.x);
  t.z = 0.5f * (box.min.z + box.max.z);
  t.halfWidth = 0.5f * (box.max.x - box.min.x);
  t.halfDepth = 0.5f * (box.max.z - box.min.z);
  t.laneMinX = t.laneMaxX = t.x;
  return true;
}

// The beach's objects by kind, gathered in one walk of the live scenes in the order a search per kind would
// give. The view is read every frame, and a search per kind tries every component of the scene against its
// kind (a failed cast is the costly case), which was most of a frame's time.
struct BeachObjects {
  std::vector<EquippableItem*> items;
  std::vector<Shadow*> shades;
  std::vector<Sunscreen*> bottles;
  std::vector<IceTank*> coolers;
  std::vector<Crab*> crabs;
  std::vector<Seagull*> gulls;
};

template <class T>
bool Take(Component& c, const TypeInfo& type, std::vector<T*>& out) {
  // The kinds are final, so the exact type decides.
  if (&type != &TypeOf<T>()) return false;
  if (c.IsAlive()) out.push_back(static_cast<T*>(&c));
  return true;
}

void Gather(const SceneObject& o, BeachObjects& out) {
  if (!o.ActiveInHierarchy()) return;
  for (const auto& owned : o.Components()) {
    Component& c = *owned;
    const TypeInfo& type = c.Type();
    Take(c, type, out.items) || Take(c, type, out.shades) || Take(c, type, out.bottles) ||
        Take(c, type, out.coolers) || Take(c, type, out.crabs) || Take(c, type, out.gulls);
  }
  for (const auto& child : o.Children()) Gather(*child, out);
}

BeachObjects GatherBeach(Engine& engine) {
  BeachObjects out;
  for (Scene* scene : engine.LoadedScenes())
    for (const auto& root : scene->Roots()) Gather(*root, out);
  return out;
}

}  // namespace

std::optional<float> ReflectedNumber(Component& component, std::string_view field) {
  FieldLister fields;
  component.Reflect(fields);
  for (const FieldSlot& f : fields.fields) {
    if (field != f.name) continue;
    SaveContext ctx;
    const DataValue value = f.kind->save(f.value, ctx);
    if (value.View().IsNumber()) return static_cast<float>(value.View().Double());
    return std::nullopt;
  }
  return std::nullopt;
}

bool ReadDragTuning(Engine&, DragTuning& tuning) {
  CustomCharacterController* mover = CustomCharacterController::Instance();
  if (!mover) return false;
  // Values the movement could not steer with leave the driver's own; it then rests rather than drag wildly.
  if (auto s = ReflectedNumber(*mover, "_screenSensitivity"); s && std::isfinite(*s)) tuning.sensitivity = *s;
  if (auto s = ReflectedNumber(*mover, "_lerpSpeed"); s && std::isfinite(*s) && *s >= 0) tuning.smoothTime = *s;
  return true;
}

bool ReadBeachView(Engine& engine, SteerView& view) {
  CustomCharacterController* mover = CustomCharacterController::Instance();
  if (!mover) return false;
  view = SteerView{};
  SceneObject& her = mover->GetObject();
  const Vec3 at = her.GetTransform().Position();
  view.x = at.x;
  view.z = at.z;
  if (auto* body = her.GetComponent<CharacterMover>()) view.radius = body->Radius();
  if (auto s = ReflectedNumber(*mover, "_forwardSpeed")) view.forwardSpeed = *s;
  if (PlayerController* tan = PlayerController::Instance()) {
    view.tan = tan->GetTan();
    if (auto g = ReflectedNumber(*tan, "_defaultTanGainPerSec")) view.tanPerSecond = *g;
  }
  std::vector<EquippablePoint*> points;
  her.GetComponentsInChildren(points);
  for (EquippablePoint* p : points) {
    const int i = static_cast<int>(p->PointType());
    if (i >= 0 && i < kBodyPoints && p->PointState() == EquippablePointState::Equipped) view.worn[i] = true;
  }
  if (FinishTrigger* finish = FinishTrigger::Instance()) view.finishZ = finish->Position().z;

  const BeachObjects beach = GatherBeach(engine);
  BeachThing t;
  for (EquippableItem* item : beach.items) {
    if (!Place(*item, BeachThingKind::Piece, t)) continue;
    t.point = static_cast<int>(item->PointType());
    view.things.push_back(t);
  }
  for (Shadow* shade : beach.shades)
    if (Place(*shade, BeachThingKind::Shade, t)) view.things.push_back(t);
  for (Sunscreen* bottle : beach.bottles) {
    if (!Place(*bottle, BeachThingKind::Sunscreen, t)) continue;
    t.tanAmount = bottle->TanReduceAmount();
    view.things.push_back(t);
  }
  for (IceTank* cooler : beach.coolers) {
    if (!Place(*cooler, BeachThingKind::Drink, t)) continue;
    t.tanAmount = cooler->TanDecreaseAmount();
    view.things.push_back(t);
  }
  for (Crab* crab : beach.crabs) {
    if (!Place(*crab, BeachThingKind::Crab, t)) continue;
    // The patrol runs between its corners; before it starts, it will run its range either side of here.
    const float offset = t.x - crab->GetTransform().Position().x;
    float from = t.x, to = t.x;
    if (crab->IsPatrolling()) {
      from = crab->LeftCorner().x + offset;
      to = crab->RightCorner().x + offset;
    } else if (ReflectedNumber(*crab, "_isStatic").value_or(0) == 0) {
      const float range = std::abs(ReflectedNumber(*crab, "_moveRange").value_or(0));
      from = t.x - range;
      to = t.x + range;
    }
    t.laneMinX = std::min({from, to, t.x});
    t.laneMaxX = std::max({from, to, t.x});
    view.things.push_back(t);
  }
  for (Seagull* gull : beach.gulls) {
    if (!Place(*gull, BeachThingKind::Gull, t)) continue;
    // The volume travels with the bird round its path: the whole path is its lane, in width and depth.
    const Vec3 bird = gull->GetTransform().Position();
    const std::vector<Vec3> path = gull->Waypoints();
    float minX = bird.x, maxX = bird.x, minZ = bird.z, maxZ = bird.z;
    for (const Vec3& p : path) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minZ = std::min(minZ, p.z);
      maxZ = std::max(maxZ, p.z);
    }
    // The smoothed path swings a little beyond its points.
    const float swing = 0.1f * std::max(maxX - minX, maxZ - minZ);
    const float dx = t.x - bird.x, dz = t.z - bird.z;
    t.laneMinX = minX - swing + dx;
    t.laneMaxX = maxX + swing + dx;
    t.z = 0.5f * (minZ + maxZ) + dz;
    t.halfDepth += 0.5f * (maxZ - minZ) + swing;
    view.things.push_back(t);
  }
  return true;
}

}  // namespace sk
