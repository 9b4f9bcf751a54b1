// The level reached survives a changed list of levels: the shipped game scene boots over a save file (the
// SQLite store, as a run opens it) with a small list of level files, and starts on the level the save names
// when it is in the list, at the saved counter otherwise; the label, the bar and the layout all show it, the
// decision is one line, and the save is rewritten only when the counter moved.
#include "game/flow/saved_level.h"
#include "tests/engine/prefs/temp_folder.h"
#include "tests/game/game_scene_fixture.h"

#include "engine/ui/ui_text.h"

#include <fmt/format.h>

#include <limits>
#include <optional>

namespace sk {
namespace {

constexpr int kLast = GameController::kLastLevel;

struct Case {
  const char* what;
  std::vector<std::string> levels;  // today's list, by name, in play order
  std::optional<int> savedLevel;
  std::optional<std::string> savedReached;  // the text stored beside it
  int level;                                // the 0-based counter played
  const char* line;                         // in the log line, or "" for no line
  LogLevel lineLevel;
  std::optional<std::string> reachedAfter;  // the stored text after the run
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

std::string Reached(int level, const std::string& name) { return LevelReachedText({level, name}); }

const Case kCases[] = {
    {"a fresh save", {"A", "B", "C"}, std::nullopt, std::nullopt, 0, "", LogLevel::Info, std::nullopt},
    {"the same list", {"A", "B", "C", "D"}, 2, Reached(2, "C"), 2, "", LogLevel::Info, Reached(2, "C")},
    {"a reordered list", {"A", "D", "B", "C"}, 1, Reached(1, "B"), 2, "'B' (level 2 when stored) is level 3",
     LogLevel::Info, Reached(2, "B")},
    {"a longer list", {"N", "A", "B", "C"}, 2, Reached(2, "C"), 3, "is level 4", LogLevel::Info, Reached(3, "C")},
    {"the level removed", {"A", "C", "D"}, 1, Reached(1, "B"), 1,
     "'B' (level 2 when stored) is not among today's 3 levels; level 2 is kept ('C' today)", LogLevel::Info,
     Reached(1, "B")},
    {"an old save with the position only", {"A", "B", "C"}, 2, std::nullopt, 2,
     "level 3 is stored without the name of its level", LogLevel::Info, std::nullopt},
    {"an unreadable name", {"A", "B", "C"}, 1, std::string("{\"level\": 1, \"name\""), 1,
     "'LevelReached' cannot be read", LogLevel::Warning, std::string("{\"level\": 1, \"name\"")},
    {"a counter out of range beside the name", {"A", "B", "C"}, 1, std::string("{\"level\": 99999999999, \"name\": \"C\"}"),
     1, "'level' must be from 0 to", LogLevel::Warning, std::string("{\"level\": 99999999999, \"name\": \"C\"}")},
    {"an empty name", {"A", "B", "C"}, 1, std::string("{\"level\": 1, \"name\": \"\"}"), 1,
     "'name' is missing, empty or not a text", LogLevel::Warning, std::string("{\"level\": 1, \"name\": \"\"}")},
    {"a name stored for another counter", {"B", "A", "C"}, 2, Reached(1, "B"), 2,
     "was stored for level 2, not for the stored level 3", LogLevel::Info, Reached(1, "B")},
    {"a position beyond the list, its level there", {"A", "B", "C"}, 7, Reached(7, "B"), 7, "", LogLevel::Info,
     Reached(7, "B")},
    {"a position beyond the list, its level moved", {"B", "A", "C"}, 7, Reached(7, "B"), 0,
     "'B' (level 8 when stored) is level 1", LogLevel::Info, Reached(0, "B")},
    {"a position beyond the list, its level gone", {"A", "B", "C"}, 7, Reached(7, "Z"), 7,
     "level 8 is kept ('B' today)", LogLevel::Info, Reached(7, "Z")},
    {"a name twice in the list", {"A", "B", "A"}, 2, Reached(2, "A"), 2, "", LogLevel::Info, Reached(2, "A")},
    {"the last counter, its level moved", {"A", "B", "C"}, kLast, Reached(kLast, "C"), 2,
     "'C' (level 2147483647 when stored) is level 3", LogLevel::Info, Reached(2, "C")},
};

class SavedLevelTest : public test::GameSceneTest, public ::testing::WithParamInterface<Case> {
 protected:
  std::string SaveFile() const { return folder_.File("prefs.sqlite3"); }

  // One level file per name, named after its place in the list as the built-in levels are.
  void WriteLevels(const std::vector<std::string>& names) {
    std::filesystem::create_directories(folder_.Path() / "levels");
    for (size_t i = 0; i < names.size(); ++i)
      test::WriteFile(folder_.File(fmt::format("levels/{:02}_{}.json", i + 1, names[i])),
                      "{\"name\": \"" + names[i] + "\", \"objects\": [{\"prefab\": \"Finish\", \"position\": [0, 0, 40]}]}");
    LevelLoadResult levels = LoadLevels(folder_.File("levels"));
    ASSERT_TRUE(levels.ok()) << levels.error;
    LevelSource::SetLevelOverride(levels.levels);
  }

  std::string TextAt(const std::string& path) {
    SceneObject* o = engine.ActiveScene().Find(path);
    UiText* text = o ? o->GetComponent<UiText>() : nullptr;
    return text ? text->GetText() : "(no text at " + path + ")";
  }

  test::TempFolder folder_;
};

TEST_P(SavedLevelTest, TheRunStartsOnTheLevelReached) {
  const Case& c = GetParam();
  {
    auto save = PrefsStore::OpenFile(SaveFile());
    if (c.savedLevel) save->SetInt("Level", *c.savedLevel);
    if (c.savedReached) save->SetString("LevelReached", *c.savedReached);
  }
  WriteLevels(c.levels);
  auto save = PrefsStore::OpenFile(SaveFile());
  PrefsStore::SetInstance(save.get());
  LogCapture log;
  BootToGame();
  Frames(2);  // the scene's behaviours start

  const int played = GameController::Instance()->GetLevel();
  EXPECT_EQ(played, c.level);
  const std::string shown = std::to_string(static_cast<long long>(c.level) + 1);
  EXPECT_EQ(TextAt("Canvas/WaitingPage/Level"), "LEVEL " + shown) << "the start page's level";
  const std::string& layout = c.levels[static_cast<size_t>(c.level) % c.levels.size()];
  EXPECT_NE(engine.ActiveScene().Find(layout), nullptr) << "the layout of '" << layout << "'";
  Tap();  // the play page, and its bar, start with the attempt
  Frames(2);
  EXPECT_EQ(State(), GameState::Gameplay);
  EXPECT_EQ(TextAt("Canvas/PlayPage/Progress/Label"), shown) << "the progress bar's level";

  std::vector<std::string> saveLines;
  for (const LogLine& l : log.Lines()) {
    EXPECT_NE(l.level, LogLevel::Error) << l.text;
    if (l.text.find("saved progress") != std::string::npos) saveLines.push_back(l.text);
  }
  if (*c.line == '\0') {
    EXPECT_EQ(saveLines, std::vector<std::string>{});
  } else {
    ASSERT_EQ(saveLines.size(), 1u) << "one line about the save";
    EXPECT_NE(saveLines[0].find(c.line), std::string::npos) << saveLines[0];
    EXPECT_NE(saveLines[0].find(SaveFile()), std::string::npos) << "names the save: " << saveLines[0];
    EXPECT_TRUE(log.Contains(c.line, c.lineLevel)) << "at its level";
    if (c.lineLevel == LogLevel::Info) {
      EXPECT_FALSE(log.Contains(c.line, LogLevel::Warning));
    }
  }

  PrefsStore::SetInstance(&store);
  save.reset();  // writes back what is pending
  auto after = PrefsStore::OpenFile(SaveFile());
  EXPECT_EQ(after->HasKey("Level"), c.savedLevel.has_value()) << "reading a fresh save writes nothing";
  if (c.savedLevel) {
    EXPECT_EQ(after->GetInt("Level", -1), c.level);
  }
  EXPECT_EQ(after->HasKey("LevelReached"), c.reachedAfter.has_value());
  if (c.reachedAfter) {
    EXPECT_EQ(after->GetString("LevelReached"), *c.reachedAfter);
  }
}

INSTANTIATE_TEST_SUITE_P(Saves, SavedLevelTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// The value itself: what the store keeps reads back as written, and a text no version wrote is refused
// with its reason rather than read as some level.
TEST(LevelReachedText, ReadsBackWhatItWroteAndRefusesTheRest) {
  for (const LevelReached& r : {LevelReached{0, "Calm Morning"}, LevelReached{kLast, "\"quoted\" / {braces}"},
                                LevelReached{13, "Golden Hour"}}) {
    std::string error;
    EXPECT_EQ(ParseLevelReached(LevelReachedText(r), error), r) << error;
  }
  struct Bad {
    const char* text;
    const char* reason;
  };
  const Bad bad[] = {
      {"", "expected {"},
      {"Golden Hour", "got 'Golden Hour'"},
      {"[13, \"Golden Hour\"]", "expected {"},
      {"{\"name\": \"Golden Hour\"}", "'level' is missing"},
      {"{\"level\": 1.5, \"name\": \"Golden Hour\"}", "not a whole number"},
      {"{\"level\": -1, \"name\": \"Golden Hour\"}", "got -1"},
      {"{\"level\": 2147483647, \"name\": \"Golden Hour\"}", "got 2147483647"},
      {"{\"level\": 18446744073709551615, \"name\": \"Golden Hour\"}", "must be from 0"},
      {"{\"level\": 3, \"name\": 7}", "'name' is missing, empty or not a text"},
      {"{\"level\": 3}", "'name' is missing"},
  };
  for (const Bad& b : bad) {
    std::string error;
    EXPECT_FALSE(ParseLevelReached(b.text, error)) << b.text;
    EXPECT_NE(error.find(b.reason), std::string::npos) << b.text << ": " << error;
  }
  std::string error;
  EXPECT_TRUE(ParseLevelReached("{\"level\": 3, \"name\": \"A\", \"later\": true}", error)) << "keys it does not know";
}

}  // namespace
}  // namespace sk
