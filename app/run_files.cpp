#include "app/run_files.h"

#include <filesystem>
#include <system_error>

namespace sk {
namespace {

namespace fs = std::filesystem;

// The path as the file system resolves it; the part that does not exist yet is kept lexically.
fs::path Resolved(const fs::path& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  if (ec) return p.lexically_normal();
  // A link to a file that does not exist yet is followed by hand: writing through it would create that file.
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(abs, ec)); ++hops) {
    const fs::path target = fs::read_symlink(abs, ec);
    if (ec) break;
    abs = target.is_absolute() ? target : abs.parent_path() / target;
  }
  fs::path r = fs::weakly_canonical(abs, ec);
  return ec ? abs.lexically_normal() : r;
}

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec) && !ec) return true;
  return Resolved(a) == Resolved(b);
}

// True when `inner` lies in `folder` or below it.
bool Inside(const fs::path& inner, const fs::path& folder) {
  const fs::path rel = Resolved(inner).lexically_relative(Resolved(folder));
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

}  // namespace

std::vector<std::string> DataFolderFileNames() {
  const std::string save = kSaveFileName;
  return {save, save + "-wal", save + "-shm", save + "-journal", kLogFileName, kAnalyticsFileName, kLockFileName};
}

std::string OwnFileAt(const std::string& output, const RunFiles& files) {
  const fs::path out(output);
  for (const std::string& name : DataFolderFileNames()) {
    const fs::path own = fs::path(files.dataDir) / name;
    if (SameFile(out, own)) {
      const char* what = name == kLogFileName         ? "the log"
                         : name == kAnalyticsFileName ? "the analytics log"
                         : name == kLockFileName      ? "the lock file"
                                                      : "the save";
      return std::string(what) + " '" + own.string() + "'";
    }
  }
  if (!files.script.empty() && SameFile(out, files.script)) return "the input script '" + files.script + "'";
  if (!files.replay.empty() && SameFile(out, files.replay)) return "the input recording '" + files.replay + "'";
  if (!files.trace.empty() && SameFile(out, files.trace)) return "the trace '" + files.trace + "'";
  if (!files.levels.empty()) {
    if (SameFile(out, files.levels)) return "the level file '" + files.levels + "'";
    std::error_code ec;
    if (fs::is_directory(files.levels, ec) && out.extension() == ".json" &&
        SameFile(Resolved(out).parent_path(), files.levels))
      return "a level file of the folder '" + files.levels + "'";
  }
  if (!files.assetsRoot.empty() && Inside(out, files.assetsRoot))
    return "a file of the assets folder '" + files.assetsRoot + "'";
  return {};
}

}  // namespace sk
