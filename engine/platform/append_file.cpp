#include "engine/platform/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace sk {
namespace {

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

}  // namespace

bool AppendFile::Open(const std::string& path, std::string& why) {
  Close();
  // Non-blocking so that a FIFO without a reader fails (ENXIO) instead of waiting; for a regular file the
  // flag changes nothing. Read access is for the last byte only.
  const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int e = errno;
    struct stat st {};
    if ((e == ENXIO || e == EISDIR) && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      why = std::string("is not a regular file (") + KindOf(st.st_mode) + ")";
    else
      why = std::strerror(e);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = std::string("is not a regular file (") + KindOf(st.st_mode) + ")";
    ::close(fd);
    return false;
  }
  char last = '\n';
  startsMidLine_ = st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n';
  fd_ = fd;
  return true;
}

void AppendFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  startsMidLine_ = false;
}

bool AppendFile::Append(std::string_view line, std::string& why) {
  if (fd_ < 0) {
    why = "the file is not open";
    return false;
  }
  std::string joined;
  if (startsMidLine_) {
    joined.reserve(line.size() + 1);
    joined += '\n';
    joined += line;
    line = joined;
  }
  struct stat st {};
  const off_t before = ::fstat(fd_, &st) == 0 ? st.st_size : -1;
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    why = n < 0 ? std::strerror(errno) : "nothing was written";
    // A part of a line would glue itself to the next record: it is taken back.
    if (done > 0 && before >= 0 && ::ftruncate(fd_, before) != 0) startsMidLine_ = true;
    return false;
  }
  startsMidLine_ = false;
  return true;
}

}  // namespace sk
