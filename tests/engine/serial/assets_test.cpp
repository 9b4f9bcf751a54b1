// Assets load once and are shared by path whatever the spelling; a failure is reported and not remembered;
// asset fields save as paths and copy by sharing; Resources reads settings-like structs and asset kinds.
#include "engine/serial/assets.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/serial/prefab.h"
#include "engine/serial/resources.h"
#include "engine/serial/scene_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace sk {
namespace assettest {

// A kind of asset the engine does not know, to show that Assets stays generic.
struct TextNote {
  std::string text;
  // Counts successful reads, so a test can tell a shared asset from one read again. It is one
  // counter for the whole binary, hence the reset in SetUp.
  static inline int loads = 0;
};

}  // namespace assettest

// A specialisation has to stand in namespace sk and come before the first use of Asset<TextNote>,
// which is why assettest is closed here and opened again below.
template <>
struct AssetTraits<assettest::TextNote> {
  // Added to a path written without it: "notes/hello" and "notes/hello.txt" name the same asset.
  static constexpr const char* kExtension = ".txt";
  static std::shared_ptr<assettest::TextNote> Load(const std::string& fullPath, std::string& error) {
    std::ifstream in(fullPath);
    if (!in) {
      // DisplayName shortens the full path to the one below the root, so messages read
      // "notes/later.txt: ..." on every machine.
      error = Assets::DisplayName(fullPath) + ": the file cannot be opened";
      return nullptr;
    }
    std::stringstream s;
    s << in.rdbuf();
    // Stands after the check above, so a file that cannot be opened does not count as a load.
    ++assettest::TextNote::loads;
    return std::make_shared<assettest::TextNote>(assettest::TextNote{s.str()});
  }
};

namespace assettest {
namespace {

// Holds one asset of the test's own kind and one of the engine's. The names given in Reflect are
// the keys in the JSON text and the field names in error messages, so renaming one breaks both
// expectations.
class AssetHolder : public Behaviour {
  SK_COMPONENT(AssetHolder)
 public:
  Asset<TextNote> note;
  Asset<Prefab> spawn;
  void Reflect(FieldVisitor& v) override {
    v.Field("note", note);
    v.Field("spawn", spawn);
  }
};
SK_REGISTER_COMPONENT(AssetHolder)

struct Limits {
  // Differs from the 12 expected of FileSettings, so the test can tell a value read into the
  // nested struct from its default.
  int maxCrabs = 4;
  int maxGulls = 2;
  void Reflect(FieldVisitor& v) {
    v.Field("maxCrabs", maxCrabs);
    v.Field("maxGulls", maxGulls);
  }
};

// A plain struct with a Reflect method and no AssetTraits. Its fields cover numbers, text, a
// colour, a list and a nested struct. Most defaults differ from the values expected of the file
// (musicVolume 1 against 0.5, startLevel 0 against 3), so a field that was not read shows up.
struct SettingsLike {
  float musicVolume = 1;
  float sfxVolume = 0.8f;
  int startLevel = 0;
  std::string server = "local";
  Color tint = Color::White;
  std::vector<int> levels;
  Limits limits;
  void Reflect(FieldVisitor& v) {
    v.Field("musicVolume", musicVolume);
    v.Field("sfxVolume", sfxVolume);
    v.Field("startLevel", startLevel);
    v.Field("server", server);
    v.Field("tint", tint);
    v.Field("levels", levels);
    v.Field("limits", limits);
  }
};

// The root and the cache in Assets are shared by the whole process. The fixture points them at the
// core fixtures for one test and puts the old root back afterwards, so tests do not depend on the
// order they run in.
class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to be read before SetRoot replaces it.
    oldRoot_ = Assets::Root();
    root_ = std::string(SK_TEST_FIXTURES_DIR) + "/core";
    Assets::SetRoot(root_);
    // An asset left in the cache by an earlier test would be handed out without a read, and the
    // load counts below would be one short.
    Assets::Clear();
    TextNote::loads = 0;
  }
  void TearDown() override {
    Assets::Clear();
    Assets::SetRoot(oldRoot_);
  }
  std::string root_;
  Engine engine;

 private:
  std::string oldRoot_;
};

TEST_F(AssetsTest, OneLoadIsSharedByEverySpellingOfThePath) {
  auto first = Assets::Load<TextNote>("notes/hello.txt");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text, "hello");
  // Each spelling must lead to the same cache key: the extension is added, "." and ".." are folded
  // away, and the root is taken off an absolute path. Comparing the pointers shows it is the same
  // object and not an equal one.
  for (const std::string& path : std::vector<std::string>{"notes/hello", "notes/../notes/hello.txt", "./notes/hello.txt", root_ + "/notes/hello.txt"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Assets::Load<TextNote>(path), first);
  }
  // Five requests, one read.
  EXPECT_EQ(TextNote::loads, 1);

  auto box = Assets::Load<Prefab>("prefabs/AssetBox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Assets::Load<Prefab>("prefabs/AssetBox.json"), box);
  EXPECT_EQ(box->Path(), "prefabs/AssetBox.json");
  // One note and one prefab: the other spellings added no entries of their own.
  EXPECT_EQ(Assets::CachedCount(), 2u);

  // Clearing drops only the cache's share. Since first still holds the old note, the new one
  // cannot land at the same address, which keeps the comparison below sound.
  Assets::Clear();
  auto again = Assets::Load<TextNote>("notes/hello.txt");
  EXPECT_NE(again, first) << "a cleared cache loads anew";
  EXPECT_EQ(first->text, "hello") << "holders keep what they have";
  EXPECT_EQ(TextNote::loads, 2);
}

TEST_F(AssetsTest, AFailureIsReportedAndNotRemembered) {
  std::string error;
  // With an error string given, the message goes there; the call without one, below, sends the
  // same text to the log as an error.
  EXPECT_EQ(Assets::Load<TextNote>("notes/later.txt", &error), nullptr);
  EXPECT_EQ(error, "notes/later.txt: the file cannot be opened");
  {
    LogCapture log;
    EXPECT_EQ(Assets::Load<TextNote>("notes/later"), nullptr);
    EXPECT_TRUE(log.Contains("notes/later.txt: the file cannot be opened", LogLevel::Error));
  }
  EXPECT_EQ(Assets::Load<TextNote>("", &error), nullptr);
  EXPECT_EQ(error, "an asset path is empty");

  // The file appears (outside the fixtures, in a folder of our own): the next load finds it.
  auto dir = std::filesystem::temp_directory_path() / ("sk_assets_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "notes");
  Assets::SetRoot(dir.string());
  // Fails once under the new root before the file is written. If that failure were kept in the
  // cache, the load after the write would return null as well.
  EXPECT_EQ(Assets::Load<TextNote>("notes/later", &error), nullptr);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // next load.
  std::ofstream(dir / "notes" / "later.txt") << "now";
  auto note = Assets::Load<TextNote>("notes/later", &error);
  ASSERT_NE(note, nullptr) << error;
  EXPECT_EQ(note->text, "now");
  std::filesystem::remove_all(dir);
}

TEST_F(AssetsTest, AssetFieldsLoadByPathSaveAsPathAndCopyBySharing) {
  std::vector<std::unique_ptr<SceneObject>> roots;
  std::string error;
  // The second argument only names the document; its text is the first one.
  ASSERT_TRUE(LoadObjectText(R"({"objects": [{"name": "Holder", "components": [{"type": "AssetHolder",
      "fields": {"note": "notes/hello.txt", "spawn": "prefabs/AssetBox.json"}}]}]})",
                             "levels/holder.json", roots, error))
      << error;
  auto* h = roots[0]->GetComponent<AssetHolder>();
  ASSERT_TRUE(h->note && h->spawn);
  // The field holds the cache's own object, not a second one read for the component.
  EXPECT_EQ(h->note.Shared(), Assets::Load<TextNote>("notes/hello.txt"));
  EXPECT_EQ(h->spawn->Name(), "Box");

  // Takes plain pointers: roots still owns the object and gives it away only below.
  Json saved = SaveObjects({roots[0].get()});
  EXPECT_EQ(saved["objects"][0]["components"][0]["fields"],
            (Json{{"note", "notes/hello.txt"}, {"spawn", "prefabs/AssetBox.json"}}));

  // Moving the unique_ptr hands over ownership but leaves the object where it is, so h can still
  // be read after this line.
  SceneObject* live = engine.Adopt(std::move(roots[0]));
  SceneObject* copy = Instantiate(*live);
  auto* hc = copy->GetComponent<AssetHolder>();
  EXPECT_EQ(hc->note.Get(), h->note.Get()) << "a copy shares the asset";
  EXPECT_EQ(hc->note.Path(), "notes/hello.txt");

  SceneObject* box = Instantiate(*hc->spawn);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->ActiveInHierarchy());
  EXPECT_EQ(box->GetTransform().Find("Lid")->LocalPosition(), glm::vec3(0, 1, 0));
  // The field, the direct load and the copied component all share a single read.
  EXPECT_EQ(TextNote::loads, 1);
}

TEST_F(AssetsTest, AssetFieldErrorsNameTheField) {
  struct Case {
    const char* fields;
    // Compared as a whole: file, object, component, field and then the cause, in that order.
    const char* message;
  };
  const std::vector<Case> cases = {
      {R"({"note": "notes/missing.txt"})",
       "levels/h.json: object 'H', component 'AssetHolder', field 'note': notes/missing.txt: the file cannot be opened"},
      {R"({"note": 5})",
       "levels/h.json: object 'H', component 'AssetHolder', field 'note': expected the path of an asset (a text), got "
       "the number 5"},
      {R"({"spawn": "prefabs/TwoRoots"})",
       "levels/h.json: object 'H', component 'AssetHolder', field 'spawn': prefabs/TwoRoots.json: a prefab file holds "
       "exactly one object, this one has 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    std::vector<std::unique_ptr<SceneObject>> roots;
    std::string error;
    // A case supplies only the "fields" object; the object and component around it are the same
    // for all.
    std::string text = std::string(R"({"objects": [{"name": "H", "components": [{"type": "AssetHolder", "fields": )") +
                       c.fields + "}]}]}";
    EXPECT_FALSE(LoadObjectText(text, "levels/h.json", roots, error));
    EXPECT_EQ(error, c.message);
  }
  std::vector<std::unique_ptr<SceneObject>> roots;
  std::string error;
  ASSERT_TRUE(LoadObjectText(R"({"objects": [{"name": "H", "components": [{"type": "AssetHolder",
      "fields": {"note": null, "spawn": ""}}]}]})", "levels/h.json", roots, error)) << error;
  // The load succeeded with both spellings of "nothing", so neither is looked up as a path,
  // although Assets::Load itself refuses an empty one.
  EXPECT_FALSE(roots[0]->GetComponent<AssetHolder>()->note) << "null and \"\" are no asset";
}

// A path written in a file names an asset below the assets folder: one that leaves it ("../", or absolute)
// is refused with the file and the field, even where a file stands at the other end.
TEST_F(AssetsTest, PathsInFilesStayInsideTheAssetsFolder) {
  // Begins with root_ and climbs out afterwards, so looking at the start of the text is not enough
  // to place it.
  const std::string outside = root_ + "/../e2e/bad/script.txt";  // a file that exists, outside the root
  // With the file really there, the refusals below can only come from the path rule and not from a
  // missing file.
  ASSERT_TRUE(std::filesystem::is_regular_file(outside));
  const std::string field = "levels/h.json: object 'H', component 'AssetHolder', field ";
  // In "notes/../../e2e/bad/script" the first ".." cancels "notes" and the second leaves the root,
  // while "notes/../notes/hello.txt" never gets above it. An absolute path is refused even when it
  // points inside the root. Messages quote the path as written, without an added extension.
  const struct {
    std::string fields;
    std::string message;  // empty: loads
  } cases[] = {
      {R"({"note": "../e2e/bad/script.txt"})",
       field + "'note': the path '../e2e/bad/script.txt' leaves the assets folder (paths in files are relative to it)"},
      {R"({"note": "notes/../../e2e/bad/script"})",
       field + "'note': the path 'notes/../../e2e/bad/script' leaves the assets folder (paths in files are relative to it)"},
      {R"({"note": ")" + outside + R"("})",
       field + "'note': the path '" + outside + "' is absolute (paths in files are relative to the assets folder)"},
      {R"({"note": ")" + root_ + R"(/notes/hello.txt"})",
       field + "'note': the path '" + root_ + "/notes/hello.txt' is absolute (paths in files are relative to the assets folder)"},
      {R"({"spawn": "../core/prefabs/AssetBox"})",
       field + "'spawn': the path '../core/prefabs/AssetBox' leaves the assets folder (paths in files are relative to it)"},
      {R"({"note": "notes/../notes/hello.txt"})", ""},
      {R"({"note": "./notes/hello"})", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    std::vector<std::unique_ptr<SceneObject>> roots;
    std::string error;
    const std::string text =
        R"({"objects": [{"name": "H", "components": [{"type": "AssetHolder", "fields": )" + c.fields + "}]}]}";
    // An empty message stands for success, so this line checks both outcomes and the next one also
    // checks that a success leaves no error text.
    EXPECT_EQ(LoadObjectText(text, "levels/h.json", roots, error), c.message.empty());
    EXPECT_EQ(error, c.message);
  }
  // A placement's prefab name is a path below prefabs/ and may not climb out of the root either.
  std::vector<std::unique_ptr<SceneObject>> roots;
  std::string error;
  // The loader puts "prefabs/" before the name and ".json" after it. The first ".." only undoes
  // "prefabs", the second leaves the root, and that is refused although "core" leads back into the
  // same folder.
  EXPECT_FALSE(LoadObjectText(R"({"objects": [{"prefab": "../../core/prefabs/AssetBox"}]})", "levels/p.json", roots, error));
  // rfind with position 0 matches only at the very start, so this is a test for a prefix.
  EXPECT_EQ(error.rfind("levels/p.json: object ", 0), 0u) << error;
  EXPECT_NE(error.find("the path 'prefabs/../../core/prefabs/AssetBox.json' leaves the assets folder"), std::string::npos)
      << error;
  // Code may still name any file it likes.
  EXPECT_NE(Assets::Load<TextNote>(outside), nullptr);
}

TEST_F(AssetsTest, ResourcesLoadSettingsStructsAndAssetKinds) {
  // The name is taken below Resources/ and gets ".json", as the failure messages further down
  // show; a kind with AssetTraits gets its own extension instead, as the banner does.
  auto s = Resources::Load<SettingsLike>("FileSettings");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->musicVolume, 0.5f);
  EXPECT_EQ(s->sfxVolume, 0.8f) << "a missing field keeps its default";
  EXPECT_EQ(s->startLevel, 3);
  EXPECT_EQ(s->server, "https://scores.example.invalid");
  // Compared in whole bytes to avoid rounding: 0x33 is 51, which is 0.2 as a float.
  EXPECT_EQ(ToColor32(s->tint), (Color32{0x33, 0x66, 0x99, 0xFF}));
  EXPECT_EQ(s->levels, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(s->limits.maxCrabs, 12);
  EXPECT_EQ(s->limits.maxGulls, 2);
  EXPECT_EQ(Resources::Load<SettingsLike>("FileSettings"), s) << "loaded once and shared";

  auto banner = Resources::Load<TextNote>("banner");
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->text, "Sunny day");
  // Resources and Assets share one cache, so the full path gives the same object.
  EXPECT_EQ(Assets::Load<TextNote>("Resources/banner.txt"), banner);

  struct Case {
    const char* path;
    const char* message;
  };
  const std::vector<Case> failures = {
      {"BadSettings", "Resources/BadSettings.json: field 'limits.maxCrabz': unknown field (known: maxCrabs, maxGulls)"},
      {"NoSuchSettings", "Resources/NoSuchSettings.json: the file cannot be opened"},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_EQ(Resources::Load<SettingsLike>(c.path, &error), nullptr);
    // Only the beginning is compared, so a message may carry more text after it.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    // Created after the first failing call, so the count covers the second one alone: without an
    // error string a failure gives exactly one error line, even when the same path has just
    // failed.
    LogCapture log;
    EXPECT_EQ(Resources::Load<SettingsLike>(c.path), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  }
}

}  // namespace
}  // namespace assettest
}  // namespace sk
