#include "app/autoplay/beach_view.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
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

// The place and size of a contact volume's bounds.
void Place(const Aabb& box, BeachThingKind kind, const Component& c, BeachThing& t) {
  t.kind = kind;
  t.id = reinterpret_cast<std::uintptr_t>(&c);
  t.x = 0.5f * (box.min.x + box.max.x);
  t.z = 0.5f * (box.min.z + box.max.z);
  t.halfWidth = 0.5f * (box.max.x - box.min.x);
  t.halfDepth = 0.5f * (box.max.z - box.min.z);
  t.laneMinX = t.laneMaxX = t.x;
}

// Kept objects in the order of a whole read: a search per kind, each in scene order. Gulls come last.
constexpr BeachThingKind kReadOrder[] = {BeachThingKind::Piece, BeachThingKind::Shade, BeachThingKind::Sunscreen,
                                         BeachThingKind::Drink, BeachThingKind::Crab};

// The kind a component plays on the beach, by its exact type (the kinds are final), or none. Telling kinds
// apart by type record keeps the gathering walk free of failed casts.
std::optional<BeachThingKind> KindOf(const Component& c) {
  const TypeInfo* type = &c.Type();
  if (type == &TypeOf<EquippableItem>()) return BeachThingKind::Piece;
  if (type == &TypeOf<Shadow>()) return BeachThingKind::Shade;
  if (type == &TypeOf<Sunscreen>()) return BeachThingKind::Sunscreen;
  if (type == &TypeOf<IceTank>()) return BeachThingKind::Drink;
  if (type == &TypeOf<Crab>()) return BeachThingKind::Crab;
  if (type == &TypeOf<Seagull>()) return BeachThingKind::Gull;
  return std::nullopt;
}

struct Found {
  BeachThingKind kind;
  Component* component;
};

void Walk(const SceneObject& o, std::vector<Found>& out) {
  if (!o.ActiveInHierarchy()) return;
  for (const auto& owned : o.Components())
    if (auto kind = KindOf(*owned); kind && owned->IsAlive()) out.push_back({*kind, owned.get()});
  for (const auto& child : o.Children()) Walk(*child, out);
}

// The kept object as it stands now, or null when it can no longer act (gone, switched off, volume off). The
// volume is found again by its handle: it may have been removed since.
Component* Live(ObjectHandle handle, ObjectHandle contactHandle, Collider** contact = nullptr) {
  auto* c = static_cast<Component*>(HandleTable::Resolve(handle));
  if (!c || !c->GetObject().ActiveInHierarchy()) return nullptr;
  auto* volume = static_cast<Collider*>(HandleTable::Resolve(contactHandle));
  if (!volume || !volume->IsTrigger() || !volume->IsActiveAndEnabled()) return nullptr;
  if (contact) *contact = volume;
  return c;
}

// Whether a beach object has more than one enabled trigger collider: another one takes over as its contact
// volume when the first leaves the world.
bool HasSpareContact(Component& c) {
  std::vector<Collider*> colliders;
  c.GetObject().GetComponentsInChildren(colliders);
  int enabled = 0;
  for (Collider* col : colliders) enabled += col->IsTrigger() && col->IsActiveAndEnabled();
  return enabled > 1;
}

}  // namespace

bool BeachReader::Begin(Engine& engine, SteerView& view) {
  CustomCharacterController* mover = CustomCharacterController::Instance();
  if (!mover) return false;
  // The things' room is kept from frame to frame.
  std::vector<BeachThing> things = std::move(view.things);
  things.clear();
  view = SteerView{};
  view.things = std::move(things);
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
  if (FinishTrigger* finish = FinishTrigger::Instance()) view.finishZ = finish->Position().z;

  // Volumes are read as the world holds them, brought up to what moved since its last step. The step would
  // read the same poses again; nothing of the game sees the difference.
  PhysicsWorld& world = engine.System<PhysicsWorld>();
  world.SyncTransforms();
  if (&world != world_ || world.JoinStamp() != joins_ || (replaceable_ && world.MembershipStamp() != membership_) ||
      her.Handle() != her_)
    Gather(engine, world);
  for (ObjectHandle h : points_) {
    auto* p = static_cast<EquippablePoint*>(HandleTable::Resolve(h));
    if (!p || !p->GetObject().ActiveInHierarchy()) continue;
    const int i = static_cast<int>(p->PointType());
    if (i >= 0 && i < kBodyPoints && p->PointState() == EquippablePointState::Equipped) view.worn[i] = true;
  }
  return true;
}

void BeachReader::Gather(Engine& engine, PhysicsWorld& world) {
  world_ = &world;
  joins_ = world.JoinStamp();
  membership_ = world.MembershipStamp();
  replaceable_ = false;
  kept_.clear();
  gulls_.clear();
  byContact_.clear();
  points_.clear();
  SceneObject& her = CustomCharacterController::Instance()->GetObject();
  her_ = her.Handle();
  std::vector<EquippablePoint*> points;
  her.GetComponentsInChildren(points, true);
  for (EquippablePoint* p : points) points_.push_back(p->Handle());

  std::vector<Found> found;
  for (Scene* scene : engine.LoadedScenes())
    for (const auto& root : scene->Roots()) Walk(*root, found);
  for (BeachThingKind kind : kReadOrder)
    for (const Found& f : found) {
      if (f.kind != kind) continue;
      Collider* contact = ContactOf(*f.component);
      if (!contact || !contact->IsInWorld()) continue;
      const uint32_t index = static_cast<uint32_t>(kept_.size());
      uint32_t& first = byContact_[contact];
      kept_.push_back({kind, f.component->Handle(), contact->Handle(), first});
      first = index + 1;
      replaceable_ = replaceable_ || HasSpareContact(*f.component);
    }
  for (const Found& f : found)
    if (f.kind == BeachThingKind::Gull)
      if (Collider* contact = ContactOf(*f.component)) {
        gulls_.push_back({f.kind, f.component->Handle(), contact->Handle()});
        replaceable_ = replaceable_ || HasSpareContact(*f.component);
      }
}

void BeachReader::Take(uint32_t index, const Aabb& box, SteerView& view) const {
  const Kept& k = kept_[index];
  Component* c = Live(k.component, k.contact);
  if (!c) return;
  BeachThing t;
  Place(box, k.kind, *c, t);
  switch (k.kind) {
    case BeachThingKind::Piece:
      t.point = static_cast<int>(static_cast<EquippableItem*>(c)->PointType());
      break;
    case BeachThingKind::Sunscreen:
      t.tanAmount = static_cast<Sunscreen*>(c)->TanReduceAmount();
      break;
    case BeachThingKind::Drink:
      t.tanAmount = static_cast<IceTank*>(c)->TanDecreaseAmount();
      break;
    case BeachThingKind::Crab: {
      auto* crab = static_cast<Crab*>(c);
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
      break;
    }
    default:
      break;
  }
  view.things.push_back(t);
}

void BeachReader::TakeFound(const std::vector<PhysicsWorld::ColliderBounds>& found) {
  for (const auto& f : found) {
    auto it = byContact_.find(f.collider);
    if (it == byContact_.end()) continue;
    for (uint32_t next = it->second; next; next = kept_[next - 1].next) picked_.push_back({next - 1, f.box});
  }
}

namespace {

void TakeGull(Seagull& gull, const Aabb& box, SteerView& view) {
  BeachThing t;
  Place(box, BeachThingKind::Gull, gull, t);
  // The volume travels with the bird round its path: the whole path is its lane, in width and depth.
  const Vec3 bird = gull.GetTransform().Position();
  const std::vector<Vec3> path = gull.Waypoints();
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

// Depths are widened by this much either way, so that rounding in the choice's own sums never leaves out a
// volume it would weigh.
constexpr float kDepthSlack = 1.f;

Aabb Depths(float from, float to) { return {Vec3(-kInfinity, -kInfinity, from), Vec3(kInfinity, kInfinity, to)}; }

bool IsGoalKind(BeachThingKind kind) {
  return kind == BeachThingKind::Piece || kind == BeachThingKind::Shade || kind == BeachThingKind::Sunscreen ||
         kind == BeachThingKind::Drink;
}

}  // namespace

bool BeachReader::Read(Engine& engine, SteerView& view) {
  if (!Begin(engine, view)) return false;
  Collider* contact = nullptr;
  for (uint32_t i = 0; i < kept_.size(); ++i)
    if (Live(kept_[i].component, kept_[i].contact, &contact)) Take(i, BoundsOf(contact->WorldShape()), view);
  for (const Kept& g : gulls_)
    if (Component* c = Live(g.component, g.contact, &contact))
      TakeGull(*static_cast<Seagull*>(c), BoundsOf(contact->WorldShape()), view);
  return true;
}

bool BeachReader::ReadNear(Engine& engine, SteerView& view, const SteerTuning& tuning) {
  if (!Begin(engine, view)) return false;
  PhysicsWorld& world = engine.System<PhysicsWorld>();
  // Goals are weighed up to the goal horizon; hazards up to the hazard horizon or the far edge of a goal in
  // reach, whichever is farther. Her body's half width counts on both sides.
  const float from = view.z - view.radius - kDepthSlack;
  const float goalsTo = view.z + tuning.goalHorizon + view.radius + kDepthSlack;
  picked_.clear();
  world.BoundsInBox(Depths(from, goalsTo), found_, TriggerQuery::Include);
  TakeFound(found_);
  float hazardsTo = view.z + tuning.hazardHorizon;
  for (const auto& [index, box] : picked_)
    if (IsGoalKind(kept_[index].kind)) hazardsTo = std::max(hazardsTo, box.max.z + view.radius);
  hazardsTo += view.radius + kDepthSlack;
  if (hazardsTo > goalsTo) {
    world.BoundsInBox(Depths(goalsTo, hazardsTo), found_, TriggerQuery::Include);
    TakeFound(found_);
  }
  std::sort(picked_.begin(), picked_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  picked_.erase(std::unique(picked_.begin(), picked_.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                picked_.end());
  for (const auto& [index, box] : picked_) Take(index, box, view);
  Collider* contact = nullptr;
  for (const Kept& g : gulls_)
    if (Component* c = Live(g.component, g.contact, &contact))
      TakeGull(*static_cast<Seagull*>(c), BoundsOf(contact->WorldShape()), view);
  return true;
}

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
  BeachReader reader;
  return reader.Read(engine, view);
}

}  // namespace sk
