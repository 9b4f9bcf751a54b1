// One process at a time in a folder: an exclusive lock on a lock file inside it, held while the lock object
// lives. The system lets go of it when the process ends in any way (killed too), so a stale lock never keeps
// a later run out; the file itself stays behind and means nothing on its own.
#pragma once

#include <string>

namespace sk {

class FolderLock {
 public:
  enum class Result { Held, Busy, Failed };

  FolderLock() = default;
  ~FolderLock() { Release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock on `file` (created if needed) without waiting. Busy: another holder has it (in this
  // process or another). Failed: the file cannot be opened or locked, with the reason in `why`.
  Result Acquire(const std::string& file, std::string& why);
  bool IsHeld() const { return fd_ >= 0; }
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace sk
