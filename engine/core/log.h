// Log lines at three levels to standard error, an optional log file and any number of captures.
// Lines below the threshold are dropped before formatting costs anything but the level test.
#pragma once

#include <fmt/format.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Off = 3 };

// Parses "info", "warning", "error" or "off" (any case); false on anything else.
bool ParseLogLevel(std::string_view text, LogLevel& out);
const char* LogLevelName(LogLevel level);

class Log {
 public:
  static void Write(LogLevel level, std::string_view message);

  template <class... A>
  static void Info(fmt::format_string<A...> f, A&&... a) { Emit(LogLevel::Info, f, std::forward<A>(a)...); }
  template <class... A>
  static void Warning(fmt::format_string<A...> f, A&&... a) { Emit(LogLevel::Warning, f, std::forward<A>(a)...); }
  template <class... A>
  static void Error(fmt::format_string<A...> f, A&&... a) { Emit(LogLevel::Error, f, std::forward<A>(a)...); }

  static void SetLevel(LogLevel level);
  static LogLevel Level();
  // Standard error is on by default; tests and tools that print their own output turn it off.
  static void SetStderr(bool on);
  // Appends to the file, one whole line at a time; false when it cannot be opened (only a regular file is),
  // with the reason in `why`, or in an error line when no `why` is given. An empty path closes it.
  static bool SetFile(const std::string& path, std::string* why = nullptr);

 private:
  template <class... A>
  static void Emit(LogLevel level, fmt::format_string<A...> f, A&&... a) {
    if (level < Level()) return;
    Write(level, fmt::format(f, std::forward<A>(a)...));
  }
};

struct LogLine {
  LogLevel level;
  std::string text;
};

// Collects every line written while it lives, whatever the threshold; nests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return lines_; }
  // Lines of the given level or above that contain the text.
  bool Contains(std::string_view text, LogLevel atLeast = LogLevel::Info) const;
  size_t Count(LogLevel level) const;
  void Clear() { lines_.clear(); }

 private:
  friend class Log;
  std::vector<LogLine> lines_;
};

}  // namespace sk
