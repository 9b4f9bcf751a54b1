// Reading a whole input file the run was given or ships with: only a regular file is read, and only up to a
// size limit. A FIFO, a device or a socket in its place is refused at once rather than waited on, and a file
// too large is refused before it is read, so no path can hang the run or exhaust its memory.
#pragma once

#include <cstddef>
#include <string>

namespace sk {

// Far above any level, scene, script or settings file; a file this large is a mistake or an attack.
inline constexpr size_t kMaxInputFileBytes = size_t{64} << 20;

enum class InputFileStatus { Ok, Folder, NotRegular, TooLarge, CannotOpen, CannotRead };

struct InputFileRead {
  InputFileStatus status = InputFileStatus::Ok;
  std::string reason;  // the system's own words for CannotOpen and CannotRead
  bool ok() const { return status == InputFileStatus::Ok; }
};

// Reads the file at `path` into `out` (left empty on failure).
InputFileRead ReadInputFile(const std::string& path, std::string& out, size_t maxBytes = kMaxInputFileBytes);

// What went wrong, as the end of a line that starts with the file's name: "is a folder, not a file",
// "is not a regular file (a FIFO)", "is larger than 64 MiB", "cannot be opened: No such file or directory".
std::string DescribeInputFileProblem(const InputFileRead& read, size_t maxBytes = kMaxInputFileBytes);

// A size for messages: "64 MiB", "512 KiB", "300 bytes".
std::string ByteSizeText(size_t bytes);

}  // namespace sk
