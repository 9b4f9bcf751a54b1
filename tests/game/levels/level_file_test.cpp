// Level files: what a designer may write is built into one level template; every kind of mistake is
// refused with one line naming the file, the object and the field, and nothing is built.
#include "game/levels/level_file.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/serial/assets.h"
#include "engine/serial/data_json.h"
#include "engine/serial/reflect.h"
#include "tests/engine/prefs/temp_folder.h"
#include "tests/game/levels/shipped_assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sk {
namespace {

namespace fs = std::filesystem;

// Runs level text, single files and folders through the loaders and checks either the object tree
// that comes back or the one-line error. Level() joins JSON snippets into a whole level, and
// Field() reads a loaded component's settings back through reflection, so the tests compare JSON
// with JSON. The tests on a single text use LoadLevelText, whose second argument is the name the
// error must begin with. The folder tests write files first and show two policies: LoadLevels
// gives up on everything when one file is bad, while LoadBuiltInLevels logs that file and keeps
// the good one.
class LevelFileTest : public ::testing::Test {
 protected:
  // A level with one crab and a finish, the crab's placement text replaced by `crab` and the finish's by
  // `finish` (empty: left out).
  static std::string Level(const std::string& crab, const std::string& finish = R"({"prefab": "Finish", "position": [0, 0, 60]})") {
    // The crab text goes in straight after the bracket and may hold several objects with commas
    // between them, which moves the finish to a later index. It must not be empty while a finish
    // follows, or the list would begin with a comma. This prefix is 35 characters long, and the
    // column numbers expected further down are counted from it.
    std::string text = R"({"name": "Test Beach", "objects": [)" + crab;
    if (!finish.empty()) text += ", " + finish;
    return text + "]}";
  }
  // Reads one setting as JSON: the component lists its fields into a FieldLister, and the slot
  // with the wanted name saves its own value. The name stands without its component, so _moveRange
  // and not Crab._moveRange.
  static Json Field(const Component& c, const std::string& name) {
    FieldLister fields;
    // The cast is needed because the component is reached through a const root while Reflect is
    // called on a non-const one; the slots are only saved from here, not assigned.
    const_cast<Component&>(c).Reflect(fields);
    for (const FieldSlot& f : fields.fields) {
      if (name != f.name) continue;
      SaveContext ctx;
      return ToJsonValue(f.kind->save(f.value, ctx));
    }
    // An unknown name comes back as JSON null, which equals neither a number nor a list, so a
    // renamed field fails the comparison.
    return nullptr;
  }
  // Declared before the engine, so it is constructed first and destroyed after it.
  test::ShippedAssets assets_;
  Engine engine;
};

// Children keep the order of the file, with the finish that Level() adds as the fourth. A
// placement without a name takes the last part of its prefab path, so scenery/Palm becomes Palm,
// while the crab's own name wins over its prefab's.
TEST_F(LevelFileTest, PlacementsBecomeChildrenOfOneRootNamedAfterTheLevel) {
  LevelLoadResult r = LoadLevelText(
      Level(R"({"prefab": "Crab", "name": "Pincher", "position": [1.5, 0, 20], "rotation": [0, 90, 0],
                "fields": {"Crab": {"_moveRange": 2.5, "_moveSpeed": 1.5, "_impactPoints": ["Head", "Top"]}}},
               {"prefab": "Shade", "position": [0, 0, 30], "scale": [2, 1, 3]},
               {"prefab": "scenery/Palm", "position": [-10, 0, 5]})"),
      "test.json");
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.levels.size(), 1u);
  const SceneObject& root = r.levels[0]->Root();
  EXPECT_EQ(root.Name(), "Test Beach");
  std::vector<std::string> names;
  const Transform& t = root.GetTransform();
  for (size_t i = 0; i < t.ChildCount(); ++i) names.push_back(t.GetChild(i)->GetObject().Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Pincher", "Shade", "Palm", "Finish"}));
  const SceneObject& crab = t.GetChild(0)->GetObject();
  EXPECT_EQ(crab.GetTransform().LocalPosition(), glm::vec3(1.5f, 0.f, 20.f));
  // Found by its type's name, so no crab header is needed. The pointer is good only while the
  // loaded level is held by r.
  const Component* crabBehaviour = nullptr;
  for (auto& c : crab.Components())
    if (c->Type().name == std::string("Crab")) crabBehaviour = c.get();
  ASSERT_NE(crabBehaviour, nullptr);
  // 2.5 has an exact binary form, so it would equal the JSON number even after being stored as a
  // float. A value such as 0.1 could come back slightly different.
  EXPECT_EQ(Field(*crabBehaviour, "_moveRange"), Json(2.5));
  EXPECT_EQ(Field(*crabBehaviour, "_impactPoints"), Json::parse(R"(["Head", "Top"])"));
  EXPECT_EQ(t.GetChild(1)->LocalScale(), glm::vec3(2.f, 1.f, 3.f));
}

// One level that must be refused. The title labels a failure of its row, and the strings in
// mentions may occur in the error in whatever order.
struct BadLevel {
  const char* title;
  std::string text;
  std::vector<std::string> mentions;  // the object, the field and the reason, in the one line
};

// Some rows sit at the edge of number types and file names. As a float 1e-50 is exactly 0, and
// 1e-40 is above 0 but below the smallest normal float; both must count as not ahead of the start
// line. A scenery name of 300 letters exceeds the 255 that many file systems allow, so looking it
// up must end in a plain refusal and not in an exception.
TEST_F(LevelFileTest, BadFilesAreRefusedWithOneLineNamingFileObjectAndField) {
  const std::string crab = R"({"prefab": "Crab", "position": [1, 0, 20]})";
  // Takes the whole fields object, keyed by component name, and adds the placement's closing
  // brace. Leaving the key to the row lets it name a component the crab does not have.
  auto crabWith = [](const std::string& fields) {
    return R"({"prefab": "Crab", "position": [1, 0, 20], "fields": )" + fields + "}";
  };
  // Indexes count from 0 in file order: with the crab at 0, an early finish at 1 and the default
  // one at 2, the second finish is objects[2]. Columns count from 1. The doubled key starts at
  // character 20 of its object, so 35 + 20 = 55. A crab of 42 characters, a comma and space, a
  // finish of 44 and the closing two bring the text to 125, which puts the zero byte at 126. The
  // number 1e999 starts at 35 + 39 = 74.
  const std::vector<BadLevel> cases = {
      {"no finish", Level(crab, ""), {"level", "field 'objects'", "no finish line"}},
      {"finish at the start line", Level(crab, R"({"prefab": "Finish", "position": [0, 0, 0]})"),
       {"object 'Finish' (objects[1])", "field 'position'", "start line"}},
      {"finish behind the start line", Level(crab, R"({"prefab": "Finish", "position": [0, 0, -5]})"),
       {"object 'Finish' (objects[1])", "field 'position'", "start line"}},
      {"two finish lines", Level(crab + R"(, {"prefab": "Finish", "name": "Early", "position": [0, 0, 30]})"),
       {"object 'Finish' (objects[2])", "field 'prefab'", "second finish line"}},
      {"unknown prefab", Level(R"({"prefab": "Crabb", "position": [1, 0, 20]})"),
       {"object 'Crabb' (objects[0])", "field 'prefab'", "unknown prefab \"Crabb\""}},
      {"a prefab a level may not place", Level(R"({"prefab": "Litter", "position": [1, 0, 20]})"),
       {"object 'Litter' (objects[0])", "field 'prefab'", "unknown prefab"}},
      {"unknown scenery", Level(R"({"prefab": "scenery/Castle", "position": [1, 0, 20]})"),
       {"objects[0]", "field 'prefab'", "unknown prefab"}},
      {"unknown component", Level(crabWith(R"({"Sunscreen": {"_tanReduceAmount": -0.2}})")),
       {"object 'Crab' (objects[0])", "field 'Sunscreen'", "unknown component"}},
      {"unknown field", Level(crabWith(R"({"Crab": {"_speed": 2}})")),
       {"object 'Crab' (objects[0])", "field 'Crab._speed'", "unknown field"}},
      {"wrong kind", Level(crabWith(R"({"Crab": {"_moveSpeed": "fast"}})")),
       {"object 'Crab' (objects[0])", "field 'Crab._moveSpeed'", "expected a number"}},
      {"out of range", Level(crabWith(R"({"Crab": {"_moveSpeed": 50}})")),
       {"object 'Crab' (objects[0])", "field 'Crab._moveSpeed'", "must be from 0.1 to 10, got 50"}},
      {"not a point name", Level(crabWith(R"({"Crab": {"_impactPoints": ["Head", "Hat"]}})")),
       {"field 'Crab._impactPoints'", "\"Hat\" is not one of Head, Face, Top, Bottom, Foots"}},
      {"a whole number wanted",
       Level(crab, R"({"prefab": "Finish", "position": [0, 0, 60], "fields": {"FinishTrigger": {"_equippedItemsForWin": 2.5}}})"),
       {"object 'Finish' (objects[1])", "field 'FinishTrigger._equippedItemsForWin'", "whole number"}},
      {"off the beach", Level(R"({"prefab": "Crab", "name": "Stray", "position": [30, 0, 20]})"),
       {"object 'Stray' (objects[0])", "field 'position'", "x must be from -11 to 11, got 30"}},
      {"no position", Level(R"({"prefab": "Crab"})"), {"objects[0]", "field 'position'", "needs a position"}},
      {"a position of two numbers", Level(R"({"prefab": "Crab", "position": [1, 20]})"),
       {"field 'position'", "expected [x, y, z], got a list of 2 values"}},
      {"a rotation of one number in a list", Level(R"({"prefab": "Crab", "position": [1, 0, 20], "rotation": [90]})"),
       {"field 'rotation'", "expected [x, y, z], got a list of 1 value"}},
      {"a position that is text", Level(R"({"prefab": "Crab", "position": "here"})"),
       {"field 'position'", "expected [x, y, z], got the text \"here\""}},
      {"unknown key", Level(R"({"prefab": "Crab", "position": [1, 0, 20], "colour": "red"})"),
       {"object 'Crab' (objects[0])", "field 'colour'", "unknown key"}},
      {"a plain object", Level(R"({"name": "Box", "position": [1, 0, 20]})"),
       {"object 'Box' (objects[0])", "field 'prefab'", "placement of a named prefab"}},
      {"scale out of range", Level(R"({"prefab": "Shade", "position": [1, 0, 20], "scale": [1, 1, 0]})"),
       {"object 'Shade' (objects[0])", "field 'scale'", "must be from 0.1 to 20"}},
      {"syntax", R"({"name": "Broken", "objects": [ {"prefab": "Crab",, } ]})", {"line 1, column"}},
      {"a scenery name longer than a file name may be",
       Level(R"({"prefab": "scenery/)" + std::string(300, 'p') + R"(", "position": [1, 0, 20]})"),
       {"objects[0]", "field 'prefab'", "unknown prefab"}},
      {"finish ahead only in double precision", Level(crab, R"({"prefab": "Finish", "position": [0, 0, 1e-50]})"),
       {"object 'Finish' (objects[1])", "field 'position'", "start line"}},
      {"finish ahead by a float denormal", Level(crab, R"({"prefab": "Finish", "position": [0, 0, 1e-40]})"),
       {"object 'Finish' (objects[1])", "field 'position'", "start line"}},
      {"a key given twice", Level(R"({"prefab": "Crab", "prefab": "Finish", "position": [1, 0, 20]})"),
       {"line 1, column 55", "the key \"prefab\" appears twice"}},
      {"text after a zero byte", Level(crab) + std::string(1, '\0') + "{\"more\": 1}",
       {"line 1, column 126", "zero byte"}},
      {"a number too large", Level(R"({"prefab": "Crab", "position": [1, 0, 1e999]})"),
       {"line 1, column 74", "1e999", "too large"}},
  };
  for (const BadLevel& c : cases) {
    SCOPED_TRACE(c.title);
    LevelLoadResult r = LoadLevelText(c.text, "levels/bad.json");
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.levels.empty());
    // A line break anywhere fails the row, even one at the very end.
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    // With 0 as its start, rfind can match only at the beginning, so this tests that the error
    // starts with the file name.
    EXPECT_EQ(r.error.rfind("levels/bad.json", 0), 0u) << r.error;
    for (const std::string& m : c.mentions) EXPECT_NE(r.error.find(m), std::string::npos) << m << " not in: " << r.error;
    // The JSON library marks its exception texts with this word, so finding it means a library
    // message was passed on as it came.
    EXPECT_EQ(r.error.find("json.exception"), std::string::npos) << "our own words: " << r.error;
  }
}

TEST_F(LevelFileTest, TheWorkedExampleOfTheDesignersGuideLoads) {
  const std::string guide = test::ReadFile(test::ShippedAssets::File("../docs/levels.md"));
  // Searching from the heading keeps an earlier json block of the guide from being taken. Renaming
  // the heading fails the next assert.
  const size_t heading = guide.find("## A worked example");
  ASSERT_NE(heading, std::string::npos);
  const size_t start = guide.find("```json\n", heading);
  ASSERT_NE(start, std::string::npos);
  const size_t end = guide.find("```", start + 8);
  // The opening fence and its line break are 8 characters. With start at 100 and end at 300, the
  // level is the 192 characters from 108 on.
  LevelLoadResult r = LoadLevelText(guide.substr(start + 8, end - start - 8), "docs/levels.md");
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.levels[0]->Root().Name(), "Midday Promenade");
}

TEST_F(LevelFileTest, AFolderLoadsInNameOrderAndOneBadFileFailsIt) {
  test::TempFolder dir;
  const std::string good = Level(R"({"prefab": "Crab", "position": [1, 0, 20]})");
  auto named = [&](const std::string& name) {
    return R"({"name": ")" + name + R"(", "objects": [{"prefab": "Finish", "position": [0, 0, 40]}]})";
  };
  // Written in reverse, so that the order of writing cannot pass for the order of names.
  test::WriteFile(dir.File("b.json"), named("Second"));
  test::WriteFile(dir.File("a.json"), named("First"));
  // This would be refused if it were read as a level, so the count of two shows that other
  // extensions are passed over.
  test::WriteFile(dir.File("notes.txt"), "not a level");
  LevelLoadResult r = LoadLevels(dir.Path().string());
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.levels.size(), 2u);
  EXPECT_EQ(r.levels[0]->Root().Name(), "First");
  EXPECT_EQ(r.levels[1]->Root().Name(), "Second");

  // The missing finish is enough to refuse c.json, and the two good files beside it are then not
  // returned either.
  test::WriteFile(dir.File("c.json"), Level(R"({"prefab": "Crab", "position": [1, 0, 20]})", ""));
  r = LoadLevels(dir.Path().string());
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.levels.empty());
  EXPECT_NE(r.error.find("c.json"), std::string::npos) << r.error;

  // A path that does not exist is an error naming it, and a folder without level files is an error
  // too, not an empty success.
  r = LoadLevels(dir.File("missing.json"));
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error.find("missing.json"), std::string::npos) << r.error;
  test::TempFolder empty;
  EXPECT_FALSE(LoadLevels(empty.Path().string()).ok());
}

TEST_F(LevelFileTest, ABadBuiltInLevelIsLoggedAndSkipped) {
  // A copy of the assets whose level folder holds one good and one bad file.
  test::TempFolder root;
  // The root is replaced as a whole, so the prefabs and what they use must be found under the copy
  // too. The levels folder is not copied because it gets its own two files.
  for (const char* folder : {"prefabs", "anim", "materials", "textures"})
    fs::copy(fs::path(SK_SOURCE_ASSETS_DIR) / folder, root.Path() / folder, fs::copy_options::recursive);
  fs::create_directory(root.Path() / "levels");
  test::WriteFile((root.Path() / "levels/01_good.json").string(),
                  R"({"name": "Good", "objects": [{"prefab": "Finish", "position": [0, 0, 40]}]})");
  test::WriteFile((root.Path() / "levels/02_bad.json").string(),
                  R"({"name": "Bad", "objects": [{"prefab": "Finish", "position": [0, 0, 0]}]})");
  Assets::SetRoot(root.Path().string());
  LogCapture log;
  LevelLoadResult r = LoadBuiltInLevels();
  // A skipped file does not make the result a failure: the refusal shows only in the log and in
  // the shorter list.
  EXPECT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.levels.size(), 1u);
  EXPECT_EQ(r.levels[0]->Root().Name(), "Good");
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains("levels/02_bad.json", LogLevel::Error));
  EXPECT_TRUE(log.Contains("skipped", LogLevel::Error));
}

}  // namespace
}  // namespace sk
