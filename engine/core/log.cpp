/*
 * Keeps one process-wide logging state and sends each message first to the live captures, then, if
 * it meets the threshold, to standard error and the log file. The header's templates ask Level()
 * before they format, and Write() tests the stored threshold again, because Level() reports Info
 * while a capture lives. Nothing here takes a lock, so logging, setup and capture lifetimes must
 * not overlap across threads.
 */
#include "engine/core/log.h"

#include "engine/platform/append_file.h"

#include <algorithm>
#include <cctype>

namespace sk {
namespace {

struct LogState {
  LogLevel level = LogLevel::Info;
  bool toStderr = true;
  AppendFile file;
  std::string filePath;
  // True after a failed append, so a run of failures is reported once; the next successful append
  // rearms the report.
  bool fileFailing = false;
  // Not owned: a capture adds itself when built and takes itself out when destroyed.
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
  // The unsigned char parameter matters: std::tolower is undefined for negative char values.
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
  const std::string line = fmt::format("[{}] {}\n", LogLevelName(level), message);
  // A line the terminal cannot take (standard error closed, or on a full disk) is dropped: losing a log
  // line must never stop the game.
  if (s.toStderr) (void)std::fwrite(line.data(), 1, line.size(), stderr);
  if (s.file.IsOpen()) {
    std::string why;
    const bool written = s.file.Append(line, why);
    // The note is written straight to standard error, since going through Write() would append to
    // the failing file again.
    if (!written && !s.fileFailing && s.toStderr) {
      const std::string note = fmt::format("[error] log file '{}' cannot be written: {}; its lines are lost\n",
                                           s.filePath, why);
      (void)std::fwrite(note.data(), 1, note.size(), stderr);
    }
    s.fileFailing = !written;
  }
}

void Log::SetLevel(LogLevel level) { State().level = level; }
LogLevel Log::Level() {
  // Captures see everything, so while one lives the threshold must not filter before Write.
  LogState& s = State();
  return s.captures.empty() ? s.level : LogLevel::Info;
}
void Log::SetStderr(bool on) { State().toStderr = on; }

bool Log::SetFile(const std::string& path, std::string* why) {
  LogState& s = State();
  // The old file is closed before the new one is tried, so a failed open does not fall back to it.
  s.file.Close();
  s.filePath = path;
  s.fileFailing = false;
  if (path.empty()) return true;
  std::string reason;
  if (!s.file.Open(path, reason)) {
    if (why) *why = reason;
    else Error("log file '{}' cannot be opened for writing: {}", path, reason);
    return false;
  }
  return true;
}

LogCapture::LogCapture() { State().captures.push_back(this); }
LogCapture::~LogCapture() {
  auto& c = State().captures;
  // Removal is by address, so captures may end in any order.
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
