/*
 * Compares each file's current stamp with the last one acted on, and loads the file when they
 * differ. Files present at construction count as already read, so only later changes are reported.
 */
#include "game/levels/level_watch.h"

#include <filesystem>
#include <system_error>

namespace sk {

FileStamp StampOnDisk(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  FileStamp s;
  const auto modified = fs::last_write_time(path, ec);
  if (ec) return s;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return s;
  // Set only after both queries succeed, so a file that vanishes between them counts as missing.
  s.exists = true;
  s.modified = std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
  s.size = size;
  return s;
}

LevelWatcher::LevelWatcher(std::vector<std::string> files, FileStampReader stamp, double interval)
    : files_(std::move(files)), stamp_(stamp ? std::move(stamp) : FileStampReader(StampOnDisk)), interval_(interval) {
  seen_.reserve(files_.size());
  for (const std::string& f : files_) seen_.push_back(stamp_(f));
}

std::vector<LevelFileChange> LevelWatcher::Poll(double now) {
  std::vector<LevelFileChange> changes;
  // The huge negative start value lets the first call look at once. With an interval of 0.25, a
  // look at 10 makes the next one possible from 10.25.
  if (now < lastLook_ + interval_) return changes;
  lastLook_ = now;
  for (size_t i = 0; i < files_.size(); ++i) {
    const FileStamp stamp = stamp_(files_[i]);
    if (stamp == seen_[i]) continue;
    // Gone for now: read it when it is back, so a save by rename is one change, not an error.
    if (!stamp.exists) continue;
    // Stored whether or not the load succeeds, so a bad file is reported once per edit, not at
    // every look.
    seen_[i] = stamp;
    changes.push_back({i, files_[i], LoadLevelFile(files_[i])});
  }
  return changes;
}

}  // namespace sk
