// A cap on the size of files this process writes (RLIMIT_FSIZE) while the object lives: a write that crosses
// it is cut short and the next fails, as on a disk that has just filled up, but on any file system and for
// any user. The signal the system sends for such a write is ignored meanwhile, so only the write fails.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace sk::test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit capped = saved_;
    capped.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &capped);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

}  // namespace sk::test
