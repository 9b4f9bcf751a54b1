#include "engine/services/event_log.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/data_dir.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

namespace sk {
namespace {

std::string Dump(const nlohmann::json& j) {
  // Invalid UTF-8 in an id becomes U+FFFD instead of an exception in the middle of play.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

EventLog::~EventLog() = default;

EventLog& EventLog::Shared() {
  static EventLog log;
  return log;
}

double EventLog::RealSecondsSinceStart() {
  if (Engine* e = Engine::CurrentOrNull()) return e->GetTime().realTime;
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool EventLog::Open(std::string* why) {
  if (file_.IsOpen()) return true;
  if (path_.empty()) {
    DataDir::Ensure();  // on failure the open below names the file
    path_ = DataDir::File("analytics.jsonl");
  }
  std::string reason;
  if (!file_.Open(path_, reason)) {
    const std::string line = "event log '" + path_ + "' cannot be opened for appending: " + reason;
    if (why) *why = line;
    else Log::Error("{}", line);
    return false;
  }
  return true;
}

std::string EventLog::FormatLine(double time, std::initializer_list<Member> members) {
  std::string line = "{\"time\":" + Dump(std::round(time * 1000.0) / 1000.0);
  for (const Member& m : members) {
    line += ", ";
    line += Dump(std::string(m.first));
    line += ':';
    line += Dump(m.second);
  }
  line += '}';
  return line;
}

bool EventLog::Append(std::initializer_list<Member> members) {
  if (!file_.IsOpen()) {
    Log::Error("event log '{}' is not open; the event {} is not recorded", path_.empty() ? "analytics.jsonl" : path_,
               FormatLine(0, members));
    return false;
  }
  std::string line = FormatLine(clock_ ? clock_() : RealSecondsSinceStart(), members);
  line += '\n';
  // Written at once and whole: a line reported as written is in the file even if the process is killed next,
  // and one that could not be written leaves no part of itself behind.
  std::string why;
  bool ok = file_.Append(line, why);
  if (!ok && !writeFailing_) Log::Error("event log '{}' cannot be written: {}", path_, why);
  writeFailing_ = !ok;
  return ok;
}

}  // namespace sk
