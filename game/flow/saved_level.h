// The level reached, as the save keeps it: the counter (`Level`, which older saves hold alone and every
// reader of the counter uses) and, beside it, the name of the level that counter stood for when it was
// written (`LevelReached`), so a save still lands on the level the player reached after the level list was
// reordered, grown or shortened. The name identifies a level rather than its file: level files are named
// after their place in the play order (01_calm_morning.json), so putting levels in another order renames
// them, while a level's name stays. A level's name is its template's root name: the file's "name", else the
// file name without .json.
//
// A name is trusted only next to the counter it was written with, so a counter written without it (by an
// older version, or by code that knows no level list) is never pulled back to an older level. Loading
// writes to the save only when it moves the counter; whatever it cannot use (an older save, a damaged
// value, a level no longer in the list) stays in the save, untouched, until the next win writes both.
#pragma once

#include "engine/core/log.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

// What `LevelReached` holds: the 0-based counter it was written with and that level's name.
struct LevelReached {
  int level = 0;
  std::string name;
  bool operator==(const LevelReached&) const = default;
};

// The stored text: {"level":13,"name":"Golden Hour"}.
std::string LevelReachedText(const LevelReached& reached);
// Nothing, with the reason in `error`, for a text that is not such an object with a counter in range and a
// name that is not empty. Keys it does not know are passed over.
std::optional<LevelReached> ParseLevelReached(std::string_view text, std::string& error);

// Where a saved counter lands in today's levels, given by name in play order (at least one).
struct SavedLevelMatch {
  int level = 0;       // the counter to play from now on
  bool moved = false;  // not the saved one: the new counter and its name are to be stored
  LogLevel lineLevel = LogLevel::Info;
  std::string line;  // what was decided, when there is anything to say
};
// `saved` is the stored counter, `reachedText` the stored `LevelReached` (nothing when absent). A counter
// outside 0..GameController::kLastLevel is left to the game controller, which reads it at the nearer end.
// A counter whose level is the named one stays as it is, also past the end of the list (the levels going
// round again); a named level found elsewhere is played at its place in today's list, so the number shown
// is that place. Names that occur twice: the one the counter already stands for, else the first.
SavedLevelMatch MatchSavedLevel(int saved, const std::optional<std::string>& reachedText,
                                const std::vector<std::string>& names);

// Matches the stored counter against `names`, stores the counter where it moved, and logs the decision in
// one line naming the save. Nothing without a data manager, without levels, or before any counter was stored.
void FollowSavedLevel(const std::vector<std::string>& names);
// Stores the name beside the counter that was just written for that level (an empty name stores nothing).
void StoreLevelReached(int level, const std::string& name);

}  // namespace sk
