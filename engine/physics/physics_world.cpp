/*
 * Keeps a proxy with a cached world shape for each joined collider, and turns overlaps that
 * involve a trigger into enter, stay and exit calls. A step applies body moves, syncs the proxies,
 * finds the overlapping pairs, compares them with the last step's and then calls the behaviours.
 * Queries read the same proxies. Slots are reused, so the serial given at joining tells colliders
 * apart and fixes the order of results. A collider's body is cached too and looked up again when
 * marked dirty.
 */
#include "engine/physics/physics_world.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace sk {
namespace {

// The earlier serial goes in the high half, so sorting by key orders pairs by their older
// collider, then the younger. The cast must come before the shift, as 32 bits could not hold the
// result.
uint64_t PairKey(uint32_t first, uint32_t second) { return (static_cast<uint64_t>(first) << 32) | second; }

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(&engine), changes_(std::make_unique<TransformChangeLog>(engine)) {
  // A log refused as a second one for this engine would stay empty: read every pose instead.
  if (!changes_->IsActive()) changes_.reset();
  hook_ = engine.AddHook(FrameStage::PhysicsStep, [this] { Step(); });
}

PhysicsWorld::~PhysicsWorld() {
  // The hook captures this, so it must not outlive the world.
  if (engine_) engine_->RemoveHook(hook_);
  // Members of a world outlive it only if they were never told; leave them pointing nowhere.
  for (Proxy& p : proxies_)
    if (p.collider) p.collider->world_ = nullptr;
  for (Behaviour* b : bodies_)
    if (auto* pb = dynamic_cast<PhysicsBody*>(b)) pb->world_ = nullptr;
}

PhysicsWorld& PhysicsWorld::Current() {
  if (Engine* e = Engine::CurrentOrNull()) return e->System<PhysicsWorld>();
  // Colliders and bodies enabled while there is no current engine share this one world.
  static PhysicsWorld detached;
  return detached;
}

Vec3 PhysicsWorld::Gravity() { return Current().gravity_; }

void PhysicsWorld::SetGravity(Vec3 gravity) {
  if (!Finite(gravity)) {
    Log::Error("gravity must be finite, got ({}, {}, {}); kept as it was", gravity.x, gravity.y, gravity.z);
    return;
  }
  Current().gravity_ = gravity;
}

bool PhysicsWorld::SetCellSize(float size) {
  if (broad_.SetCellSize(size)) return true;
  Log::Error("physics cell size must be a positive number, got {}", size);
  return false;
}

// ---- membership ----

void PhysicsWorld::Add(Collider& c) {
  // Makes a second Add harmless; a collider holds one slot at most.
  if (c.world_) return;
  uint32_t slot;
  if (!free_.empty()) {
    // Reuse means a low slot number says nothing about age, which is why ordering goes by serial.
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(proxies_.size());
    proxies_.emplace_back();
  }
  // Taken after emplace_back, which may move the proxies and would leave an earlier reference
  // dangling.
  Proxy& p = proxies_[slot];
  ++membership_;
  ++joins_;
  p.collider = &c;
  p.serial = ++nextSerial_;
  // Set before Rebuild, which would otherwise take the flag for a change and count this join
  // twice.
  p.trigger = c._isTrigger;
  // Set directly rather than through MarkBodyDirty, so that Rebuild finds it set and queues
  // nothing; RefreshBody settles it below.
  p.bodyDirty = true;
  p.chain.clear();
  p.objectIndex = c.GetObject().Handle().index;
  c.world_ = this;
  c.slot_ = slot;
  LinkToObject(slot);
  Rebuild(slot);
  RefreshBody(proxies_[slot]);
}

void PhysicsWorld::Remove(Collider& c) {
  if (c.world_ != this) return;
  uint32_t slot = c.slot_;
  ++membership_;
  // This and the unlinking read the proxy's fields, so both have to come before the proxy is
  // reset.
  SetQueried(slot, false);
  UnlinkFromObject(slot);
  // Dropping the pairs here is what keeps the next step from reporting exits for a collider that
  // has left.
  std::erase_if(pairs_, [slot](const Pair& p) { return p.a == slot || p.b == slot; });
  broad_.Remove(slot);
  proxies_[slot] = Proxy{};
  free_.push_back(slot);
  c.world_ = nullptr;
}

void PhysicsWorld::Refresh(Collider& c) {
  if (c.world_ == this) Rebuild(c.slot_);
}

void PhysicsWorld::RefreshAtSync(Collider& c) {
  if (c.world_ != this) return;
  Proxy& p = proxies_[c.slot_];
  // The flag keeps a slot from being queued again for each visit before the next sync.
  if (p.refreshQueued) return;
  p.refreshQueued = true;
  refreshQueue_.push_back(c.slot_);
}

// Each object index heads a linked list of the slots on that object. Links hold slot + 1, so that
// 0 can mean the end: slot 0 is stored as 1.
void PhysicsWorld::LinkToObject(uint32_t slot) {
  Proxy& p = proxies_[slot];
  if (p.objectIndex >= firstOnObject_.size()) firstOnObject_.resize(p.objectIndex + 1, 0);
  p.nextOnObject = firstOnObject_[p.objectIndex];
  firstOnObject_[p.objectIndex] = slot + 1;
}

void PhysicsWorld::UnlinkFromObject(uint32_t slot) {
  // The stored index, not the object's handle: a collider freed with its tree has no object to ask.
  Proxy& p = proxies_[slot];
  if (p.objectIndex >= firstOnObject_.size()) return;
  // Following the address of each link, not the slot, lets the head and a middle entry be removed
  // by the same assignment.
  uint32_t* link = &firstOnObject_[p.objectIndex];
  while (*link && *link != slot + 1) link = &proxies_[*link - 1].nextOnObject;
  if (*link) *link = p.nextOnObject;
  p.nextOnObject = 0;
}

// Keeps queried_, the slots that have a body, in step with queriedAt, their place in it or -1.
// Taking 4 out of [4, 7, 9] moves 9 to the front and leaves [9, 7].
void PhysicsWorld::SetQueried(uint32_t slot, bool queried) {
  Proxy& p = proxies_[slot];
  if (queried == (p.queriedAt >= 0)) return;
  if (queried) {
    p.queriedAt = static_cast<int32_t>(queried_.size());
    queried_.push_back(slot);
    return;
  }
  // Pairs are sorted after the queries, so the order of queried_ does not matter: swap with the last.
  uint32_t last = queried_.back();
  queried_[p.queriedAt] = last;
  proxies_[last].queriedAt = p.queriedAt;
  queried_.pop_back();
  // Has to come last: when the slot is itself the last entry, the swap has just written its old
  // place back.
  p.queriedAt = -1;
}

// Just queues the lookup, so several changes to a hierarchy cost one search, made at the next sync
// or at the first use before it.
void PhysicsWorld::MarkBodyDirty(uint32_t slot) {
  Proxy& p = proxies_[slot];
  if (p.bodyDirty) return;
  p.bodyDirty = true;
  bodyDirtyQueue_.push_back(slot);
}

void PhysicsWorld::AddBody(Behaviour& body) {
  // A repeated call leaves the list alone, since a body listed twice would survive one RemoveBody.
  if (std::find(bodies_.begin(), bodies_.end(), &body) != bodies_.end()) return;
  if (auto* pb = dynamic_cast<PhysicsBody*>(&body)) pb->world_ = this;
  bodies_.push_back(&body);
  MarkBodiesBelow(body);
}

void PhysicsWorld::RemoveBody(Behaviour& body, bool tearingDown) {
  auto it = std::find(bodies_.begin(), bodies_.end(), &body);
  if (it == bodies_.end()) return;
  bodies_.erase(it);
  // FindBody skips a PhysicsBody without a world, so later lookups pass on to the next body up.
  if (auto* pb = dynamic_cast<PhysicsBody*>(&body)) pb->world_ = nullptr;
  if (tearingDown) {
    // The tree is being freed; only its own colliders can name this body, and they leave with it.
    for (uint32_t slot = 0; slot < proxies_.size(); ++slot)
      if (proxies_[slot].collider && proxies_[slot].body == &body) MarkBodyDirty(slot);
    return;
  }
  MarkBodiesBelow(body);
}

void PhysicsWorld::MarkBodiesBelow(Behaviour& body) {
  // Only colliders on the body's object and below it can have it as their nearest body.
  std::vector<Collider*> below;
  body.GetObject().GetComponentsInChildren(below, true);
  for (Collider* c : below)
    if (c->world_ == this) MarkBodyDirty(c->slot_);
}

// Walks from the collider's object to the root and takes the first live body in a world; on one
// object the component order decides. The search starts at the object itself, so a mover, being a
// collider too, can be its own body.
Behaviour* PhysicsWorld::FindBody(const Collider& c) {
  for (const SceneObject* o = &c.GetObject(); o; o = o->Parent())
    for (auto& comp : o->Components()) {
      if (!comp->IsAlive()) continue;
      if (auto* pb = dynamic_cast<PhysicsBody*>(comp.get()); pb && pb->world_) return pb;
      if (auto* m = dynamic_cast<CharacterMover*>(comp.get()); m && m->IsInWorld()) return m;
    }
  return nullptr;
}

// The body, the dirty flag and the query list change together here; Validate checks that having a
// body and being listed go together.
void PhysicsWorld::RefreshBody(Proxy& p) {
  p.body = FindBody(*p.collider);
  p.bodyDirty = false;
  SetQueried(p.collider->slot_, p.body != nullptr);
}

Behaviour* PhysicsWorld::BodyOf(const Collider& c) {
  if (c.world_ != this) return FindBody(c);
  Proxy& p = proxies_[c.slot_];
  // Lets a caller between syncs see a body that was added or removed moments ago.
  if (p.bodyDirty) RefreshBody(p);
  return p.body;
}

// ---- poses ----

bool PhysicsWorld::ChainMatches(const Proxy& p) const {
  // Compares the local pose of the object and of each parent with the recorded chain, exactly and
  // without tolerance. This finds a moved parent without computing a world matrix.
  const SceneObject* o = &p.collider->GetObject();
  for (const Link& l : p.chain) {
    if (!o || o->Handle() != l.object) return false;
    const Transform& t = o->GetTransform();
    if (t.LocalPosition() != l.position || t.LocalRotation() != l.rotation || t.LocalScale() != l.scale) return false;
    o = o->Parent();
  }
  // Parents left over after the recorded chain mean the object now hangs deeper than before.
  return o == nullptr;
}

// Records the parent chain anew while comparing its objects with the old one, then recomputes
// shape, bounds and broad-phase entry. The chain is overwritten in place, which reuses its memory.
void PhysicsWorld::Rebuild(uint32_t slot) {
  Proxy& p = proxies_[slot];
  Collider& c = *p.collider;
  size_t oldDepth = p.chain.size();
  bool sameObjects = true;
  size_t i = 0;
  for (const SceneObject* o = &c.GetObject(); o; o = o->Parent(), ++i) {
    const Transform& t = o->GetTransform();
    Link l{o->Handle(), t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
    if (i < oldDepth) {
      sameObjects = sameObjects && p.chain[i].object == l.object;
      p.chain[i] = l;
    } else {
      sameObjects = false;
      p.chain.push_back(l);
    }
  }
  // Catches a chain that got shorter: with an old depth of 3 and two objects now, the loop matched
  // both and ends with i at 2.
  if (i != oldDepth) sameObjects = false;
  p.chain.resize(i);
  if (!sameObjects) MarkBodyDirty(slot);  // a new parent may carry another body
  // Must compare before the assignment below, or a changed trigger flag would go uncounted.
  if (p.trigger != c._isTrigger) {
    ++membership_;
    ++joins_;
  }
  p.trigger = c._isTrigger;
  p.hintObject = &c.GetObject();
  p.hintTransform = &c.GetObject().GetTransform();
  p.shape = c.ShapeFor(c.GetTransform().LocalToWorld());
  p.box = BoundsOf(p.shape);
  broad_.Update(slot, p.box);
}

void PhysicsWorld::ReadInSync(uint32_t slot, bool fieldsChanged) {
  Proxy& p = proxies_[slot];
  // Happens when a parent and its child are both changed roots: the child's subtree is walked
  // twice but read once.
  if (p.readAt == syncs_) return;
  p.readAt = syncs_;
  ++posesRead_;
  // A transform written back to where it was (or only visited by reflection) leaves the shape as it is.
  if (fieldsChanged || !ChainMatches(p)) Rebuild(slot);
}

void PhysicsWorld::SyncChanged() {
  // A pose depends on the whole parent chain, so each changed transform stands for its subtree. Inactive
  // objects are walked too: a sync from a callback in the middle of a deactivation still finds colliders that
  // are about to leave.
  changes_->TakeChangedRoots(changedRoots_);
  for (Transform* root : changedRoots_) {
    walk_.clear();
    walk_.push_back(&root->GetObject());
    while (!walk_.empty()) {
      const SceneObject* o = walk_.back();
      walk_.pop_back();
      uint32_t index = o->Handle().index;
      // The table grows as colliders join, so an index past its end belongs to an object that has
      // had none.
      if (index < firstOnObject_.size())
        for (uint32_t next = firstOnObject_[index]; next; next = proxies_[next - 1].nextOnObject) ReadInSync(next - 1, false);
      for (auto& child : o->Children()) walk_.push_back(child.get());
    }
  }
  changedRoots_.clear();
}

void PhysicsWorld::SyncEverything() {
  // Each collider's pose sits behind pointers scattered over the heap (collider, object, transform): ask for
  // them some colliders ahead. The hints are only addresses to fetch; what is read below is checked as ever.
  const uint32_t count = static_cast<uint32_t>(proxies_.size());
  constexpr uint32_t kAhead = 16;
  for (uint32_t slot = 0; slot < count; ++slot) {
    if (slot + kAhead < count) {
      const Proxy& q = proxies_[slot + kAhead];
      __builtin_prefetch(q.collider);
      __builtin_prefetch(q.chain.data());
      __builtin_prefetch(q.hintObject);
      __builtin_prefetch(q.hintTransform);
    }
    Proxy& p = proxies_[slot];
    if (!p.collider) continue;
    ++posesRead_;
    // ChainMatches looks at transforms alone, so a changed trigger flag has to be noticed
    // separately.
    if (p.trigger != p.collider->_isTrigger) {
      ++membership_;
      ++joins_;
    }
    p.trigger = p.collider->_isTrigger;
    if (!ChainMatches(p)) Rebuild(slot);
  }
}

void PhysicsWorld::SyncTransforms() {
  // The new number makes each readAt stamp from earlier syncs out of date in one go.
  ++syncs_;
  posesRead_ = 0;
  if (changes_) SyncChanged();
  else SyncEverything();
  for (uint32_t slot : refreshQueue_) {
    Proxy& p = proxies_[slot];
    // A slot can be emptied or given to another collider after it was queued. Its proxy was reset
    // then, which cleared the flag, so the old entry is passed over.
    if (p.collider && p.refreshQueued) {
      // Read above perhaps without a rebuild, as its transform had not moved: its fields may have changed.
      if (p.readAt == syncs_) Rebuild(slot);
      else ReadInSync(slot, true);
    }
    p.refreshQueued = false;
  }
  refreshQueue_.clear();
  // Reading a pose can find a new parent chain and so queue its collider here.
  for (uint32_t slot : bodyDirtyQueue_) {
    Proxy& p = proxies_[slot];
    // Bodies come last because they depend on the parent chains read above. RefreshBody adds
    // nothing to this queue, so looping over it directly is sound.
    if (p.collider && p.bodyDirty) RefreshBody(p);
  }
  bodyDirtyQueue_.clear();
  // Remembers the frame, so queries later in it can skip the sync.
  lastSyncFrame_ = engine_ ? engine_->GetTime().frameCount : UINT64_MAX;
}

void PhysicsWorld::SyncIfStale() {
  // Once synced, a frame's later transform changes stay unseen by queries until the next sync,
  // unless something refreshes the collider, as setters and Move do. Without an engine there is no
  // frame to compare, so each call syncs.
  if (!engine_ || lastSyncFrame_ != engine_->GetTime().frameCount) SyncTransforms();
}

// ---- the step ----

void PhysicsWorld::Step() {
  // A nested step would rewrite the pair and event lists while Dispatch is still going through
  // them.
  if (stepping_) {
    Log::Error("a physics step was asked for from inside a contact call; ignored");
    return;
  }
  stepping_ = true;
  ++steps_;
  // The order matters: moved bodies have to be in the transforms before the sync, and the sync
  // done before shapes are compared.
  ApplyBodyMoves();
  SyncTransforms();
  FindPairs();
  BuildEvents();
  Dispatch();
  stepping_ = false;
}

void PhysicsWorld::ApplyBodyMoves() {
  // Applying a move calls no game code, so the list cannot change under the loop.
  for (Behaviour* b : bodies_)
    if (auto* pb = dynamic_cast<PhysicsBody*>(b); pb && pb->HasPendingMove()) pb->ApplyPendingMove();
}

void PhysicsWorld::FindPairs() {
  found_.clear();
  // Colliders without a body never start a query, so two static ones form no pair, however they
  // overlap.
  for (uint32_t q : queried_) {
    const Proxy& self = proxies_[q];
    broad_.Query(self.box, [&](uint32_t slot) {
      if (slot == q) return;
      // With serials 3 and 7, both on bodies, the query from 3 records the pair and the one from 7
      // returns. A collider without a body makes no query, so its pairs are recorded from the
      // body's side whatever the serials.
      const Proxy& other = proxies_[slot];
      // Two body colliders meet twice, once from each side; the later one's query keeps the pair.
      if (other.body && (other.body == self.body || other.serial < self.serial)) return;
      // Two solid colliders send no contact calls; at least one side must be a trigger.
      if (!self.trigger && !other.trigger) return;
      if (!Overlap(self.shape, other.shape)) return;
      // Slots are stored in the same order as the serials in the key, so a matches the high half.
      // Dispatch and Validate rely on this.
      if (self.serial < other.serial) found_.push_back({PairKey(self.serial, other.serial), q, slot});
      else found_.push_back({PairKey(other.serial, self.serial), slot, q});
    });
  }
  // BuildEvents merges this list with the last one and needs both sorted by key.
  std::sort(found_.begin(), found_.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
}

// Merges the old and new pairs in key order: a key in the old list alone is an exit, in the new
// alone an enter, in both a stay. Old keys 1, 2 and new keys 2, 3 give exit 1, stay 2, enter 3.
void PhysicsWorld::BuildEvents() {
  events_.clear();
  size_t i = 0, j = 0;
  while (i < pairs_.size() || j < found_.size()) {
    if (j == found_.size() || (i < pairs_.size() && pairs_[i].key < found_[j].key)) {
      events_.push_back({Kind::Exit, pairs_[i++]});
    } else if (i == pairs_.size() || found_[j].key < pairs_[i].key) {
      events_.push_back({Kind::Enter, found_[j++]});
    } else {
      events_.push_back({Kind::Stay, found_[j++]});
      ++i;
    }
  }
  // Done before Dispatch, so a collider removed by a callback is erased from the list the next
  // step compares with. FindPairs clears the swapped-out buffer.
  pairs_.swap(found_);
}

void PhysicsWorld::Dispatch() {
  for (size_t e = 0; e < events_.size(); ++e) {
    // Remove does not touch events_, so an event can name a collider that an earlier call took
    // out. Its slot may even hold a new one by now, so the serials from the key are checked with
    // the slots.
    const Event ev = events_[e];
    // A collider that left the world since the pairs were found sends nothing, exits included.
    if (!Live(ev.pair.a, static_cast<uint32_t>(ev.pair.key >> 32)) ||
        !Live(ev.pair.b, static_cast<uint32_t>(ev.pair.key & 0xffffffffu)))
      continue;
    Collider* a = proxies_[ev.pair.a].collider;
    Collider* b = proxies_[ev.pair.b].collider;
    // The collider that joined first hears of the contact first.
    Deliver(ev.kind, a, b);
    Deliver(ev.kind, b, a);
  }
  events_.clear();
}

void PhysicsWorld::Deliver(Kind kind, Collider* selfPtr, Collider* otherPtr) {
  Ref<Collider> self(selfPtr), other(otherPtr);
  if (!self || !other) return;
  // The behaviours as they are now; ones added by the calls wait for the next step.
  size_t start = snapshot_.size();
  for (auto& c : self->GetObject().Components())
    if (c->Type().isBehaviour && c->IsAlive()) snapshot_.push_back(c->Handle());
  size_t end = snapshot_.size();
  for (size_t i = start; i < end; ++i) {
    // Checked before each call because the previous one may have destroyed either collider.
    if (!self || !other) break;
    // Looked up again by handle, as an earlier call may have destroyed or disabled this behaviour.
    auto* b = static_cast<Behaviour*>(HandleTable::Resolve(snapshot_[i]));
    if (!b || !b->IsActiveAndEnabled()) continue;
    Collider& o = *other;
    switch (kind) {
      case Kind::Enter: b->OnTriggerEnter(o); break;
      case Kind::Stay: b->OnTriggerStay(o); break;
      case Kind::Exit: b->OnTriggerExit(o); break;
    }
  }
  // Cuts off just the entries this call added, keeping the buffer's memory for the next one.
  snapshot_.resize(start);
}

// ---- queries ----

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, TriggerQuery triggers) {
  float len = glm::length(direction);
  if (!Finite(origin) || !std::isfinite(len) || len < 1e-12f || std::isnan(maxDistance)) {
    Log::Error("Raycast needs a finite origin and a non-zero finite direction");
    return false;
  }
  // A negative range is an ordinary miss without an error line, unlike NaN above; infinity is
  // accepted.
  if (maxDistance < 0) return false;
  SyncIfStale();
  // Normalizing makes maxDistance and the hit distance world units, however long the direction
  // passed in was.
  Vec3 d = direction / len;
  float best = kInfinity;
  uint32_t bestSerial = 0;
  broad_.QueryRay(origin, d, maxDistance, [&](uint32_t slot) -> float {
    const Proxy& p = proxies_[slot];
    if (triggers == TriggerQuery::Ignore && p.collider->_isTrigger) return best;
    ShapeRayHit h;
    // The sk:: is needed because the member function of the same name hides the free one.
    if (!sk::Raycast(p.shape, origin, d, maxDistance, h)) return best;
    // Equal distances go to the collider that joined first, whatever order the cells are walked in.
    if (h.distance < best || (h.distance == best && p.serial < bestSerial)) {
      // hit is written when a better candidate turns up, so a miss leaves the caller's value
      // untouched.
      best = h.distance;
      bestSerial = p.serial;
      hit.collider = p.collider;
      hit.point = h.point;
      hit.normal = h.normal;
      hit.distance = h.distance;
    }
    return best;
  });
  return best < kInfinity;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, TriggerQuery triggers) {
  std::vector<Collider*> out;
  if (!Finite(center) || !std::isfinite(radius) || radius < 0) {
    Log::Error("OverlapSphere needs a finite centre and a non-negative radius, got radius {}", radius);
    return out;
  }
  SyncIfStale();
  Shape probe = SphereShape{center, radius};
  std::vector<uint32_t> slots;
  broad_.Query(BoundsOf(probe), [&](uint32_t slot) {
    const Proxy& p = proxies_[slot];
    if (triggers == TriggerQuery::Ignore && p.collider->_isTrigger) return;
    // The broad phase compares boxes, so each candidate needs this exact test.
    if (Overlap(probe, p.shape)) slots.push_back(slot);
  });
  // Sorting by serial makes the result independent of how the broad phase walks its cells.
  std::sort(slots.begin(), slots.end(), [&](uint32_t x, uint32_t y) { return proxies_[x].serial < proxies_[y].serial; });
  for (uint32_t s : slots) out.push_back(proxies_[s].collider);
  return out;
}

void PhysicsWorld::BoundsInBox(const Aabb& box, std::vector<ColliderBounds>& out, TriggerQuery triggers) {
  // Cleared before the check, so a refused box gives an empty list and not the previous result.
  out.clear();
  if (std::isnan(box.min.x) || std::isnan(box.min.y) || std::isnan(box.min.z) || std::isnan(box.max.x) ||
      std::isnan(box.max.y) || std::isnan(box.max.z)) {
    Log::Error("BoundsInBox needs a box without NaN");
    return;
  }
  SyncIfStale();
  scratch_.clear();
  // Candidates are not tested against their exact shapes; the caller gets bounds, for which the
  // box test is enough. Infinite box sides are allowed.
  broad_.Query(box, [&](uint32_t slot) {
    if (triggers == TriggerQuery::Ignore && proxies_[slot].collider->_isTrigger) return;
    scratch_.push_back(slot);
  });
  std::sort(scratch_.begin(), scratch_.end(),
            [&](uint32_t x, uint32_t y) { return proxies_[x].serial < proxies_[y].serial; });
  for (uint32_t s : scratch_) out.push_back({proxies_[s].collider, proxies_[s].box});
}

void PhysicsWorld::CapsuleContacts(const CapsuleShape& capsule, const Behaviour* ignoreBody,
                                   std::vector<SolidContact>& out) {
  // There is no sync here, so the caller has to bring the proxies up to date first, as Move does
  // once before its many calls.
  out.clear();
  scratch_.clear();
  broad_.Query(BoundsOf(capsule), [&](uint32_t slot) {
    Proxy& p = proxies_[slot];
    if (p.collider->_isTrigger) return;
    // A body may have been enabled or disabled since the last sync, and the next line needs the
    // current answer.
    if (p.bodyDirty) RefreshBody(p);
    // Leaves out the mover itself and the colliders that move with it, which would otherwise block
    // it from within.
    if (ignoreBody && (p.body == ignoreBody || p.collider == ignoreBody)) return;
    scratch_.push_back(slot);
  });
  // Resolve keeps the first of equally deep contacts, so a fixed order gives the same motion each
  // time.
  std::sort(scratch_.begin(), scratch_.end(),
            [&](uint32_t x, uint32_t y) { return proxies_[x].serial < proxies_[y].serial; });
  for (uint32_t s : scratch_) {
    ShapeContact c;
    if (CapsuleContact(capsule, proxies_[s].shape, c)) out.push_back({proxies_[s].collider, c, proxies_[s].shape});
  }
}

// ---- checks ----

std::string PhysicsWorld::Validate() const {
  // Validate returns the first broken rule it meets, or an empty string when all hold. The broad
  // phase is checked first, since later tests ask it about slots.
  if (std::string broad = broad_.Validate(); !broad.empty()) return "broad phase: " + broad;
  size_t live = 0;
  for (uint32_t slot = 0; slot < proxies_.size(); ++slot) {
    const Proxy& p = proxies_[slot];
    // Counts rather than searches, so an empty slot listed twice is reported too; handing it out
    // twice would make two colliders share a proxy.
    bool isFree = std::count(free_.begin(), free_.end(), slot) == 1;
    if (!p.collider) {
      if (!isFree) return fmt::format("slot {} is empty but not free", slot);
      if (broad_.Contains(slot)) return fmt::format("empty slot {} is still in the broad phase", slot);
      continue;
    }
    ++live;
    if (isFree) return fmt::format("slot {} holds '{}' but is listed as free", slot, p.collider->GetObject().Path());
    if (p.collider->world_ != this || p.collider->slot_ != slot)
      return fmt::format("collider on '{}' does not point back at slot {}", p.collider->GetObject().Path(), slot);
    if (!p.collider->IsActiveAndEnabled())
      return fmt::format("collider on '{}' is in the world but not enabled", p.collider->GetObject().Path());
    if (!broad_.Contains(slot)) return fmt::format("slot {} is missing from the broad phase", slot);
    bool queried = p.queriedAt >= 0 && static_cast<size_t>(p.queriedAt) < queried_.size() &&
                   queried_[p.queriedAt] == slot;
    // Having a body and being listed must agree in both directions, and a set queriedAt must point
    // at this very slot.
    if (queried != (p.body != nullptr) || (p.queriedAt >= 0 && !queried))
      return fmt::format("collider on '{}' is listed for queries wrongly", p.collider->GetObject().Path());
    bool linked = false;
    if (p.objectIndex < firstOnObject_.size())
      for (uint32_t next = firstOnObject_[p.objectIndex]; next && !linked; next = proxies_[next - 1].nextOnObject)
        linked = next == slot + 1;
    if (!linked || p.objectIndex != p.collider->GetObject().Handle().index)
      return fmt::format("collider on '{}' is not found from its object", p.collider->GetObject().Path());
  }
  size_t bodyColliders = 0;
  for (const Proxy& p : proxies_) bodyColliders += p.collider && p.body ? 1 : 0;
  // The loop above checked each proxy's own entry; equal counts also rule out stray or repeated
  // entries in queried_.
  if (bodyColliders != queried_.size())
    return fmt::format("{} body colliders but {} listed for queries", bodyColliders, queried_.size());
  if (live != broad_.Count()) return fmt::format("{} colliders but {} broad-phase entries", live, broad_.Count());
  for (size_t i = 0; i < pairs_.size(); ++i) {
    const Pair& p = pairs_[i];
    // Equal neighbours fail as well as falling ones, because the merge in BuildEvents takes each
    // key to appear once.
    if (i > 0 && pairs_[i - 1].key >= p.key) return "pairs are not sorted and unique";
    if (!Live(p.a, static_cast<uint32_t>(p.key >> 32)) || !Live(p.b, static_cast<uint32_t>(p.key & 0xffffffffu)))
      return fmt::format("pair {} names a collider that left the world", i);
  }
  for (Behaviour* b : bodies_)
    if (!b->IsAlive() || !b->IsActiveAndEnabled()) return "a body that is not enabled is still listed";
  return {};
}

}  // namespace sk
