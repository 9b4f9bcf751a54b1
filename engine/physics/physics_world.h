// The physics world of one engine: its enabled colliders and bodies, their contact pairs, and queries.
// The world is the engine's system (Engine::System<PhysicsWorld>()), made on first use and freed after the
// engine's objects; it runs once per physics step, after the behaviours' OnPhysicsStep: pending
// body moves land, the poses of colliders whose own or an ancestor's transform changed since the last step
// are read (the engine's transform change log says which; the others keep their pose), then contact pairs
// are found and OnTriggerEnter, Stay and
// Exit go to the enabled behaviours of both objects, pair by pair in the order the colliders joined.
// A pair needs two overlapping enabled colliders, at least one a trigger and at least one belonging to a body
// (two colliders of the same body never pair). A collider that leaves the world (disabled, deactivated,
// destroyed) drops its pairs without exit calls; back inside, it gets enter again at the next step.
// Calls may change the world freely: they run over a snapshot and each re-checks that both colliders live.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/broad_phase.h"
#include "engine/physics/shapes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sk {

class Behaviour;
class Collider;

enum class TriggerQuery { Include, Ignore };

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point{0.f};
  Vec3 normal{0.f};
  float distance = 0.f;
};

class PhysicsWorld final : public EngineSystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The current engine's world (a detached one, never stepped, when no engine exists).
  static PhysicsWorld& Current();
  // World gravity of the current engine, (0, -9.81, 0) unless set.
  static Vec3 Gravity();
  static void SetGravity(Vec3 gravity);
  // The body a collider moves with, searched on its object and then up its parents.
  static Behaviour* FindBody(const Collider& collider);

  // One physics step; the engine's physics-step hook runs it. A call from inside a contact call is refused.
  void Step();
  // Brings every collider's pose up to date now, reading those that moved or changed. Queries otherwise use
  // the poses of the last step, or of the first query of the frame, whichever came later.
  void SyncTransforms();
  // Collider poses read by the last SyncTransforms (or step), for tests of what a step visits.
  size_t PosesReadInLastSync() const { return posesRead_; }

  // The nearest collider along the ray (direction need not be unit); colliders the ray starts inside are
  // not hit.
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
               TriggerQuery triggers = TriggerQuery::Include);
  // Colliders overlapping the sphere, in the order they joined the world.
  std::vector<Collider*> OverlapSphere(Vec3 center, float radius, TriggerQuery triggers = TriggerQuery::Include);
  struct ColliderBounds {
    Collider* collider;
    Aabb box;  // its world bounds as the world holds them
  };
  // Colliders whose world bounds overlap the box, with those bounds, in the order they joined the world. The
  // box may be open (infinite) along any axis: a slab of depths costs the cells the colliders fill inside it.
  void BoundsInBox(const Aabb& box, std::vector<ColliderBounds>& out, TriggerQuery triggers = TriggerQuery::Include);
  // Moves on whenever a collider joins or leaves the world or turns into or out of a trigger, so a reader
  // may keep what it found out about the colliders until it moves.
  uint64_t MembershipStamp() const { return membership_; }
  // The same without leaving: moves on when a collider joins or turns into or out of a trigger. A reader that
  // checks each kept collider is still in the world needs to look again only when this moves.
  uint64_t JoinStamp() const { return joins_; }

  size_t ColliderCount() const { return broad_.Count(); }
  size_t PairCount() const { return pairs_.size(); }
  uint64_t StepCount() const { return steps_; }
  float CellSize() const { return broad_.CellSize(); }
  // Broad-phase cell edge in metres (4 by default); false, with an error line, for a non-positive size.
  bool SetCellSize(float size);
  // Empty when the world's tables agree with each other; otherwise what is wrong, for tests.
  std::string Validate() const override;

  // ---- for colliders, bodies and the character mover ----
  void Add(Collider& collider);
  void Remove(Collider& collider);
  void Refresh(Collider& collider);  // its fields changed
  // Its fields may be about to change without a setter (a reflection visit): re-read at the next sync.
  void RefreshAtSync(Collider& collider);
  // `tearingDown`: called from a destructor, when the tree around the body is already going.
  void AddBody(Behaviour& body);
  void RemoveBody(Behaviour& body, bool tearingDown = false);
  Behaviour* BodyOf(const Collider& collider);
  struct SolidContact {
    Collider* collider;
    ShapeContact contact;
    Shape shape;  // the collider's shape as the world holds it
  };
  // Contacts of the capsule with non-trigger colliders that do not belong to `ignoreBody`, in join order.
  void CapsuleContacts(const CapsuleShape& capsule, const Behaviour* ignoreBody, std::vector<SolidContact>& out);
  // Syncs unless a step or a query already did during this frame.
  void SyncIfStale();

 private:
  PhysicsWorld() = default;  // the detached world

  struct Link {  // one object of a collider's parent chain, as last read
    ObjectHandle object;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  struct Proxy {
    Collider* collider = nullptr;  // null: a free slot
    uint32_t serial = 0;           // join order; a new one each time the collider joins
    bool trigger = false;
    bool bodyDirty = true;
    bool refreshQueued = false;
    int32_t queriedAt = -1;       // index in queried_, -1 when the collider belongs to no body
    uint32_t objectIndex = 0;     // handle index of the collider's object
    uint32_t nextOnObject = 0;    // next slot + 1 of a collider on the same object, 0 for none
    uint64_t readAt = 0;          // the sync that last read it
    Behaviour* body = nullptr;
    std::vector<Link> chain;
    const void* hintObject = nullptr;  // where the collider's object and transform were: prefetch hints only
    const void* hintTransform = nullptr;
    Shape shape;
    Aabb box;
  };
  struct Pair {
    uint64_t key;  // earlier serial in the high half
    uint32_t a, b;  // slots, a joined first
  };
  enum class Kind : uint8_t { Enter, Stay, Exit };
  struct Event {
    Kind kind;
    Pair pair;
  };

  bool ChainMatches(const Proxy& p) const;
  void Rebuild(uint32_t slot);
  void ReadInSync(uint32_t slot, bool fieldsChanged);
  void SyncEverything();
  void SyncChanged();
  void MarkBodyDirty(uint32_t slot);
  void RefreshBody(Proxy& p);
  void SetQueried(uint32_t slot, bool queried);
  void LinkToObject(uint32_t slot);
  void UnlinkFromObject(uint32_t slot);
  void MarkBodiesBelow(Behaviour& body);
  void ApplyBodyMoves();
  void FindPairs();
  void BuildEvents();
  void Dispatch();
  bool Live(uint32_t slot, uint32_t serial) const {
    return slot < proxies_.size() && proxies_[slot].collider && proxies_[slot].serial == serial;
  }
  void Deliver(Kind kind, Collider* self, Collider* other);

  Engine* engine_ = nullptr;
  int hook_ = 0;
  Vec3 gravity_{0.f, -9.81f, 0.f};
  std::vector<Proxy> proxies_;
  std::vector<uint32_t> free_;
  std::vector<Behaviour*> bodies_;  // join order; kinematic moves are applied in it
  std::vector<uint32_t> queried_;   // slots of colliders that belong to a body, in no particular order
  std::unique_ptr<TransformChangeLog> changes_;  // null for the detached world, which reads every pose
  std::vector<Transform*> changedRoots_;
  std::vector<const SceneObject*> walk_;
  std::vector<uint32_t> firstOnObject_;  // by object handle index: first slot + 1 of its colliders, 0 for none
  std::vector<uint32_t> refreshQueue_, bodyDirtyQueue_;
  uint64_t syncs_ = 0;
  size_t posesRead_ = 0;
  std::vector<Pair> pairs_, found_;
  std::vector<Event> events_;
  std::vector<ObjectHandle> snapshot_;
  std::vector<uint32_t> scratch_;  // query results, never held across game code
  BroadPhase broad_;
  uint32_t nextSerial_ = 0;
  uint64_t membership_ = 0;
  uint64_t joins_ = 0;
  uint64_t steps_ = 0;
  uint64_t lastSyncFrame_ = UINT64_MAX;
  bool stepping_ = false;
};

}  // namespace sk
