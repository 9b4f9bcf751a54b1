// The analytics client: design events by id and progression events (start, complete, fail) by one
// progression name, each recorded as one line of the event log (analytics.jsonl in the data folder):
//   {"time":12.5, "event":"design", "id":"game_start"}
//   {"time":13.0, "event":"progression", "status":"Start", "name":"level_1"}
// Events need Initialize() first; one sent before it is refused with an error line, not lost silently.
#pragma once

#include "engine/services/event_log.h"

#include <string_view>

namespace sk {

enum class ProgressionStatus { Start, Complete, Fail };
// "Start", "Complete", "Fail"; null for a value outside the enumeration.
const char* ProgressionStatusName(ProgressionStatus status);

class AnalyticsClient {
 public:
  explicit AnalyticsClient(EventLog& log = EventLog::Shared()) : log_(log) {}

  // The client over the shared event log.
  static AnalyticsClient& Instance();

  // Opens the event log; true when events will be recorded. Calling it again is harmless.
  bool Initialize();
  bool IsInitialized() const { return initialized_; }

  // True when the line was written.
  bool DesignEvent(std::string_view eventId);
  bool ProgressionEvent(ProgressionStatus status, std::string_view progressionName);

  EventLog& GetLog() { return log_; }

 private:
  EventLog& log_;
  bool initialized_ = false;
};

}  // namespace sk
