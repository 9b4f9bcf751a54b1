// Object-tree files: every field kind survives a load and a save, prefab placements take their overrides,
// prefabs nest, references resolve by path (and point into each copy), and a broken file is refused with one
// line naming the file, object, component and field while the scene stays as it was.
#include "engine/serial/scene_file.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/serial/assets.h"
#include "engine/serial/prefab.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sk::filetest {
enum class Mood { Calm, Angry, Sleepy };
// Separate bits, so a list of names adds up: ["Head", "Feet"] is 1 + 4 = 5.
enum class Parts : unsigned { None = 0, Head = 1, Body = 2, Feet = 4 };
}  // namespace sk::filetest

// These names are what the files use, and an unknown one is answered with the list in this order,
// which the broken-file table expects word for word.
SK_ENUM(sk::filetest::Mood, Calm, Angry, Sleepy)
SK_FLAGS(sk::filetest::Parts, None, Head, Body, Feet)

namespace sk::filetest {
namespace {

// Derives from Component and not from Behaviour, so it has no enabled flag. The case that puts
// "enabled" on a plain component depends on that.
class FilePincer : public Component {
  SK_COMPONENT(FilePincer)
 public:
  int strength = 0;
  void Reflect(FieldVisitor& v) override { v.Field("strength", strength); }
};
// Registration is what lets a file create the component from its "type" text; a name that is not
// registered is refused as an unknown component type.
SK_REGISTER_COMPONENT(FilePincer)

class FileCrab : public Behaviour {
  SK_COMPONENT(FileCrab)
 public:
  // Counts OnCreate calls over all instances. The tests use it to show that loading files and
  // prefabs runs no behaviour code, and that instantiated or activated copies do run it. Being
  // static, it keeps its value between tests until SetUp resets it.
  static inline int created = 0;
  float moveRange = 0;
  float moveSpeed = 0;
  // An object reference and a component reference side by side, so that copying a prefab has to
  // redirect both forms into the copy.
  Ref<SceneObject> claw;
  Ref<FilePincer> pincer;
  void OnCreate() override { ++created; }
  void Reflect(FieldVisitor& v) override {
    // The order and spelling here are quoted in the "known: moveRange, moveSpeed, claw, pincer"
    // error, so a change to the fields changes that message too.
    v.Field("moveRange", moveRange);
    v.Field("moveSpeed", moveSpeed);
    v.Field("claw", claw);
    v.Field("pincer", pincer);
  }
};
SK_REGISTER_COMPONENT(FileCrab)

struct Point {
  // The weight starts at 1 and not 0, so a list element that leaves it out can be told from one
  // that was merely zeroed.
  glm::vec3 at{0.f};
  float weight = 1;
  void Reflect(FieldVisitor& v) {
    v.Field("at", at);
    v.Field("weight", weight);
  }
};

// Carries one field per kind a scene file can hold, including the three sorts of reference: to an
// object, to a behaviour and to a transform. EveryFieldKindSurvivesLoadAndSave sets one of them
// per case and leaves the rest at their defaults.
class FileKinds : public Behaviour {
  SK_COMPONENT(FileKinds)
 public:
  bool flag = false;
  int count = 0;
  uint8_t small = 0;
  float speed = 0;
  std::string label;
  Mood mood = Mood::Calm;
  Parts parts = Parts::None;
  glm::vec2 v2{0.f};
  glm::vec3 v3{0.f};
  glm::vec4 v4{0.f};
  // Built with w first, which makes it the identity. A file lists w last: [0, 0.7071068, 0,
  // 0.7071068] is a quarter turn about y.
  glm::quat turn{1, 0, 0, 0};
  Color tint;
  std::vector<Point> points;
  Point anchor;
  Ref<SceneObject> target;
  Ref<FileCrab> crab;
  Ref<Transform> place;
  void Reflect(FieldVisitor& v) override {
    v.Field("flag", flag);
    v.Field("count", count);
    v.Field("small", small);
    v.Field("speed", speed);
    v.Field("label", label);
    v.Field("mood", mood);
    v.Field("parts", parts);
    v.Field("v2", v2);
    v.Field("v3", v3);
    v.Field("v4", v4);
    v.Field("turn", turn);
    v.Field("tint", tint);
    v.Field("points", points);
    v.Field("anchor", anchor);
    v.Field("target", target);
    v.Field("crab", crab);
    v.Field("place", place);
  }
};
SK_REGISTER_COMPONENT(FileKinds)

using Roots = std::vector<std::unique_ptr<SceneObject>>;

// SaveObjects takes plain pointers, while the roots are held by unique_ptr. The result owns
// nothing and must not outlive the roots.
std::vector<const SceneObject*> View(const Roots& roots) {
  std::vector<const SceneObject*> v;
  for (auto& r : roots) v.push_back(r.get());
  return v;
}

// The part before the first slash picks a root by name, and the rest goes to Transform::Find. For
// "Beach/Crab (2)/Claw" that is the root Beach and then "Crab (2)/Claw" below it. If the rest is
// not found, the search goes on with the next root of that name.
SceneObject& At(const Roots& roots, std::string_view path) {
  for (auto& r : roots) {
    size_t slash = path.find('/');
    if (r->Name() != path.substr(0, slash)) continue;
    if (slash == std::string_view::npos) return *r;
    if (Transform* t = r->GetTransform().Find(path.substr(slash + 1))) return t->GetObject();
  }
  ADD_FAILURE() << "no object at " << path;
  // A lookup that fails is recorded as a test failure, but a reference must still be returned. The
  // static object gives it something that outlives the call, so the test can run on to its other
  // checks.
  static auto none = SceneObject::CreateDetached("none");
  return *none;
}

// Gives each test its own Engine and points the asset root at the fixture directory. The root and
// the loaded assets are shared by the whole process, so both are put back afterwards.
class SceneFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldRoot_ = Assets::Root();
    Assets::SetRoot(std::string(SK_TEST_FIXTURES_DIR) + "/core");
    // Dropped so that a test does not pick up an asset loaded earlier under another root.
    Assets::Clear();
    FileCrab::created = 0;
  }
  void TearDown() override {
    // TearDown runs before the members are destroyed, so the engine still exists while the assets
    // are released.
    Assets::Clear();
    Assets::SetRoot(oldRoot_);
  }
  // Reports a failed load without stopping the test. A caller that indexes the result should check
  // its size first, as the tests here do where the count matters. The name "test.json" appears
  // only in messages.
  Roots Load(const std::string& text) {
    Roots roots;
    std::string error;
    EXPECT_TRUE(LoadObjectText(text, "test.json", roots, error)) << error;
    return roots;
  }
  Engine engine;

 private:
  std::string oldRoot_;
};

// ---- every field kind, loaded, checked, saved, loaded again and checked again ----

struct KindCase {
  // The check runs twice, once on the loaded objects and once on the reloaded ones. It gets the
  // roots as well, because a reference must point into the tree it came with and not into the
  // other one.
  const char* name;
  const char* fields;  // the fields of FileKinds on Root, which has a child Child with a FileCrab
  std::function<void(const FileKinds&, const Roots&)> check;
  // Euler angles go through a quaternion and back, so their last float digits may move on each save.
  bool sameOnResave = true;
};

TEST_F(SceneFileTest, EveryFieldKindSurvivesLoadAndSave) {
  // Several cases read different spellings of the same value: flags as a list or one name, a
  // colour as numbers or hex, a rotation as three Euler angles or four quaternion numbers. The
  // number of entries tells the two rotation forms apart.
  const std::vector<KindCase> cases = {
      {"bool", R"({"flag": true})", [](const FileKinds& k, const Roots&) { EXPECT_TRUE(k.flag); }},
      {"int", R"({"count": -42})", [](const FileKinds& k, const Roots&) { EXPECT_EQ(k.count, -42); }},
      {"int written as a float", R"({"count": 7.0})", [](const FileKinds& k, const Roots&) { EXPECT_EQ(k.count, 7); }},
      {"uint8 at its top", R"({"small": 255})", [](const FileKinds& k, const Roots&) { EXPECT_EQ(k.small, 255); }},
      {"float", R"({"speed": 1.25})", [](const FileKinds& k, const Roots&) { EXPECT_FLOAT_EQ(k.speed, 1.25f); }},
      {"float, not exact in binary", R"({"speed": 0.1})", [](const FileKinds& k, const Roots&) { EXPECT_EQ(k.speed, 0.1f); }},
      {"text", R"({"label": "Crab \"Big\" ü"})", [](const FileKinds& k, const Roots&) { EXPECT_EQ(k.label, "Crab \"Big\" ü"); }},
      {"enum by name", R"({"mood": "Sleepy"})", [](const FileKinds& k, const Roots&) { EXPECT_EQ(k.mood, Mood::Sleepy); }},
      {"flags as a list", R"({"parts": ["Head", "Feet"]})",
       [](const FileKinds& k, const Roots&) { EXPECT_EQ(static_cast<unsigned>(k.parts), 5u); }},
      {"flags as one name", R"({"parts": "Body"})", [](const FileKinds& k, const Roots&) { EXPECT_EQ(k.parts, Parts::Body); }},
      {"vec2", R"({"v2": [1, -2]})", [](const FileKinds& k, const Roots&) { EXPECT_EQ(k.v2, glm::vec2(1, -2)); }},
      {"vec3", R"({"v3": [1, 2, 3.5]})", [](const FileKinds& k, const Roots&) { EXPECT_EQ(k.v3, glm::vec3(1, 2, 3.5f)); }},
      {"vec4", R"({"v4": [1, 2, 3, 4]})", [](const FileKinds& k, const Roots&) { EXPECT_EQ(k.v4, glm::vec4(1, 2, 3, 4)); }},
      {"rotation in Euler degrees", R"({"turn": [10, 90, 0]})",
       [](const FileKinds& k, const Roots&) { EXPECT_LT(QuatAngle(k.turn, Euler(10, 90, 0)), 1e-2f); }, false},
      {"rotation as a quaternion", R"({"turn": [0, 0.7071068, 0, 0.7071068]})",
       [](const FileKinds& k, const Roots&) { EXPECT_LT(QuatAngle(k.turn, Euler(0, 90, 0)), 1e-2f); }},
      {"colour as a list", R"({"tint": [1, 0.5, 0, 0.25]})",
       [](const FileKinds& k, const Roots&) { EXPECT_EQ(k.tint, Color(1, 0.5f, 0, 0.25f)); }},
      {"colour as #RRGGBB", R"({"tint": "#FF8000"})",
       [](const FileKinds& k, const Roots&) { EXPECT_EQ(ToColor32(k.tint), (Color32{255, 128, 0, 255})); }},
      {"list of structs", R"({"points": [{"at": [1, 0, 0]}, {"at": [0, 0, 2], "weight": 3}]})",
       [](const FileKinds& k, const Roots&) {
         // A fatal check inside a lambda leaves only the lambda, which is enough to keep the
         // element accesses below from running on a short list.
         ASSERT_EQ(k.points.size(), 2u);
         EXPECT_EQ(k.points[0].at, glm::vec3(1, 0, 0));
         EXPECT_EQ(k.points[0].weight, 1) << "a missing field keeps its default";
         EXPECT_EQ(k.points[1].weight, 3);
       }},
      {"nested struct", R"({"anchor": {"weight": 0.5}})", [](const FileKinds& k, const Roots&) { EXPECT_EQ(k.anchor.weight, 0.5f); }},
      {"object reference", R"({"target": {"ref": "Root/Child"}})",
       [](const FileKinds& k, const Roots& roots) { EXPECT_EQ(k.target.Get(), &At(roots, "Root/Child")); }},
      {"component reference by its type", R"({"crab": {"ref": "Root/Child"}})",
       [](const FileKinds& k, const Roots& roots) { EXPECT_EQ(k.crab.Get(), At(roots, "Root/Child").GetComponent<FileCrab>()); }},
      {"component reference named", R"({"crab": {"ref": "Root/Child", "component": "FileCrab"}})",
       [](const FileKinds& k, const Roots& roots) { EXPECT_EQ(k.crab.Get(), At(roots, "Root/Child").GetComponent<FileCrab>()); }},
      {"transform reference", R"({"place": {"ref": "Root"}})",
       [](const FileKinds& k, const Roots& roots) { EXPECT_EQ(k.place.Get(), &At(roots, "Root").GetTransform()); }},
      {"reference to itself", R"({"target": {"ref": "Root"}})",
       [](const FileKinds& k, const Roots& roots) { EXPECT_EQ(k.target.Get(), &At(roots, "Root")); }},
      {"null reference", R"({"target": null})", [](const FileKinds& k, const Roots&) { EXPECT_FALSE(k.target); }},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The fields are put into a fixed document: Root carries FileKinds, and its child Child
    // carries a FileCrab. That gives the reference cases a child object and a component of the
    // wanted type to point at.
    std::string doc = std::string(R"({"objects": [{"name": "Root", "components": [{"type": "FileKinds", "fields": )") +
                      c.fields + R"(}], "children": [{"name": "Child", "components": [{"type": "FileCrab"}]}]}]})";
    Roots first = Load(doc);
    ASSERT_EQ(first.size(), 1u);
    c.check(*first[0]->GetComponent<FileKinds>(), first);

    // The saved document goes straight to BuildObjects without becoming text, so this half tests
    // saving and building apart from parsing.
    Json saved = SaveObjects(View(first));
    Roots second;
    std::string error;
    ASSERT_TRUE(BuildObjects(saved, "saved.json", second, error)) << error << "\n" << saved.dump();
    // The first tree is still alive here, so a reference that wrongly kept pointing into it would
    // differ from the object found in the second.
    c.check(*second[0]->GetComponent<FileKinds>(), second);
    // Loading and saving must settle after one round. The Euler case is left out of this
    // comparison and is held to its angle check alone.
    if (c.sameOnResave) { EXPECT_EQ(SaveObjects(View(second)), saved) << "a second save writes the same document"; }
  }
}

TEST_F(SceneFileTest, ObjectValuesLoadAndSaveInTheirShortForms) {
  // The single number 2 for the scale means all three axes, while B uses the full list. Second
  // gives only a name, so its other values stay at their defaults.
  Roots roots = Load(R"({"name": "A level", "objects": [
      {"name": "Top", "active": false, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
       "components": [{"type": "FileCrab", "enabled": false}],
       "children": [{"name": "A"}, {"name": "B", "scale": [1, 2, 3]}]},
      {"name": "Second"}]})");
  ASSERT_EQ(roots.size(), 2u);
  SceneObject& top = *roots[0];
  EXPECT_FALSE(top.ActiveSelf());
  EXPECT_EQ(top.GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
  EXPECT_LT(QuatAngle(top.GetTransform().LocalRotation(), Euler(0, 90, 0)), 1e-2f);
  EXPECT_EQ(top.GetTransform().LocalScale(), glm::vec3(2));
  EXPECT_FALSE(top.GetComponent<FileCrab>()->IsEnabled());
  ASSERT_EQ(top.Children().size(), 2u);
  EXPECT_EQ(top.Children()[1]->GetTransform().LocalScale(), glm::vec3(1, 2, 3));

  Json saved = SaveObjects(View(roots));
  const Json& t = saved["objects"][0];
  EXPECT_EQ(t["active"], false);
  EXPECT_EQ(t["scale"], 2.0) << "a uniform scale is one number";
  EXPECT_EQ(t["components"][0]["enabled"], false);
  EXPECT_FALSE(saved["objects"][1].contains("position")) << "defaults are left out";
  // The whole object is compared, so any extra key written for a default value would fail. The
  // brackets around Json{...} keep the macro from taking the comma inside the braces as one
  // between its own arguments.
  EXPECT_EQ(saved["objects"][1], (Json{{"name", "Second"}}));
}

// A path is only worth writing if its target is in the same document. The same claw is saved
// twice: as null when Kept goes alone, and as {"ref": "Other"} when both roots go together.
TEST_F(SceneFileTest, ReferencesOutsideTheSavedSetAreNull) {
  Roots roots = Load(R"({"objects": [
      {"name": "Kept", "components": [{"type": "FileCrab", "fields": {"claw": {"ref": "Other"}}}]},
      {"name": "Other"}]})");
  // Kept comes before Other in the file, so this also shows that references are resolved once
  // later objects exist.
  ASSERT_EQ(roots[0]->GetComponent<FileCrab>()->claw.Get(), roots[1].get());
  Json saved = SaveObjects({roots[0].get()});
  EXPECT_TRUE(saved["objects"][0]["components"][0]["fields"]["claw"].is_null());
  Json both = SaveObjects(View(roots));
  EXPECT_EQ(both["objects"][0]["components"][0]["fields"]["claw"], (Json{{"ref", "Other"}}));
}

TEST_F(SceneFileTest, ASavedPathThatNamesAnotherObjectFirstIsWarnedAbout) {
  Roots roots = Load(R"({"objects": [{"name": "Root",
      "components": [{"type": "FileCrab", "fields": {"claw": {"ref": "Root/Twin"}}}],
      "children": [{"name": "Twin"}, {"name": "Twin"}]}]})");
  auto* crab = roots[0]->GetComponent<FileCrab>();
  EXPECT_EQ(crab->claw.Get(), roots[0]->Children()[0].get()) << "a path names the first object on it";
  // Both children have the path Root/Twin. After this line the reference means the second one, but
  // its saved path would load as the first, so the save has to warn.
  crab->claw = roots[0]->Children()[1].get();
  // Created before the save, since it must be listening when the warning is logged.
  LogCapture log;
  SaveObjects(View(roots));
  EXPECT_TRUE(log.Contains("Root/Twin", LogLevel::Warning));
}

TEST_F(SceneFileTest, DumpIsIndentedWithShortNumbersAndFullPaths) {
  Roots roots = Load(R"({"objects": [{"name": "Root",
      "components": [{"type": "FileKinds", "fields": {"speed": 0.1, "target": {"ref": "Root/Child"}}}],
      "children": [{"name": "Child"}]}]})");
  // A child can be dumped by itself, without its root.
  std::string dump = DumpObject(*roots[0]->Children()[0]);
  EXPECT_NE(dump.find("\"name\": \"Child\""), std::string::npos) << dump;
  std::string full = DumpObject(*roots[0]);
  EXPECT_NE(full.find("\n  "), std::string::npos) << "indented";
  // The float nearest 0.1 shows extra digits when it is widened to a double. The comma in the
  // expected text makes sure the number ends right after 0.1.
  EXPECT_NE(full.find("\"speed\": 0.1,"), std::string::npos) << full;
  EXPECT_NE(full.find("\"ref\": \"Root/Child\""), std::string::npos) << full;
}

// ---- prefabs ----

TEST_F(SceneFileTest, PlacementsTakeOverridesByTypeAndByPathAndNest) {
  // Follows one level through its placements: which value wins, what the prefab keeps, and where
  // each reference leads. Crab (2) is the heavily overridden copy, Beach/Crab the inactive one
  // with few overrides, and Reef a placed prefab that itself contains a placed crab, Guard.
  Roots roots;
  std::string error;
  ASSERT_TRUE(LoadObjectFile("levels/calm.json", roots, error)) << error;
  ASSERT_EQ(roots.size(), 2u);

  SceneObject& crab2 = At(roots, "Beach/Crab (2)");
  auto* c2 = crab2.GetComponent<FileCrab>();
  ASSERT_NE(c2, nullptr);
  // The level's override; the template and the other crab on the beach both have 1.
  EXPECT_EQ(c2->moveRange, 2);
  EXPECT_EQ(c2->moveSpeed, 1.5f);
  EXPECT_EQ(crab2.GetTransform().LocalPosition(), glm::vec3(1.5f, 0, 40));
  EXPECT_LT(QuatAngle(crab2.GetTransform().LocalRotation(), Euler(0, 90, 0)), 1e-2f);
  EXPECT_EQ(At(roots, "Beach/Crab (2)/Claw/Pincer").GetComponent<FilePincer>()->strength, 5) << "by path";
  EXPECT_EQ(At(roots, "Beach/Crab (2)/Claw").GetTransform().LocalPosition(), glm::vec3(0.25f, 0, 0.5f))
      << "the prefab's own values stay where not overridden";
  // Claw comes from the prefab and Hat from the level, which makes two children, with Hat at index
  // 1.
  ASSERT_EQ(crab2.Children().size(), 2u);
  EXPECT_EQ(crab2.Children()[1]->Name(), "Hat") << "extra children come after the prefab's";
  EXPECT_EQ(c2->claw.Get(), &At(roots, "Beach/Crab (2)/Claw")) << "the copy's references point into the copy";
  EXPECT_EQ(c2->pincer.Get(), At(roots, "Beach/Crab (2)/Claw/Pincer").GetComponent<FilePincer>());

  SceneObject& crab = At(roots, "Beach/Crab");
  EXPECT_FALSE(crab.ActiveSelf());
  EXPECT_EQ(crab.GetComponent<FileCrab>()->moveRange, 1) << "prefab default";
  // The override is found by type alone here, although the pincer sits two levels down. On Crab
  // (2) the same component is reached by its full path.
  EXPECT_EQ(At(roots, "Beach/Crab/Claw/Pincer").GetComponent<FilePincer>()->strength, 7)
      << "\"Type\" is the first of that type on the root or below";
  // Paths have two scopes. A reference written in the prefab stays inside the copy, as with Crab
  // (2), while one written in an override is looked up from the roots of the level. Mixing the two
  // would send this claw to the wrong object or to none.
  EXPECT_EQ(crab.GetComponent<FileCrab>()->claw.Get(), &At(roots, "Reef/Rock"))
      << "an override's reference is a path of the level, and may point forward";

  SceneObject& reef = At(roots, "Reef");
  EXPECT_EQ(reef.GetTransform().LocalPosition(), glm::vec3(0, 0, 60));
  EXPECT_EQ(reef.GetComponent<FilePincer>()->strength, 9);
  auto* guard = At(roots, "Reef/Guard").GetComponent<FileCrab>();
  EXPECT_EQ(guard->moveSpeed, 3) << "override inside the nested prefab";
  // The redirecting also holds at the second level of nesting: Guard points at its own Claw inside
  // the Reef copy.
  EXPECT_EQ(guard->claw.Get(), &At(roots, "Reef/Guard/Claw"));
  EXPECT_EQ(At(roots, "Reef/Rock").GetTransform().LocalScale(), glm::vec3(2));

  auto* kinds = At(roots, "Beach").GetComponent<FileKinds>();
  EXPECT_EQ(kinds->target.Get(), &At(roots, "Beach/Crab (2)/Claw")) << "the level's paths reach into placements";
  // The path names an object, and the field's type picks the FileCrab on it, even inside a nested
  // prefab.
  EXPECT_EQ(kinds->crab.Get(), guard);

  // The template is shared, never changed by placements, never in a scene, never called.
  auto prefab = Assets::Load<Prefab>("prefabs/FileCrab.json");
  ASSERT_NE(prefab, nullptr);
  // Crab (2) set its moveRange to 2. Finding 1 in the template afterwards shows that overrides
  // went into a copy.
  EXPECT_EQ(prefab->Root().GetComponent<FileCrab>()->moveRange, 1);
  EXPECT_EQ(prefab->Root().GetScene(), nullptr);
  // The level has been built but not put into a scene, so no OnCreate has run, neither for the
  // template nor for its copies.
  EXPECT_EQ(FileCrab::created, 0);
}

TEST_F(SceneFileTest, InstantiatingALoadedPrefabRemapsItsReferences) {
  // Loaded without the .json ending, where the test above gives it; both forms reach a prefab.
  auto prefab = Assets::Load<Prefab>("prefabs/FileCrab");
  ASSERT_NE(prefab, nullptr);
  // The name is Crab and not FileCrab, so it does not follow the file name.
  EXPECT_EQ(prefab->Name(), "Crab");
  SceneObject* a = Instantiate(*prefab);
  SceneObject* b = Instantiate(*prefab, {5, 0, 0}, Euler(0, 180, 0));
  ASSERT_TRUE(a && b);
  // Instantiate calls OnCreate without waiting for a frame: two copies give 2, and the template
  // adds none.
  EXPECT_EQ(FileCrab::created, 2);
  EXPECT_TRUE(a->ActiveInHierarchy());
  EXPECT_EQ(b->GetTransform().Position(), glm::vec3(5, 0, 0));
  // Two copies are needed here, since with only one, references shared between copies would go
  // unnoticed.
  for (SceneObject* copy : {a, b}) {
    auto* crab = copy->GetComponent<FileCrab>();
    SceneObject* claw = &copy->GetTransform().Find("Claw")->GetObject();
    EXPECT_EQ(crab->claw.Get(), claw);
    EXPECT_EQ(crab->pincer.Get(), claw->GetTransform().Find("Pincer")->GetObject().GetComponent<FilePincer>());
  }
  // The template stays inactive although its copies became active, so instantiating must switch on
  // the copy and leave the original alone.
  EXPECT_FALSE(prefab->Root().ActiveInHierarchy());
}

TEST_F(SceneFileTest, ASceneFileLoadsThroughTheRegistry) {
  // Registration ties the scene name Calm to a file path, so from here on the scene is loaded by
  // name like one built in code.
  RegisterSceneFile(engine.SceneList(), "Calm", "levels/calm.json");
  ASSERT_TRUE(engine.LoadScene("Calm"));
  engine.Frame(1.0 / 60);
  EXPECT_EQ(engine.ActiveSceneName(), "Calm");
  SceneObject* crab2 = engine.FindObject("Beach/Crab (2)");
  ASSERT_NE(crab2, nullptr);
  EXPECT_TRUE(crab2->ActiveInHierarchy());
  EXPECT_FALSE(engine.FindObject("Beach/Crab")->ActiveInHierarchy());
  // Crab (2) and Reef/Guard make the two. Beach/Crab is part of the scene as well, but is inactive
  // and adds nothing.
  EXPECT_EQ(FileCrab::created, 2) << "the inactive crab waits for its activation";
  EXPECT_EQ(engine.FindObject("Beach")->GetComponent<FileKinds>()->target.Get(), engine.FindObject("Beach/Crab (2)/Claw"));
}

// A plain TEST, because the fixture above would bring an Engine with it. The asset root therefore
// has to be saved and put back by hand.
TEST(SceneFileWithoutEngine, PlacementsNeedNoRunningEngine) {
  // The test says something only if no engine is current at the start, so it is skipped and not
  // failed when one is.
  if (Engine::CurrentOrNull()) GTEST_SKIP() << "an engine outlives its test";
  std::string oldRoot = Assets::Root();
  Assets::SetRoot(std::string(SK_TEST_FIXTURES_DIR) + "/core");
  Roots roots;
  std::string error;
  EXPECT_TRUE(LoadObjectFile("levels/calm.json", roots, error)) << error;
  EXPECT_EQ(roots.size(), 2u);
  // The loaded roots are still held at this point, so the objects outlive the engine that was
  // current while their prefabs were copied.
  EXPECT_EQ(Engine::CurrentOrNull(), nullptr) << "the engine made for the copies is gone";
  Assets::Clear();
  Assets::SetRoot(oldRoot);
}

// ---- broken files ----

struct BrokenCase {
  // Most cases pin the whole line. With exact set to false the message need only occur somewhere
  // in it, which suits the prefab cycle where just the chain of files matters; the leading file
  // name is checked either way.
  const char* name;
  const char* text;
  const char* message;  // the whole error line, file first
  bool exact = true;     // false: the line contains the message
};

TEST_F(SceneFileTest, BrokenFilesAreRefusedWithOneLineAndTheSceneStays) {
  // Texts containing an object name such as "Crab (2)" use the raw string form R"~( because the
  // bracket and quote in the name would end a plain R"( literal early. In the expected messages
  // objects are counted from one, so the second is "object #2", while list elements count from
  // zero, so the second point is points[1].
  const std::vector<BrokenCase> cases = {
      {"not a document", "[]", R"(levels/bad.json: expected a document {"objects": [...]}, got a list)"},
      {"no objects", R"({"name": "x"})", R"(levels/bad.json: the document has no "objects" list)"},
      {"unknown type",
       R"~({"objects": [{"name": "Beach", "children": [{"name": "Crab (2)", "components": [{"type": "FileCrabb"}]}]}]})~",
       "levels/bad.json: object 'Beach/Crab (2)': unknown component type 'FileCrabb'"},
      {"unknown field",
       R"~({"objects": [{"name": "Beach", "children": [{"name": "Crab (2)", "components": [{"type": "FileCrab", "fields": {"moveSpeedd": 1}}]}]}]})~",
       "levels/bad.json: object 'Beach/Crab (2)', component 'FileCrab', field 'moveSpeedd': unknown field (known: "
       "moveRange, moveSpeed, claw, pincer)"},
      {"wrong type",
       R"~({"objects": [{"name": "Beach", "children": [{"name": "Crab (2)", "components": [{"type": "FileCrab", "fields": {"moveSpeed": "fast"}}]}]}]})~",
       R"(levels/bad.json: object 'Beach/Crab (2)', component 'FileCrab', field 'moveSpeed': expected a number, got the text "fast")"},
      {"int out of range", R"({"objects": [{"name": "A", "components": [{"type": "FileKinds", "fields": {"small": 256}}]}]})",
       "levels/bad.json: object 'A', component 'FileKinds', field 'small': number 256 is out of range"},
      {"fraction for an int", R"({"objects": [{"name": "A", "components": [{"type": "FileKinds", "fields": {"count": 1.5}}]}]})",
       "levels/bad.json: object 'A', component 'FileKinds', field 'count': expected a whole number, got the number 1.5"},
      {"unknown enum name", R"({"objects": [{"name": "A", "components": [{"type": "FileKinds", "fields": {"mood": "Furious"}}]}]})",
       "levels/bad.json: object 'A', component 'FileKinds', field 'mood': unknown value 'Furious' (one of: Calm, Angry, Sleepy)"},
      {"nested field", R"({"objects": [{"name": "A", "components": [{"type": "FileKinds", "fields": {"points": [{}, {"weight": "heavy"}]}}]}]})",
       R"(levels/bad.json: object 'A', component 'FileKinds', field 'points[1].weight': expected a number, got the text "heavy")"},
      {"object value", R"({"objects": [{"name": "A", "rotation": [0, 90]}]})",
       "levels/bad.json: object 'A', field 'rotation': expected a list of 3 angles in degrees, got a list"},
      {"unknown object key", R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})",
       R"(levels/bad.json: object 'A': unknown key "positon" (known: name, active, position, rotation, scale, components, children))"},
      {"nameless object", R"({"objects": [{"name": "A"}, {"active": true}]})",
       R"(levels/bad.json: object #2 of the file: an object needs a "name")"},
      {"enabled on a plain component", R"({"objects": [{"name": "A", "components": [{"type": "FilePincer", "enabled": false}]}]})",
       R"(levels/bad.json: object 'A', component 'FilePincer': "enabled" is for behaviours, and this component has no enabled flag)"},
      {"bad reference path",
       R"({"objects": [{"name": "Beach", "components": [{"type": "FileCrab", "fields": {"claw": {"ref": "Beach/Nobody"}}}]}]})",
       "levels/bad.json: object 'Beach', component 'FileCrab', field 'claw': no object at path 'Beach/Nobody' in this file"},
      {"reference to an object without the type",
       R"({"objects": [{"name": "Beach", "components": [{"type": "FileCrab", "fields": {"pincer": {"ref": "Beach"}}}]}]})",
       "levels/bad.json: object 'Beach', component 'FileCrab', field 'pincer': object 'Beach' has no FilePincer component"},
      {"reference to a component of another type",
       R"({"objects": [{"name": "Beach", "components": [{"type": "FileCrab", "fields": {"pincer": {"ref": "Beach", "component": "FileCrab"}}}]}]})",
       "levels/bad.json: object 'Beach', component 'FileCrab', field 'pincer': component 'FileCrab' of 'Beach' is not a FilePincer"},
      {"reference to a missing component",
       R"({"objects": [{"name": "Beach", "components": [{"type": "FileCrab", "fields": {"pincer": {"ref": "Beach", "component": "FilePincer"}}}]}]})",
       "levels/bad.json: object 'Beach', component 'FileCrab', field 'pincer': object 'Beach' has no component 'FilePincer'"},
      {"missing prefab", R"({"objects": [{"name": "Beach", "children": [{"prefab": "Nope"}]}]})",
       "levels/bad.json: object 'Beach/Nope': no prefab 'Nope' (prefabs/Nope.json does not exist)"},
      {"prefab that places itself", R"({"objects": [{"prefab": "cycle/SelfLoop"}]})",
       "levels/bad.json: object 'SelfLoop': prefab 'cycle/SelfLoop' not loaded: prefabs/cycle/SelfLoop.json: object "
       "'SelfLoop/SelfLoop': prefab 'cycle/SelfLoop' not loaded: prefabs/cycle/SelfLoop.json: loading it needs itself "
       "(prefabs/cycle/SelfLoop.json -> prefabs/cycle/SelfLoop.json)"},
      {"prefabs that place each other", R"({"objects": [{"prefab": "cycle/PingA", "name": "Ping"}]})",
       "loading it needs itself (prefabs/cycle/PingA.json -> prefabs/cycle/PingB.json -> prefabs/cycle/PingA.json)",
       false},
      {"broken prefab", R"~({"objects": [{"prefab": "BadField", "name": "Bad (1)"}]})~",
       "levels/bad.json: object 'Bad (1)': prefab 'BadField' not loaded: prefabs/BadField.json: object 'BadField', "
       R"(component 'FilePincer', field 'strength': expected a whole number, got the text "hard")"},
      {"prefab with two roots", R"({"objects": [{"prefab": "TwoRoots"}]})",
       "levels/bad.json: object 'TwoRoots': prefab 'TwoRoots' not loaded: prefabs/TwoRoots.json: a prefab file holds "
       "exactly one object, this one has 2"},
      {"override of a missing path", R"({"objects": [{"prefab": "FileCrab", "fields": {"Leg:FilePincer": {}}}]})",
       R"(levels/bad.json: object 'Crab', override "Leg:FilePincer": no object 'Leg' below the prefab root 'Crab')"},
      {"override of a missing type", R"({"objects": [{"prefab": "FileCrab", "fields": {"FileKinds": {}}}]})",
       R"(levels/bad.json: object 'Crab', override "FileKinds": the prefab has no component 'FileKinds')"},
      {"override with a wrong value",
       R"~({"objects": [{"prefab": "FileCrab", "name": "Crab (2)", "fields": {"Claw/Pincer:FilePincer": {"strength": "hard"}}}]})~",
       R"(levels/bad.json: object 'Crab (2)/Claw/Pincer', component 'FilePincer', field 'strength': expected a whole number, got the text "hard")"},
      {"components on a placement", R"({"objects": [{"prefab": "FileCrab", "components": []}]})",
       R"(levels/bad.json: object 'FileCrab': unknown key "components" (known: prefab, name, active, position, rotation, )"
       "scale, fields, children)"},
  };

  // The scene that must survive is built in code, so it depends on no file. Its one object carries
  // no FileCrab, which keeps the created counter at 0 for the whole loop.
  engine.SceneList().Register("Good", [](Roots& roots, std::string&) {
    roots.push_back(SceneObject::CreateDetached("Kept"));
    return true;
  });
  engine.LoadScene("Good");
  engine.Frame(1.0 / 60);
  // Fatal, because "the scene stays" would mean nothing if Good had never become active.
  ASSERT_EQ(engine.ActiveSceneName(), "Good");

  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases place the same FileCrab prefab. Clearing makes each one load its prefabs anew,
    // so the result does not depend on the order of the table.
    Assets::Clear();
    Roots roots;
    // The result list starts with an entry in it, so the check for an empty list proves that a
    // failed load clears what the caller passed in, and does not just add nothing.
    roots.push_back(SceneObject::CreateDetached("stale"));
    std::string error;
    EXPECT_FALSE(LoadObjectText(c.text, "levels/bad.json", roots, error));
    EXPECT_TRUE(roots.empty()) << "nothing half-built is returned";
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    if (c.exact) EXPECT_EQ(error, c.message);
    else EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(error.rfind("levels/bad.json: ", 0), 0u) << error;

    // A copy of the text is captured by value, so the registered loader does not depend on the
    // loop variable.
    std::string text = c.text;
    // The same text now takes the route a game would use. The name is registered again on each
    // pass, and the log check below passes only if the loader run is the one for the current case.
    engine.SceneList().Register("Broken", [text](Roots& r, std::string& e) {
      return LoadObjectText(text, "levels/bad.json", r, e);
    });
    // A new capture for each case, so an error logged by an earlier one cannot satisfy the check.
    LogCapture log;
    engine.LoadScene("Broken");
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(log.Contains(error, LogLevel::Error));
    EXPECT_EQ(engine.ActiveSceneName(), "Good");
    // The count is exactly the one object of Good. Objects left over from the refused scene would
    // raise it, and a scene torn down before the new one was ready would lower it.
    EXPECT_EQ(engine.LiveObjectCount(), 1u);
    EXPECT_NE(engine.FindObject("Kept"), nullptr);
    EXPECT_EQ(FileCrab::created, 0);
  }
}

TEST_F(SceneFileTest, ASyntaxErrorNamesTheFileLineAndColumn) {
  RegisterSceneFile(engine.SceneList(), "Syntax", "levels/broken_syntax.json");
  LogCapture log;
  engine.LoadScene("Syntax");
  engine.Frame(1.0 / 60);
  // No scene was loaded before, so the engine keeps the name it starts with.
  EXPECT_EQ(engine.ActiveSceneName(), "Untitled");
  // Fatal, since the next line takes the last captured entry and needs one to be there. It also
  // makes sure that the failure is reported once and not again by each layer it passes through.
  ASSERT_EQ(log.Count(LogLevel::Error), 1u);
  const std::string& line = log.Lines().back().text;
  EXPECT_NE(line.find("levels/broken_syntax.json: line 4, column 25: syntax error"), std::string::npos) << line;

  Roots roots;
  std::string error;
  EXPECT_FALSE(LoadObjectFile("levels/missing.json", roots, error));
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the line and leaves the rest open.
  EXPECT_EQ(error.rfind("levels/missing.json: the file cannot be opened", 0), 0u) << error;
}

}  // namespace
}  // namespace sk::filetest
