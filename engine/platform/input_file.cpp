/*
 * Loads a whole file into a string, turning away whatever is not a regular file or exceeds the
 * caller's limit. The checks run on the open descriptor rather than the path, so the file examined
 * is the one read. The outcome travels as a status with a reason, which DescribeInputFileProblem
 * turns into the end of a message line.
 */
#include "engine/platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sk {
namespace {

const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

// Closes the descriptor on each of the reader's many return paths.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

InputFileRead ReadInputFile(const std::string& path, std::string& out, size_t maxBytes) {
  out.clear();
  InputFileRead r;
  // Non-blocking: opening a FIFO for reading would otherwise wait for a writer that may never come. The
  // flag is harmless for a regular file, whose reads never block.
  Fd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (f.fd < 0) {
    // errno is used twice here, with nothing in between that could change it.
    r.status = errno == EISDIR ? InputFileStatus::Folder : InputFileStatus::CannotOpen;
    r.reason = std::strerror(errno);
    return r;
  }
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) {
    r.status = InputFileStatus::CannotRead;
    r.reason = std::strerror(errno);
    return r;
  }
  // A folder can usually be opened read-only, so this check catches what the open let through.
  if (S_ISDIR(st.st_mode)) {
    r.status = InputFileStatus::Folder;
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.status = InputFileStatus::NotRegular;
    r.reason = KindOf(st.st_mode);
    return r;
  }
  // The sign is tested first, since a negative size cast to unsigned would turn huge. A file of
  // exactly maxBytes passes.
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) {
    r.status = InputFileStatus::TooLarge;
    return r;
  }
  // The size is a hint only: the file may grow while it is read, so the limit is kept while reading too.
  out.reserve(static_cast<size_t>(st.st_size));
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(f.fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      r.status = InputFileStatus::CannotRead;
      r.reason = std::strerror(errno);
      out.clear();
      return r;
    }
    // Tested before appending, so `out` never grows past the limit.
    if (out.size() + static_cast<size_t>(n) > maxBytes) {
      r.status = InputFileStatus::TooLarge;
      out.clear();
      out.shrink_to_fit();
      return r;
    }
    out.append(buffer, static_cast<size_t>(n));
  }
  return r;
}

// Uses a larger unit only when it divides evenly: 1536 stays "1536 bytes", while 2048 becomes "2
// KiB".
std::string ByteSizeText(size_t bytes) {
  if (bytes >= (size_t{1} << 20) && bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// `maxBytes` must be the limit given to ReadInputFile, because the result does not carry it.
std::string DescribeInputFileProblem(const InputFileRead& read, size_t maxBytes) {
  switch (read.status) {
    case InputFileStatus::Ok: return "read";
    case InputFileStatus::Folder: return "is a folder, not a file";
    case InputFileStatus::NotRegular: return "is not a regular file (" + read.reason + "); only regular files are read";
    case InputFileStatus::TooLarge: return "is larger than " + ByteSizeText(maxBytes) + ", more than this game reads";
    case InputFileStatus::CannotOpen: return "cannot be opened: " + read.reason;
    case InputFileStatus::CannotRead: return "cannot be read: " + read.reason;
  }
  return "cannot be read";
}

}  // namespace sk
