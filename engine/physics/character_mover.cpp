/*
 * Turns a requested displacement into motion that colliders can stop. Move measures the capsule
 * once, Slide cuts the displacement into short steps, and after each of them Resolve pushes the
 * trial position out of what it overlaps. A walk blocked from the side is tried a second time
 * lifted by the step offset. All trials work on plain positions; the transform is written once, at
 * the end, and the world's copy of the shape is refreshed right after it. StepLift depends on
 * stepTopLimit_, which Move must set before the first Slide.
 */
#include "engine/physics/character_mover.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

namespace sk {

SK_REGISTER_COMPONENT(CharacterMover)

namespace {
// Overlaps shallower than this are rounding, not contacts: a mover resting on the ground stays quiet.
constexpr float kContactTolerance = 1e-5f;
// Caps the cost of a long Move. With radius 0.5 a step is 0.25 long, so 64 steps cover 16 units;
// beyond that the steps grow longer than maxStep.
constexpr int kMaxSubsteps = 64;
constexpr int kResolveIterations = 6;
constexpr float kCeilingNormal = -0.5f;  // a push at least this much downward counts as Above

// One buffer shared by all movers, kept to save an allocation per pass. CapsuleContacts clears it,
// so pointers into it last until the next pass.
std::vector<PhysicsWorld::SolidContact>& Contacts() {
  static std::vector<PhysicsWorld::SolidContact> contacts;
  return contacts;
}

// Takes out just the part of v that points into the surface; motion along it or away from it
// stays. With v (2, 0, 1) and normal (-1, 0, 0), into is -2 and v becomes (0, 0, 1).
void Clip(Vec3& v, Vec3 normal) {
  float into = glm::dot(v, normal);
  if (into < 0) v -= into * normal;
}
}  // namespace

CharacterMover::~CharacterMover() {
  // This runs before ~Collider, so World() is still set if the mover was freed without OnDisable.
  // Passing true keeps RemoveBody from walking the object's children.
  if (PhysicsWorld* world = World()) world->RemoveBody(*this, true);
}

CharacterMover::Geometry CharacterMover::Measure() const {
  Mat4 m = GetTransform().LocalToWorld();
  detail::WorldFrame f = detail::FrameOf(m);
  Geometry g;
  // Rotation and scale are already in this offset, so CapsuleAt can place the capsule at any trial
  // position without touching the transform.
  g.centerOffset = Vec3(m * Vec4(_center, 1.f)) - f.origin;
  g.radius = detail::SafeSize(_radius) * std::max(f.scale.x, f.scale.z);
  g.height = detail::SafeSize(_height) * f.scale.y;
  g.skin = detail::SafeSize(_skinWidth);
  // Resolve compares this cosine with the y of a unit normal: a limit of 45 degrees accepts
  // normals with y of about 0.707 or more.
  g.cosSlope = std::cos(std::clamp(std::isfinite(_slopeLimit) ? _slopeLimit : 45.f, 0.f, 90.f) * kDeg2Rad);
  // Steps no longer than half the radius cannot carry the capsule's core through a wall unnoticed.
  g.maxStep = std::max(0.5f * g.radius, 0.005f);
  return g;
}

// The skin widens the radius once and the height twice, which leaves the inner segment as it was.
// Radius 0.5, height 2 and skin 0.02 give 0.52 and 2.04, and the half segment is 0.5 either way.
CapsuleShape CharacterMover::CapsuleAt(const Geometry& g, Vec3 position) const {
  return detail::MakeCapsule(position + g.centerOffset, Vec3(0, 1, 0), g.radius + g.skin, g.height + 2.f * g.skin);
}

// The skin is left out here, so triggers and world queries meet the bare capsule; CapsuleAt adds
// it for movement.
Shape CharacterMover::ShapeFor(const Mat4& m) const {
  // Upright whatever the object's rotation: the mover walks, it does not tumble.
  detail::WorldFrame f = detail::FrameOf(m);
  return detail::MakeCapsule(Vec3(m * Vec4(_center, 1.f)), Vec3(0, 1, 0),
                             detail::SafeSize(_radius) * std::max(f.scale.x, f.scale.z),
                             detail::SafeSize(_height) * f.scale.y);
}

CollisionFlags CharacterMover::Move(Vec3 d) {
  PhysicsWorld* world = World();
  if (!world) {
    Log::Warning("CharacterMover on '{}' is not enabled on an active object; Move ignored", GetObject().Path());
    return CollisionFlags::None;
  }
  if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z)) {
    Log::Error("CharacterMover on '{}': Move needs a finite displacement, got ({}, {}, {})", GetObject().Path(), d.x,
               d.y, d.z);
    return CollisionFlags::None;
  }
  // CapsuleContacts does not sync by itself, so stale poses have to be read before the first
  // Slide.
  world->SyncIfStale();
  Transform& t = GetTransform();
  const Vec3 start = t.Position();
  const Geometry g = Measure();
  // The lowest point of the capsule with its skin, plus the step offset. It is fixed at the start
  // of the Move, so that several small steps in one Move cannot add up to a higher climb. A bottom
  // at 0 with offset 0.3 gives 0.3.
  stepTopLimit_ = CapsuleAt(g, start).a.y - g.radius - g.skin + _stepOffset;

  Outcome best = Slide(g, start, d);
  Vec3 across(d.x, 0.f, d.z);
  float acrossLen = glm::length(across);
  // A displacement with almost no level part is left out, since dividing by acrossLen below needs
  // a usable length.
  if (HasFlag(best.flags, CollisionFlags::Sides) && _stepOffset > 0 && acrossLen > 1e-6f) {
    // Try the same walk lifted by the step offset, then set down again; keep it if it got further.
    Outcome up = Slide(g, start, Vec3(0.f, _stepOffset, 0.f));
    float raised = up.position.y - start.y;
    if (raised > 1e-4f) {
      Outcome side = Slide(g, up.position, across);
      // The side walk used the level part alone, so the way down also makes up for any fall asked
      // for: raised 0.3 with d.y -0.1 goes down 0.4.
      Outcome down = Slide(g, side.position, Vec3(0.f, -(raised + std::max(0.f, -d.y)), 0.f));
      Vec3 dir = across / acrossLen;
      float gainStepped = glm::dot(down.position - start, dir);
      float gainPlain = glm::dot(best.position - start, dir);
      // The stepped walk has to end on walkable ground, get further along the wanted direction and
      // finish no higher than the step offset allows. Otherwise the plain result stands.
      if (HasFlag(down.flags, CollisionFlags::Below) && gainStepped > gainPlain + 1e-4f &&
          down.position.y - start.y <= _stepOffset + g.skin + 1e-3f) {
        best.position = down.position;
        // The plain walk's Sides flag is dropped, because that obstacle was stepped over; Sides
        // now tells what stopped the lifted walk.
        best.flags = (side.flags & CollisionFlags::Sides) | down.flags | (up.flags & CollisionFlags::Above);
      }
    }
  }

  t.SetPosition(best.position);
  // Without this, queries later in the same frame could still find the mover at its old place, as
  // SyncIfStale syncs once per frame.
  if (World()) World()->Refresh(*this);
  flags_ = best.flags;
  grounded_ = HasFlag(flags_, CollisionFlags::Below);
  float dt = Time::DeltaTime();
  // Uses the distance really covered, not the one asked for, so a blocked mover reads as slow or
  // still.
  velocity_ = dt > 0 ? (best.position - start) / dt : Vec3(0.f);
  return flags_;
}

CharacterMover::Outcome CharacterMover::Slide(const Geometry& g, Vec3 from, Vec3 d) {
  Outcome out{from, CollisionFlags::None};
  Vec3 remaining = d;
  // At least one step is taken, so a zero displacement still pushes the capsule out of overlaps
  // and sets the flags.
  int n = std::clamp(static_cast<int>(std::ceil(glm::length(d) / g.maxStep)), 1, kMaxSubsteps);
  for (int i = 0; i < n; ++i) {
    // Each step is an equal share of what is left, so clipping by Resolve shortens the later steps
    // too, and the last one uses up the rest.
    Vec3 step = remaining / static_cast<float>(n - i);
    out.position += step;
    remaining -= step;
    Resolve(g, out.position, remaining, out.flags);
  }
  return out;
}

// Fixes the deepest overlap, then asks for contacts again, because one push can end or cause
// others. It stops early once nothing is deeper than the tolerance. Clipping changes the motion
// still to come, not the step already made.
void CharacterMover::Resolve(const Geometry& g, Vec3& pos, Vec3& remaining, CollisionFlags& flags) {
  auto& contacts = Contacts();
  for (int iter = 0; iter < kResolveIterations; ++iter) {
    World()->CapsuleContacts(CapsuleAt(g, pos), this, contacts);
    const PhysicsWorld::SolidContact* deepest = nullptr;
    for (const auto& c : contacts)
      if (c.contact.depth > kContactTolerance && (!deepest || c.contact.depth > deepest->contact.depth)) deepest = &c;
    if (!deepest) return;
    Vec3 n = deepest->contact.normal;
    float depth = deepest->contact.depth;
    float lift = 0;
    if (n.y >= g.cosSlope && n.y > 0.05f) {
      // Walkable: lift straight up, so that standing on a slope does not slide down it.
      flags = flags | CollisionFlags::Below;
      // Going straight up by depth / n.y clears a plane overlapped by depth along its normal:
      // depth 0.08 with n.y 0.8 lifts by 0.1. The 0.05 floor on n.y keeps this quotient bounded
      // when the slope limit is near 90.
      pos.y += depth / n.y;
      remaining.y = std::max(remaining.y, 0.f);
    } else if (n.y > 0.05f && StepLift(g, CapsuleAt(g, pos), deepest->contact, deepest->shape, lift)) {
      // The edge of a low step: ride up onto it as onto ground.
      flags = flags | CollisionFlags::Below;
      pos.y += lift;
      remaining.y = std::max(remaining.y, 0.f);
    } else if (n.y <= kCeilingNormal) {
      flags = flags | CollisionFlags::Above;
      pos += n * depth;
      Clip(remaining, n);
    } else {
      // Walls and slopes too steep to walk: pushed back level, so that walking into them never climbs.
      flags = flags | CollisionFlags::Sides;
      Vec3 push = n;
      Vec3 level(n.x, 0.f, n.z);
      float levelLen = glm::length(level);
      if (n.y > 0 && levelLen > 0.1f) {
        push = level / levelLen;
        // A level push has to be longer to clear the same depth: with a level part of 0.6, depth
        // 0.06 becomes a push of 0.1.
        depth /= levelLen;
      }
      pos += push * depth;
      Clip(remaining, push);
    }
  }
}

bool CharacterMover::StepLift(const Geometry& g, const CapsuleShape& cap, const ShapeContact& contact,
                              const Shape& other, float& lift) const {
  Vec3 q = contact.point;
  if (q.y > stepTopLimit_ + 1e-4f) return false;
  Vec3 level(contact.normal.x, 0.f, contact.normal.z);
  float levelLen = glm::length(level);
  // A contact pointing straight up or down gives no direction in which to look past the edge.
  if (levelLen < 1e-4f) return false;
  level /= levelLen;
  // Look down just past the edge: a step has a walkable top there, a steep slope only more of itself.
  float inset = std::min(0.02f, 0.5f * g.radius + 1e-3f);
  // The normal points from the obstacle to the capsule, so going against it leads in over the
  // step.
  Vec3 probe = q - level * inset;
  // Starts above the highest top allowed, so the ray comes down onto the step from outside; its
  // reach ends 0.05 below the touched point.
  probe.y = stepTopLimit_ + g.skin + 0.01f;
  ShapeRayHit top;
  float reach = probe.y - q.y + 0.05f;
  if (!Raycast(other, probe, Vec3(0, -1, 0), reach, top) || top.normal.y < g.cosSlope) return false;
  Vec3 c = cap.a;  // the centre of the bottom cap
  float dh = glm::length(Vec2(c.x - q.x, c.z - q.z));
  if (dh >= cap.radius) return false;
  // Height at which the bottom sphere rests on the edge point. With radius 0.5 and the edge 0.3
  // off to the side, the centre belongs 0.4 above the edge. The check above keeps the root
  // positive.
  lift = q.y + std::sqrt(cap.radius * cap.radius - dh * dh) - c.y;
  return lift > 0;
}

void CharacterMover::SetRadius(float radius) {
  if (!CheckSize("_radius", radius)) return;
  _radius = radius;
  ShapeChanged();
}

void CharacterMover::SetHeight(float height) {
  if (!CheckSize("_height", height)) return;
  _height = height;
  ShapeChanged();
}

// No ShapeChanged here: ShapeFor does not use the step offset, and the next Move reads the field
// itself. The same holds for the skin width and slope limit.
void CharacterMover::SetStepOffset(float height) {
  if (CheckSize("_stepOffset", height)) _stepOffset = height;
}

void CharacterMover::SetSkinWidth(float width) {
  if (CheckSize("_skinWidth", width)) _skinWidth = width;
}

void CharacterMover::SetSlopeLimit(float degrees) {
  if (!std::isfinite(degrees) || degrees < 0 || degrees > 90) {
    Log::Error("CharacterMover on '{}': _slopeLimit must be between 0 and 90 degrees, got {}; kept as it was",
               GetObject().Path(), degrees);
    return;
  }
  _slopeLimit = degrees;
}

// Runs from Collider::OnEnable before the collider joins. A negative size becomes its magnitude
// and a non-finite one zero.
void CharacterMover::CheckFields() {
  if (!CheckSize("_radius", _radius)) _radius = detail::SafeSize(_radius);
  if (!CheckSize("_height", _height)) _height = detail::SafeSize(_height);
  if (!CheckSize("_stepOffset", _stepOffset)) _stepOffset = detail::SafeSize(_stepOffset);
  if (!CheckSize("_skinWidth", _skinWidth)) _skinWidth = detail::SafeSize(_skinWidth);
  if (!std::isfinite(_slopeLimit) || _slopeLimit < 0 || _slopeLimit > 90) {
    Log::Error("CharacterMover on '{}': _slopeLimit must be between 0 and 90 degrees, got {}; using 45",
               GetObject().Path(), _slopeLimit);
    _slopeLimit = 45.f;
  }
}

void CharacterMover::OnEnable() {
  Collider::OnEnable();
  // The base call has to come first: it sets World(), and FindBody accepts a mover as a body once
  // it is in the world.
  if (World()) World()->AddBody(*this);
}

void CharacterMover::OnDisable() {
  // Kept in a local because the base call clears World(), which would leave the mover listed as a
  // body.
  PhysicsWorld* world = World();
  Collider::OnDisable();
  if (world) world->RemoveBody(*this);
  grounded_ = false;
}

void CharacterMover::OnDestroy() {
  PhysicsWorld* world = World();
  Collider::OnDestroy();
  if (world) world->RemoveBody(*this);
}

void CharacterMover::Reflect(FieldVisitor& v) {
  Collider::Reflect(v);
  v.Field("_radius", _radius);
  v.Field("_height", _height);
  v.Field("_stepOffset", _stepOffset);
  v.Field("_slopeLimit", _slopeLimit);
  v.Field("_skinWidth", _skinWidth);
}

}  // namespace sk
