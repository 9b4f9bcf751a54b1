// Cost of one physics step: many resting colliders, 50 kinematic bodies moving and turning through them, and
// the trigger pairs they make (enter, stay and exit calls included). Beside it, when Bullet is present, the
// same shapes, poses and moves in Bullet's collision world (dynamic AABB tree broad phase, filtered to the
// same pair rule) finding its overlapping pairs, in two forms: as its collision world steps (every object is
// visited for its box each step, resting ones skipped by a flag) and spared that visit (only the moved bodies'
// boxes are brought up to date, then the same pair finding), which is what our step does through the
// transform change log. A check before the timings compares the pair counts step by step for both forms and
// prints the result, and a side-by-side case times ours and one form within the same iterations.
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#ifdef SK_HAVE_BULLET
#include <btBulletCollisionCommon.h>
#endif

namespace sk {
namespace {

constexpr int kBodies = 50;
constexpr int kPoseFrames = 500;  // the moves repeat after this many steps
constexpr float kStep = 0.02f;

enum class Kind { Sphere, Box, Capsule };

struct Item {
  Kind kind;
  Vec3 position;
  Quat rotation;
  Vec3 dims;  // sphere: radius; box: full size; capsule: radius, full height, axis
  bool trigger;
};

struct Workload {
  std::vector<Item> statics, bodies;
  std::vector<std::vector<std::pair<Vec3, Quat>>> poses;  // [step][body]
};

// About six square metres of beach per collider, so the density (and the pairs per body) stays the same
// whatever the count; bodies circle at walking to running speed.
Workload MakeWorkload(int colliders) {
  Workload w;
  std::mt19937 rng(1234);
  auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  const float side = std::sqrt(static_cast<float>(colliders) * 6.f);
  auto randomItem = [&](int i) {
    Item it;
    it.kind = static_cast<Kind>(i % 3);
    it.position = {uni(0, side), uni(0, 3), uni(0, side)};
    it.rotation = Euler(uni(0, 360), uni(0, 360), uni(0, 360));
    switch (it.kind) {
      case Kind::Sphere: it.dims = {uni(0.3f, 1.f), 0, 0}; break;
      case Kind::Box: it.dims = {uni(0.5f, 2.f), uni(0.5f, 2.f), uni(0.5f, 2.f)}; break;
      case Kind::Capsule: it.dims = {uni(0.2f, 0.5f), uni(1.f, 3.f), static_cast<float>(i % 3)}; break;
    }
    it.trigger = (i / 3) % 2 == 0;
    return it;
  };
  for (int i = 0; i < colliders - kBodies; ++i) w.statics.push_back(randomItem(i));
  struct Path {
    Vec3 center;
    float radius, speed, spin;
  };
  std::vector<Path> paths;
  for (int j = 0; j < kBodies; ++j) {
    w.bodies.push_back(randomItem(j));
    paths.push_back({{uni(6, side - 6), uni(0.5f, 2.5f), uni(6, side - 6)}, uni(2, 6), uni(1, 3), uni(-90, 90)});
  }
  w.poses.resize(kPoseFrames);
  for (int k = 0; k < kPoseFrames; ++k)
    for (int j = 0; j < kBodies; ++j) {
      const Path& p = paths[j];
      float angle = p.speed / p.radius * kStep * static_cast<float>(k);
      Vec3 pos = p.center + p.radius * Vec3(std::cos(angle), 0, std::sin(angle));
      Quat rot = AngleAxis(p.spin * kStep * static_cast<float>(k), {0, 1, 0}) * w.bodies[j].rotation;
      w.poses[k].push_back({pos, rot});
    }
  return w;
}

const Workload& WorkloadOf(int colliders) {
  static std::vector<std::pair<int, std::unique_ptr<Workload>>> cache;
  for (auto& [n, w] : cache)
    if (n == colliders) return *w;
  cache.push_back({colliders, std::make_unique<Workload>(MakeWorkload(colliders))});
  return *cache.back().second;
}

// ---- ours ----

struct OurScene {
  Engine engine;
  std::vector<PhysicsBody*> bodies;
  PhysicsWorld* world = nullptr;

  explicit OurScene(const Workload& w) {
    world = &engine.System<PhysicsWorld>();
    auto add = [&](const Item& it, bool body) {
      SceneObject* o = engine.CreateObject(body ? "Body" : "Static");
      o->GetTransform().SetPosition(it.position);
      o->GetTransform().SetRotation(it.rotation);
      Collider* c = nullptr;
      switch (it.kind) {
        case Kind::Sphere: {
          auto* s = o->AddComponent<SphereCollider>();
          s->SetRadius(it.dims.x);
          c = s;
          break;
        }
        case Kind::Box: {
          auto* b = o->AddComponent<BoxCollider>();
          b->SetSize(it.dims);
          c = b;
          break;
        }
        case Kind::Capsule: {
          auto* cap = o->AddComponent<CapsuleCollider>();
          cap->SetRadius(it.dims.x);
          cap->SetHeight(it.dims.y);
          cap->SetDirection(static_cast<int>(it.dims.z));
          c = cap;
          break;
        }
      }
      c->SetIsTrigger(it.trigger);
      if (body) bodies.push_back(o->AddComponent<PhysicsBody>());
    };
    for (const Item& it : w.statics) add(it, false);
    for (const Item& it : w.bodies) add(it, true);
  }

  size_t Step(const Workload& w, int k) {
    const auto& poses = w.poses[static_cast<size_t>(k % kPoseFrames)];
    for (size_t j = 0; j < bodies.size(); ++j) {
      bodies[j]->MoveTo(poses[j].first);
      bodies[j]->MoveRotation(poses[j].second);
    }
    world->Step();
    return world->PairCount();
  }
};

// ---- Bullet ----

#ifdef SK_HAVE_BULLET
struct BulletScene {
  // Groups that give Bullet's broad phase our pair rule: a trigger on one side and a body on at least one.
  enum : int { kStaticTrigger = 1, kStaticSolid = 2, kBodyTrigger = 4, kBodySolid = 8 };

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<btCollisionObject*> bodies;

  static btVector3 V(Vec3 v) { return {v.x, v.y, v.z}; }
  static btQuaternion Q(Quat q) { return {q.x, q.y, q.z, q.w}; }

  explicit BulletScene(const Workload& w) {
    world.setForceUpdateAllAabbs(false);  // resting objects keep their boxes: Bullet's fast path
    auto add = [&](const Item& it, bool body) {
      std::unique_ptr<btCollisionShape> shape;
      switch (it.kind) {
        case Kind::Sphere: shape = std::make_unique<btSphereShape>(it.dims.x); break;
        case Kind::Box: {
          auto box = std::make_unique<btBoxShape>(V(it.dims * 0.5f));
          box->setMargin(0);  // exact corners, as ours
          shape = std::move(box);
          break;
        }
        case Kind::Capsule: {
          float r = it.dims.x, core = std::max(0.f, it.dims.y - 2 * r);
          int axis = static_cast<int>(it.dims.z);
          if (axis == 0) shape = std::make_unique<btCapsuleShapeX>(r, core);
          else if (axis == 2) shape = std::make_unique<btCapsuleShapeZ>(r, core);
          else shape = std::make_unique<btCapsuleShape>(r, core);
          break;
        }
      }
      auto obj = std::make_unique<btCollisionObject>();
      obj->setCollisionShape(shape.get());
      obj->setWorldTransform(btTransform(Q(it.rotation), V(it.position)));
      int group, mask;
      if (body) {
        obj->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                               (it.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        obj->setActivationState(DISABLE_DEACTIVATION);
        group = it.trigger ? kBodyTrigger : kBodySolid;
        mask = it.trigger ? (kStaticTrigger | kStaticSolid | kBodyTrigger | kBodySolid) : (kStaticTrigger | kBodyTrigger);
        bodies.push_back(obj.get());
      } else {
        obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                               (it.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        obj->setActivationState(ISLAND_SLEEPING);
        group = it.trigger ? kStaticTrigger : kStaticSolid;
        mask = it.trigger ? (kBodyTrigger | kBodySolid) : kBodyTrigger;
      }
      world.addCollisionObject(obj.get(), group, mask);
      shapes.push_back(std::move(shape));
      objects.push_back(std::move(obj));
    };
    for (const Item& it : w.statics) add(it, false);
    for (const Item& it : w.bodies) add(it, true);
    world.updateAabbs();
    for (auto& o : objects) world.updateSingleAabb(o.get());
  }

  // `visitAll`: the collision world's own step, which visits every object for its box; otherwise only the
  // moved bodies' boxes are updated before the same pair finding and narrow phase.
  size_t Step(const Workload& w, int k, bool visitAll) {
    const auto& poses = w.poses[static_cast<size_t>(k % kPoseFrames)];
    for (size_t j = 0; j < bodies.size(); ++j)
      bodies[j]->setWorldTransform(btTransform(Q(poses[j].second), V(poses[j].first)));
    if (visitAll) {
      world.performDiscreteCollisionDetection();
    } else {
      for (btCollisionObject* b : bodies) world.updateSingleAabb(b);
      broadphase.calculateOverlappingPairs(&dispatcher);
      dispatcher.dispatchAllCollisionPairs(broadphase.getOverlappingPairCache(), world.getDispatchInfo(), &dispatcher);
    }
    size_t pairs = 0;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      for (int c = 0; c < m->getNumContacts(); ++c)
        if (m->getContactPoint(c).getDistance() <= 1e-5f) {
          ++pairs;
          break;
        }
    }
    return pairs;
  }
};

const char* FormName(bool visitAll) { return visitAll ? "visiting every object" : "spared the visit"; }

// Runs both over the same moves and prints how often the pair counts differ.
void ComparePairCounts(int colliders, bool visitAll) {
  static std::vector<std::pair<int, bool>> done;
  for (const auto& d : done)
    if (d == std::pair(colliders, visitAll)) return;
  done.push_back({colliders, visitAll});
  const Workload& w = WorkloadOf(colliders);
  OurScene ours(w);
  BulletScene bullet(w);
  size_t oursTotal = 0, bulletTotal = 0;
  int differing = 0, worst = 0;
  for (int k = 0; k < kPoseFrames; ++k) {
    size_t a = ours.Step(w, k), b = bullet.Step(w, k, visitAll);
    oursTotal += a;
    bulletTotal += b;
    int diff = static_cast<int>(a) - static_cast<int>(b);
    if (diff != 0) ++differing;
    worst = std::max(worst, std::abs(diff));
  }
  std::printf("pair check, %d colliders, Bullet %s, %d steps: ours %zu pairs, Bullet %zu pairs, %d steps differ (at most by %d)\n",
              colliders, FormName(visitAll), kPoseFrames, oursTotal, bulletTotal, differing, worst);
  std::fflush(stdout);
}
#endif

void BM_PhysicsStep(benchmark::State& state) {
  const int colliders = static_cast<int>(state.range(0));
  const Workload& w = WorkloadOf(colliders);
  OurScene scene(w);
  int k = 0;
  size_t pairs = 0;
  for (int i = 0; i < 3; ++i) scene.Step(w, k++);  // first reads of every pose
  for (auto _ : state) pairs += scene.Step(w, k++);
  state.counters["pairs"] = benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

#ifdef SK_HAVE_BULLET
// Arguments: colliders, and 1 for Bullet's own step (visiting every object) or 0 for the step spared it.
void BM_PhysicsStepBullet(benchmark::State& state) {
  const int colliders = static_cast<int>(state.range(0));
  const bool visitAll = state.range(1) != 0;
  ComparePairCounts(colliders, visitAll);
  const Workload& w = WorkloadOf(colliders);
  BulletScene scene(w);
  int k = 0;
  size_t pairs = 0;
  for (int i = 0; i < 3; ++i) scene.Step(w, k++, visitAll);
  for (auto _ : state) pairs += scene.Step(w, k++, visitAll);
  state.counters["pairs"] = benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kAvgIterations);
  state.SetLabel(FormName(visitAll));
}
BENCHMARK(BM_PhysicsStepBullet)->ArgsProduct({{1000, 10000}, {1, 0}})->Unit(benchmark::kMicrosecond);

// Both worlds step in each iteration, interleaved, so a busy machine slows both alike: the reported time is the
// pair's, the counters split it and give ours as a multiple of Bullet's. Arguments as above.
void BM_PhysicsStepSideBySideWithBullet(benchmark::State& state) {
  const int colliders = static_cast<int>(state.range(0));
  const bool visitAll = state.range(1) != 0;
  ComparePairCounts(colliders, visitAll);
  const Workload& w = WorkloadOf(colliders);
  OurScene ours(w);
  BulletScene bullet(w);
  int k = 0;
  for (int i = 0; i < 3; ++i, ++k) {
    ours.Step(w, k);
    bullet.Step(w, k, visitAll);
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration oursTime{}, bulletTime{};
  size_t differing = 0;
  for (auto _ : state) {
    const bool oursFirst = (k & 1) == 0;  // taking turns keeps the caches fair to both
    size_t a = 0, b = 0;
    const auto t0 = Clock::now();
    if (oursFirst) a = ours.Step(w, k);
    else b = bullet.Step(w, k, visitAll);
    const auto t1 = Clock::now();
    if (oursFirst) b = bullet.Step(w, k, visitAll);
    else a = ours.Step(w, k);
    const auto t2 = Clock::now();
    oursTime += oursFirst ? t1 - t0 : t2 - t1;
    bulletTime += oursFirst ? t2 - t1 : t1 - t0;
    differing += a != b;
    ++k;
  }
  const double n = static_cast<double>(state.iterations());
  const double oursUs = std::chrono::duration<double, std::micro>(oursTime).count() / n;
  const double bulletUs = std::chrono::duration<double, std::micro>(bulletTime).count() / n;
  state.counters["ours_us"] = oursUs;
  state.counters["bullet_us"] = bulletUs;
  state.counters["ours_vs_bullet"] = bulletUs > 0 ? oursUs / bulletUs : 0;
  state.counters["steps_with_other_pairs"] = static_cast<double>(differing);
  state.SetLabel(FormName(visitAll));
}
BENCHMARK(BM_PhysicsStepSideBySideWithBullet)->ArgsProduct({{1000, 10000}, {1, 0}})->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
}  // namespace sk
