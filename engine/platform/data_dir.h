// The data folder, where saves and logs live: set once from the command line, else the per-user default
// ($XDG_DATA_HOME/<app>, else ~/.local/share/<app>, the folder's name given by the application). Reading it
// never creates it; Ensure() does.
#pragma once

#include <string>
#include <string_view>

namespace sk {

class DataDir {
 public:
  // The name of the application's folder in the per-user default ("app" until the application names it).
  // An empty name, or one that is not a plain folder name, keeps the one before.
  static void SetAppName(std::string name);
  static const std::string& AppName();
  // An empty path returns to the default.
  static void Set(std::string path);
  static std::string Get();
  // The default folder from the environment, whatever Set chose.
  static std::string Default();
  // Creates the folder and its parents; false, with an error line naming the path, when that fails or the
  // path is taken by something that is not a folder.
  static bool Ensure();
  // The same without a log line, for a caller that reports itself, and checked for use: false, with the
  // reason ("cannot create the data folder '...': ...", "cannot use the data folder '...': ..."), when the
  // folder cannot be made or may not be read and written.
  static bool Prepare(std::string& error);
  // A path inside the folder.
  static std::string File(std::string_view name);
};

}  // namespace sk
