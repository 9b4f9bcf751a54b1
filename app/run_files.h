// The files a run owns: the ones it keeps in the data folder, and the check that a file the run is to write
// (the trace, the input recording) is none of them and none of the files it reads, so an output path can
// never overwrite a save, a log, a script, a recording played, a level or a shipped asset.
#pragma once

#include <string>
#include <vector>

namespace sk {

// The files of the data folder, by name.
inline constexpr const char* kSaveFileName = "prefs.sqlite3";
inline constexpr const char* kLogFileName = "sunkiss.log";
inline constexpr const char* kAnalyticsFileName = "analytics.jsonl";
inline constexpr const char* kLockFileName = "sunkiss.lock";
std::vector<std::string> DataFolderFileNames();

struct RunFiles {
  std::string dataDir;
  std::string script;  // empty: none
  std::string levels;  // a file or a folder of *.json; empty: the built-in levels
  std::string assetsRoot;
  std::string replay;  // the input recording played (--replay); empty: none
  std::string trace;   // the trace written (--trace), for the other outputs; empty: none
};

// Empty when the run may write `output`; else what it is ("the save 'DIR/prefs.sqlite3'", "the input script
// 'moves.txt'", "a file of the assets folder 'assets'"). Paths are compared as the files they name (links and
// "a/../b" resolved), also for files that do not exist yet.
std::string OwnFileAt(const std::string& output, const RunFiles& files);

}  // namespace sk
