/*
 * Packs a level counter and that level's name into one JSON text, and uses it to place a saved
 * counter in the current list of levels. MatchSavedLevel only decides: it touches no store and
 * writes no log, but returns the counter, whether it moved and the line to print. FollowSavedLevel
 * feeds it from the data container and carries out the result; StoreLevelReached writes the text
 * after a win. The counter and the text are stored separately, so the name counts only when both
 * hold the same counter.
 */
#include "game/flow/saved_level.h"

#include "app_core/data/data_manager.h"
#include "engine/prefs/prefs_store.h"
#include "engine/serial/json.h"
#include "game/flow/game_controller.h"

#include <fmt/format.h>

#include <algorithm>

namespace sk {

namespace {

// Level numbers as the player sees them (counter + 1), widened so the last one does not wrap.
long long Shown(int counter) { return static_cast<long long>(counter) + 1; }

DataContainer* StoredData() {
  IDataManager* data = DataManager::Instance();
  return data ? data->GetDataContainer() : nullptr;
}

// Cuts after 60 bytes and turns line breaks into spaces, so a damaged stored text cannot spread
// the log entry over several lines.
std::string Quoted(std::string_view text) {
  constexpr size_t kShown = 60;
  std::string out(text.substr(0, kShown));
  std::replace_if(out.begin(), out.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return "'" + out + (text.size() > kShown ? "...'" : "'");
}

}  // namespace

std::string LevelReachedText(const LevelReached& reached) {
  const Json doc = {{"level", reached.level}, {"name", reached.name}};
  // A name that is not UTF-8 is kept with replacement characters rather than refused.
  return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<LevelReached> ParseLevelReached(std::string_view text, std::string& error) {
  // With exceptions switched off, a syntax error comes back as a discarded value, which the next
  // test turns into a refusal.
  const Json doc = Json::parse(text, nullptr, false);
  const std::string expected = "expected {\"level\": counter, \"name\": text}";
  if (doc.is_discarded() || !doc.is_object()) {
    error = expected + ", got " + Quoted(text);
    return std::nullopt;
  }
  const auto level = doc.find("level");
  // A number written with a fraction or exponent, such as 13.0, is a float to the parser and is
  // refused here.
  if (level == doc.end() || !level->is_number_integer()) {
    error = expected + ": 'level' is missing or not a whole number";
    return std::nullopt;
  }
  // Read wide first: a huge number must not wrap into the range.
  const bool inRange = level->is_number_unsigned()
                           ? level->get<unsigned long long>() <= static_cast<unsigned long long>(GameController::kLastLevel)
                           : level->get<long long>() >= 0 && level->get<long long>() <= GameController::kLastLevel;
  if (!inRange) {
    error = fmt::format("'level' must be from 0 to {}, got {}", GameController::kLastLevel, level->dump());
    return std::nullopt;
  }
  const auto name = doc.find("name");
  if (name == doc.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
    error = expected + ": 'name' is missing, empty or not a text";
    return std::nullopt;
  }
  return LevelReached{level->get<int>(), name->get<std::string>()};
}

SavedLevelMatch MatchSavedLevel(int saved, const std::optional<std::string>& reachedText,
                                const std::vector<std::string>& names) {
  // Starts as "keep the saved counter, nothing to log"; each early return below leaves the counter
  // as it was.
  SavedLevelMatch m{saved};
  if (names.empty() || saved < 0 || saved > GameController::kLastLevel) return m;
  const int n = static_cast<int>(names.size());
  // The list repeats, so with 14 names a saved counter of 16 stands for index 2 and is shown as
  // level 17.
  const int place = saved % n;
  const std::string kept = fmt::format("level {} is kept ({} today)", Shown(saved), Quoted(names[place]));
  if (!reachedText) {
    m.line = fmt::format("level {} is stored without the name of its level (a save from an older version); {}",
                         Shown(saved), kept);
    return m;
  }
  std::string error;
  const std::optional<LevelReached> reached = ParseLevelReached(*reachedText, error);
  if (!reached) {
    m.lineLevel = LogLevel::Warning;
    m.line = fmt::format("'LevelReached' cannot be read ({}); {}", error, kept);
    return m;
  }
  // Example: the text says 13 but the counter is 15. The name then belongs to an earlier level,
  // and following it would take progress back.
  if (reached->level != saved) {
    m.line = fmt::format("the level name {} was stored for level {}, not for the stored level {} (the counter "
                         "was written without it); {}",
                         Quoted(reached->name), Shown(reached->level), Shown(saved), kept);
    return m;
  }
  // Tested before the search, so a counter in a later round stays there (16 is not pulled down to
  // 2) and a repeated name does not move it to the first match.
  if (names[place] == reached->name) return m;
  const auto found = std::find(names.begin(), names.end(), reached->name);
  if (found == names.end()) {
    m.line = fmt::format("{} (level {} when stored) is not among today's {} levels; {}", Quoted(reached->name),
                         Shown(saved), n, kept);
    return m;
  }
  // A move lands in the first round: a saved 16 whose name is now at index 5 becomes 5, shown as
  // level 6.
  m.level = static_cast<int>(found - names.begin());
  m.moved = true;
  m.line = fmt::format("{} (level {} when stored) is level {} of today's levels; play goes on there",
                       Quoted(reached->name), Shown(saved), Shown(m.level));
  return m;
}

void FollowSavedLevel(const std::vector<std::string>& names) {
  DataContainer* data = StoredData();
  if (!data || names.empty() || !data->HasLevel()) return;
  const SavedLevelMatch m = MatchSavedLevel(data->GetLevel(), data->GetLevelReached(), names);
  if (m.moved) {
    // Both in the same frame, so they reach the save in the same write-back.
    data->SetLevel(m.level);
    data->SetLevelReached(LevelReachedText({m.level, names[static_cast<size_t>(m.level) % names.size()]}));
  }
  if (!m.line.empty()) Log::Write(m.lineLevel, "saved progress in " + PrefsStore::Instance().Backend().Describe() + ": " + m.line);
}

// The level must equal the counter just stored, or the next match sets the name aside.
void StoreLevelReached(int level, const std::string& name) {
  DataContainer* data = StoredData();
  if (!data || name.empty()) return;
  data->SetLevelReached(LevelReachedText({level, name}));
}

}  // namespace sk
