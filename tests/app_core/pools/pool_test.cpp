// Pools hand out their ready instances last in, first out, grow by one when empty, and take them back; a
// pools manager makes a destroyed pool again from its template.
#include "app_core/pools/pools_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <functional>

namespace sk {
namespace {

// A minimal typed component turns a plain object into a template that can be pooled, and its type
// text is the key under which a manager files the pool. The fixture makes one inactive template
// named "Shot" carrying it. The first tests use a Pool directly: instances are made ahead, handed
// out switched on, and switched off on return. The later ones go through PoolsManager, which finds
// a pool by key and passes requests on to it. Manager settings are filled in while its object is
// inactive, because it reads them when switched on.
class Bullet : public Behaviour, public ITypedElement {
  SK_COMPONENT(Bullet)
 public:
  std::string type = "Bullet";
  std::string TypeAsString() const override { return type; }
  void Reflect(FieldVisitor& v) override { v.Field("type", type); }
};
SK_REGISTER_COMPONENT(Bullet)

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefab = engine.CreateObject("Shot");
    prefab->AddComponent<Bullet>();
    prefab->SetActive(false);
  }
  std::vector<std::string> Names(const std::vector<SceneObject*>& v) {
    std::vector<std::string> n;
    for (auto* o : v) n.push_back(o->Name());
    return n;
  }
  Engine engine;
  SceneObject* prefab = nullptr;
};

TEST_F(PoolTest, CreateNamesInstancesAndGetIsLastInFirstOut) {
  // No count is given, so four instances are made ahead, numbered 0 to 3.
  Pool* pool = Pool::Create(*prefab);
  EXPECT_EQ(pool->GetObject().Name(), "Pool");
  EXPECT_EQ(pool->GetObject().Parent(), nullptr);
  ASSERT_EQ(pool->GetTransform().ChildCount(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SceneObject& c = pool->GetTransform().GetChild(i)->GetObject();
    EXPECT_EQ(c.Name(), "Pooled_Shot_" + std::to_string(i));
    EXPECT_FALSE(c.ActiveSelf());
  }
  std::vector<SceneObject*> got;
  // Four calls empty the ready list from its end, 3 down to 0. The fifth finds it empty and makes
  // one instance, which takes the next number, 4.
  for (int i = 0; i < 5; ++i) got.push_back(pool->Get());
  EXPECT_EQ(Names(got), (std::vector<std::string>{"Pooled_Shot_3", "Pooled_Shot_2", "Pooled_Shot_1", "Pooled_Shot_0",
                                                  "Pooled_Shot_4"}));
  for (auto* o : got) EXPECT_TRUE(o->ActiveSelf());
  EXPECT_EQ(pool->AllCount(), 5u);
}

TEST_F(PoolTest, ReturnRemoveAndEvents) {
  Pool* pool = Pool::Create(*prefab, 2);
  std::vector<std::string> log;
  SceneObject* a = pool->Get();
  auto* pe = a->GetComponent<PoolableElement>();
  // The handlers are attached after the first Get, so the log starts with the return: off at
  // Return, on at the next Get, off again at Remove.
  pe->OnDeactivatedEvent.Subscribe([&] { log.push_back("a off"); });
  pe->OnActivatedEvent.Subscribe([&] { log.push_back("a on"); });
  EXPECT_TRUE(pe->Return());
  // A second return has to be refused, since filing the same instance twice would hand it to two
  // users.
  EXPECT_FALSE(pool->Return(a)) << "already returned";
  EXPECT_EQ(pool->Get(), a) << "the one taken back is handed out next";
  Ref<SceneObject> aRef(a);
  EXPECT_TRUE(pool->Remove(a));
  EXPECT_EQ(log, (std::vector<std::string>{"a off", "a on", "a off"}));
  engine.Frame(1.0 / 60);
  EXPECT_FALSE(aRef);
  // Remove takes the instance out of the pool's count, leaving 1 of the 2 made at the start.
  EXPECT_EQ(pool->AllCount(), 1u);
  EXPECT_FALSE(pool->Remove(a));
  SceneObject* outsider = engine.CreateObject("Outsider");
  EXPECT_FALSE(pool->Return(outsider));

  // One instance is ready, so the first call takes it and the other two make the pool grow.
  std::vector<SceneObject*> three{pool->Get(), pool->Get(), pool->Get()};
  std::vector<std::string> order;
  // The loop variable is captured by value because it changes before the handlers run.
  for (auto* o : three)
    o->GetComponent<PoolableElement>()->OnDeactivatedEvent.Subscribe([&order, o] { order.push_back(o->Name()); });
  pool->ReturnAll();
  // Instances come back in the order they were handed out, the first one first.
  EXPECT_EQ(order, Names(three));
  EXPECT_EQ(pool->ActiveCount(), 0u);
}

TEST_F(PoolTest, ReadyInstancesDestroyedFromOutsideAreDropped) {
  Pool* pool = Pool::Create(*prefab, 2);
  // The instance at index 1 is next in line to be handed out, so destroying it puts a dead entry
  // right where Get looks first.
  SceneObject* last = &pool->GetTransform().GetChild(1)->GetObject();
  engine.DestroyNow(last);
  SceneObject* got = pool->Get();
  EXPECT_EQ(got->Name(), "Pooled_Shot_0");
  EXPECT_EQ(pool->AllCount(), 1u) << "no new instance for a dead entry";
}

TEST_F(PoolTest, PoolsManagerFilesPoolsByTypeAndReportsConfigurationFaults) {
  LogCapture log;
  SceneObject* untyped = engine.CreateObject("Plain");
  untyped->SetActive(false);
  SceneObject* mo = engine.CreateObject("Pools");
  // Keeps the manager from starting before its two fields are set. Activating the object below
  // makes it read them.
  mo->SetActive(false);
  auto* m = mo->AddComponent<PoolsManager>();
  // Four entries give one pool and three errors. The first files "Bullet", the second is refused
  // because that key is taken, the third has no typed component, and the null one is reported with
  // an empty name.
  m->_gameObjectsForPooling = {prefab, prefab, untyped, nullptr};
  m->_initialCountPerType = 1;
  mo->SetActive(true);
  EXPECT_EQ(m->AvailableTypes(), (std::vector<std::string>{"Bullet"}));
  // The duplicate test compares the template's name with the type keys, so a second "Shot" is caught when its
  // type key is already taken.
  EXPECT_EQ(log.Count(LogLevel::Error), 3u);
  EXPECT_TRUE(log.Contains("No type found on prefab 'Shot'", LogLevel::Error));
  EXPECT_TRUE(log.Contains("Duplicate prefab ''", LogLevel::Error)) << "an empty entry";
  EXPECT_TRUE(log.Contains("No type found on prefab 'Plain'", LogLevel::Error));
  // The typed Get returns the component, while Return takes the object that carries it.
  Bullet* b = m->Get<Bullet>("Bullet");
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(m->Return(&b->GetObject()));
  EXPECT_FALSE(m->Return(untyped));
  EXPECT_EQ(m->GetPrefab("Bullet"), prefab);
  EXPECT_THROW(m->Get("Nope"), std::out_of_range);

  SceneObject* withChild = engine.CreateObject("WithChild");
  withChild->SetActive(false);
  engine.CreateObject("Child", &withChild->GetTransform());
  auto* bad = withChild->AddComponent<PoolsManager>();
  // The child is already there when the manager starts, so it reports the fault and disables
  // itself instead of filing pools.
  withChild->SetActive(true);
  EXPECT_FALSE(bad->IsEnabled());
  EXPECT_TRUE(log.Contains("Remove all children from this game object: WithChild", LogLevel::Error));
}

TEST_F(PoolTest, AManagerKeptAcrossASceneLoadMakesItsLostPoolsAgain) {
  // One template kept with the manager (it survives the load), one left in the old scene (it goes with it).
  engine.SceneList().Register("Next", [](auto&, std::string&) { return true; });
  SceneObject* keptTemplate = engine.CreateObject("KeptShot");
  // A different type text gives this template its own key, so both templates are filed although
  // they carry the same component.
  keptTemplate->AddComponent<Bullet>()->type = "Kept";
  keptTemplate->SetActive(false);
  engine.KeepAcrossLoads(keptTemplate);
  SceneObject* mo = engine.CreateObject("Pools");
  mo->SetActive(false);
  auto* m = mo->AddComponent<PoolsManager>();
  m->_gameObjectsForPooling = {prefab, keptTemplate};
  m->_initialCountPerType = 2;
  mo->SetActive(true);
  // Keeps the manager's object but not its pools, which stay in the scene about to be replaced.
  engine.KeepAcrossLoads(mo);
  ASSERT_EQ(m->AvailableTypes(), (std::vector<std::string>{"Bullet", "Kept"}));

  ASSERT_TRUE(engine.LoadScene("Next"));
  // One frame completes the load and the destruction of the old scene's objects.
  engine.Frame(1.0 / 60);
  ASSERT_EQ(engine.FindObject("Pool"), nullptr) << "the pools went with the old scene";

  LogCapture log;
  // The key is still known but its pool is dead. The template survived, so Get makes a new pool
  // from it and serves the request from there.
  SceneObject* shot = m->Get("Kept");
  ASSERT_NE(shot, nullptr);
  EXPECT_TRUE(shot->ActiveSelf());
  EXPECT_NE(shot->GetComponent<Bullet>(), nullptr);
  EXPECT_TRUE(log.Contains("the pool of 'Kept' was destroyed; a new one is made", LogLevel::Warning));
  EXPECT_EQ(m->GetPrefab("Kept"), keptTemplate);
  EXPECT_TRUE(m->Return(shot)) << "the new pool is filed under the key";
  EXPECT_EQ(m->Get("Kept"), shot) << "and reused";
  // The return and the second Get found the new pool under the key. Had it not been stored, they
  // would have made and reported another.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "made once";

  log.Clear();
  struct Case {
    const char* what;
    std::function<bool()> call;  // true when the call gave nothing
  };
  const Case cases[] = {
      {"Get", [&] { return m->Get("Bullet") == nullptr; }},
      {"Get<T>", [&] { return m->Get<Bullet>("Bullet") == nullptr; }},
      {"GetPrefab", [&] { return m->GetPrefab("Bullet") == nullptr; }},
  };
  for (const Case& c : cases) {
    // Clearing before every call means that each way in has to report the lost template itself.
    log.Clear();
    EXPECT_TRUE(c.call()) << c.what << ": its template is gone, so nothing can be handed out";
    EXPECT_TRUE(log.Contains("the pool of 'Bullet' was destroyed and so was its template", LogLevel::Error))
        << c.what;
  }
  EXPECT_THROW(m->Get("Nope"), std::out_of_range) << "a key never filed is still the map's error";
}

}  // namespace
}  // namespace sk
