// A file that lines are appended to, as the logs of the data folder are. Only a regular file is opened: a FIFO
// or a device in its place is refused at once rather than waited on. A line is written whole or not at all:
// one that the system takes only in part (a full disk) is cut off again, so the file never ends mid-line
// because of this run. A file that already ends mid-line (an earlier run killed or out of space) gets a line
// break before the first new line, so every line after it is whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sk {

class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile() { Close(); }
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Opens (creating it if needed) for appending; false with the reason ("is not a regular file (a FIFO)",
  // "Permission denied") in `why`. An open file is closed first.
  bool Open(const std::string& path, std::string& why);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

  // Appends the bytes (a line with its break) in one piece; false with the system's reason in `why`, and the
  // file as it was, when they cannot all be written.
  bool Append(std::string_view line, std::string& why);

 private:
  int fd_ = -1;
  bool startsMidLine_ = false;
};

}  // namespace sk
