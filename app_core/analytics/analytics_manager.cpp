#include "app_core/analytics/analytics_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace sk {

SK_REGISTER_COMPONENT(AnalyticsManager)

void AnalyticsManager::OnCreate() {
  if (!PersistentSingleton<AnalyticsManager>::Claim(*this)) return;
}

void AnalyticsManager::AnalyticsSendGameStart() {
  // Once per run of the application, whichever manager asks: the flag belongs to the class.
  if (_gameStartCalled) return;
  _gameStartCalled = true;
  Client().DesignEvent("game_start");
  Log::Info("{} game_start", _debugPrefix);
}

void AnalyticsManager::AnalyticsSendLevelStart(int levelIndex) { SendProgress(ProgressionStatus::Start, levelIndex); }
void AnalyticsManager::AnalyticsSendLevelComplete(int levelIndex) {
  SendProgress(ProgressionStatus::Complete, levelIndex);
}
void AnalyticsManager::AnalyticsSendLevelFail(int levelIndex) { SendProgress(ProgressionStatus::Fail, levelIndex); }

std::string AnalyticsManager::ProgressionName(int levelIndex) {
  // Widened first: the last int level must not wrap around to a negative number.
  return "level_" + std::to_string(static_cast<long long>(levelIndex) + 1);
}

void AnalyticsManager::SendProgress(ProgressionStatus status, int levelIndex) {
  std::string name = ProgressionName(levelIndex);
  Client().ProgressionEvent(status, name);
  Log::Info("{} {} {}", _debugPrefix, ProgressionStatusName(status), name);
}

}  // namespace sk
