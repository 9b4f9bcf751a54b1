#include "engine/platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sk {

FolderLock::Result FolderLock::Acquire(const std::string& file, std::string& why) {
  Release();
  // Non-blocking open: something that is not a file in its place (a FIFO) must not hold the run up.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = std::strerror(errno);
    return Result::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "is not a regular file";
    ::close(fd);
    return Result::Failed;
  }
  // flock, not fcntl locks: those belong to the process, so a second holder in the same process (a test
  // running two games) would be let in, and closing any descriptor of the file would drop them.
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) return Result::Busy;
    why = std::strerror(e);
    return Result::Failed;
  }
  fd_ = fd;
  return Result::Held;
}

void FolderLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing the only descriptor of the open file lets go of the lock
  fd_ = -1;
}

}  // namespace sk
