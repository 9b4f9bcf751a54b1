// Live reload of level files for level designers (--watch): the watcher looks at the stamps of the files a
// run's levels came from, at most once per interval, and reads each file that changed with the level rules.
// A good file gives its new level template; a bad one gives the one-line reason, and its old level stays.
// The stamp and the clock come from the caller, so the logic is tested without real files changing in time.
#pragma once

#include "game/levels/level_file.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sk {

// What tells a file's versions apart: whether it exists, its modification time and its size.
struct FileStamp {
  bool exists = false;
  std::int64_t modified = 0;  // nanoseconds of the file system's clock
  std::uintmax_t size = 0;
  bool operator==(const FileStamp&) const = default;
};
using FileStampReader = std::function<FileStamp(const std::string& path)>;
FileStamp StampOnDisk(const std::string& path);

struct LevelFileChange {
  size_t index = 0;  // the level's place in the run's list (file-name order)
  std::string file;
  LevelLoadResult loaded;  // one level, or the reason the file is refused
};

class LevelWatcher {
 public:
  static constexpr double kDefaultInterval = 0.25;

  // `files`: the run's level files in the order of its levels.
  explicit LevelWatcher(std::vector<std::string> files, FileStampReader stamp = StampOnDisk,
                        double interval = kDefaultInterval);

  // The files whose stamp changed since they were last read, each read now; empty before `interval`
  // seconds of `now` have passed since the last look. A file that went away (an editor saving by renaming)
  // is looked at again until it is back.
  std::vector<LevelFileChange> Poll(double now);
  const std::vector<std::string>& Files() const { return files_; }

 private:
  std::vector<std::string> files_;
  std::vector<FileStamp> seen_;
  FileStampReader stamp_;
  double interval_;
  double lastLook_ = -1e300;
};

}  // namespace sk
