// One run of the game, as the executable does it, callable in-process (tests run whole games this way):
// reads the command line, prepares the data folder (prefs.sqlite3, analytics.jsonl, sunkiss.log), boots
// InitScene, which loads Game, and plays frames (in a window on real time, or on the headless clock) with a
// person's, scripted and/or the built-in player's input until the run has done what it was asked or its
// window was closed. Result lines go to `out`, errors to `err`.
//
// Exit statuses: 0 the run ended as asked (also --help, --version); 1 the game could not start (its scenes
// are missing or did not load); 2 a bad command line, an unreadable file, a bad level file or a data folder in
// use by another run (one line); 3 the run played as asked but its progress could not be saved.
#pragma once

#include "app/window_run.h"

#include <ostream>
#include <string>
#include <vector>

namespace sk {

// The game's folder under the user's data home ($XDG_DATA_HOME/sunkiss, ~/.local/share/sunkiss).
extern const char* const kDataFolderName;

// `openWindow` makes the window of a run without --headless; without one, such a run plays headless.
int RunGame(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const WindowOpener& openWindow = {});

}  // namespace sk
