#include "engine/core/log.h"

#include <algorithm>
#include <cctype>

namespace sk {
namespace {

struct LogState {
  LogLevel level = LogLevel::Info;
  bool toStderr = true;
  FILE* file = nullptr;
  std::vector<LogCapture*> captures;
};

LogState& State() {
  static LogState s;
  return s;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Off: return "off";
  }
  return "?";
}

bool ParseLogLevel(std::string_view text, LogLevel& out) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (LogLevel l : {LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Off}) {
    if (lower == LogLevelName(l)) {
      out = l;
      return true;
    }
  }
  return false;
}

void Log::Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  for (LogCapture* c : s.captures) c->lines_.push_back({level, std::string(message)});
  if (level < s.level) return;
  if (s.toStderr) fmt::print(stderr, "[{}] {}\n", LogLevelName(level), message);
  if (s.file) {
    fmt::print(s.file, "[{}] {}\n", LogLevelName(level), message);
    std::fflush(s.file);
  }
}

void Log::SetLevel(LogLevel level) { State().level = level; }
LogLevel Log::Level() {
  // Captures see everything, so while one lives the threshold must not filter before Write.
  LogState& s = State();
  return s.captures.empty() ? s.level : LogLevel::Info;
}
void Log::SetStderr(bool on) { State().toStderr = on; }

bool Log::SetFile(const std::string& path) {
  LogState& s = State();
  if (s.file) {
    std::fclose(s.file);
    s.file = nullptr;
  }
  if (path.empty()) return true;
  s.file = std::fopen(path.c_str(), "a");
  if (!s.file) {
    Error("log file '{}' cannot be opened for writing", path);
    return false;
  }
  return true;
}

LogCapture::LogCapture() { State().captures.push_back(this); }
LogCapture::~LogCapture() {
  auto& c = State().captures;
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

bool LogCapture::Contains(std::string_view text, LogLevel atLeast) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.level >= atLeast && l.text.find(text) != std::string::npos;
  });
}

size_t LogCapture::Count(LogLevel level) const {
  return std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; });
}

}  // namespace sk
