/*
 * Finds the interface font on disk, treating file system errors as a miss. FindUiFont tries the
 * plain path in the folders first and walks the trees below them only when that fails, so a direct
 * hit in a later folder wins over a nested one in an earlier folder.
 */
#include "engine/render/ui_font_file.h"

#include <cstdlib>
#include <system_error>

namespace sk {
namespace fs = std::filesystem;

std::vector<fs::path> UiFontSearchFolders() {
  std::vector<fs::path> out = {
      "/usr/share/fonts/truetype/dejavu",  // Debian and Ubuntu
      "/usr/share/fonts/dejavu",           // Fedora
      "/usr/share/fonts/TTF",              // Arch
      "/usr/share/fonts/dejavu-sans-fonts",
      "/usr/local/share/fonts",
      "/usr/share/fonts",
  };
  // An empty HOME would turn these into paths relative to the working directory.
  if (const char* home = std::getenv("HOME"); home && *home) {
    out.push_back(fs::path(home) / ".local/share/fonts");
    out.push_back(fs::path(home) / ".fonts");
  }
  return out;
}

namespace {

// A missing or unreadable path counts as no file.
bool IsFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// A walk that never throws: unreadable folders and broken links are passed over.
std::optional<fs::path> FindBelow(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return std::nullopt;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
  // An error while advancing ends the walk of this folder, and FindUiFont goes on to the next.
  for (; !ec && it != end; it.increment(ec))
    if (it->path().filename() == kUiFontFileName && IsFile(it->path())) return it->path();
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> FindUiFont(const std::vector<fs::path>& folders, std::string& error) {
  for (const fs::path& f : folders)
    if (IsFile(f / kUiFontFileName)) return f / kUiFontFileName;
  for (const fs::path& f : folders)
    if (auto found = FindBelow(f)) return found;
  std::string where;
  for (const fs::path& f : folders) where += (where.empty() ? "" : ", ") + f.string();
  error = std::string("interface font ") + kUiFontFileName + " not found (looked in " + where +
          "); install the Debian package fonts-dejavu-core (tools/install-deps does)";
  return std::nullopt;
}

}  // namespace sk
