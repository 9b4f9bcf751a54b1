/*
 * Turns design and progression events into event log lines, refusing them until Initialize has
 * opened the log. Each event call returns what the log's Append reports, so a failed write also
 * comes back as false.
 */
#include "engine/services/analytics_client.h"

#include "engine/core/log.h"

namespace sk {

const char* ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start: return "Start";
    case ProgressionStatus::Complete: return "Complete";
    case ProgressionStatus::Fail: return "Fail";
  }
  // Reached only by a value cast from outside the enumeration; ProgressionEvent relies on this
  // null to refuse it.
  return nullptr;
}

AnalyticsClient& AnalyticsClient::Instance() {
  static AnalyticsClient client;
  return client;
}

bool AnalyticsClient::Initialize() {
  // A failed open leaves the client refusing events; a later call tries again.
  initialized_ = log_.Open();
  return initialized_;
}

bool AnalyticsClient::DesignEvent(std::string_view eventId) {
  if (!initialized_) {
    Log::Error("analytics design event '{}' sent before the client was initialised; not recorded", eventId);
    return false;
  }
  return log_.Append({{"event", "design"}, {"id", eventId}});
}

bool AnalyticsClient::ProgressionEvent(ProgressionStatus status, std::string_view progressionName) {
  const char* name = ProgressionStatusName(status);
  // Checked before initialisation, because the error line below prints the name and must not be
  // given null.
  if (!name) {
    Log::Error("analytics progression event '{}' has an unknown status {}; not recorded", progressionName,
               static_cast<int>(status));
    return false;
  }
  if (!initialized_) {
    Log::Error("analytics progression event {} '{}' sent before the client was initialised; not recorded", name,
               progressionName);
    return false;
  }
  return log_.Append({{"event", "progression"}, {"status", name}, {"name", progressionName}});
}

}  // namespace sk
