// The one place the game reports to the analytics service: one game-start design event per run of the
// application, and a progression event at every level start, completion and failure, named "level_N" with
// the 1-based level number. Every event sent is followed by one log line opening with "*** Analytics -> ".
// The analytics service must be initialised first (the analytics start-up service does it). One per run,
// kept across scene loads (engine/core/persistent_singleton.h says what becomes of a second one).
#pragma once

#include "engine/core/component.h"
#include "engine/core/persistent_singleton.h"
#include "engine/services/analytics_client.h"

#include <string>

namespace sk {

class AnalyticsManager final : public Behaviour {
  SK_COMPONENT(AnalyticsManager)
 public:
  // The surviving manager, or null before the start-up made one.
  static AnalyticsManager* Instance() { return PersistentSingleton<AnalyticsManager>::Get(); }

  void AnalyticsSendGameStart();
  // levelIndex is the 0-based level counter.
  void AnalyticsSendLevelStart(int levelIndex);
  void AnalyticsSendLevelComplete(int levelIndex);
  void AnalyticsSendLevelFail(int levelIndex);

  // "level_" and levelIndex + 1 in decimal, computed without overflow.
  static std::string ProgressionName(int levelIndex);
  static bool GameStartCalled() { return _gameStartCalled; }
  // A new run of the application, for tests that start more than once in one process.
  static void ResetForNewRun() { _gameStartCalled = false; }

  // The client events go to; the shared client unless a test sets another (null returns to it).
  static void SetClient(AnalyticsClient* client) { client_ = client; }
  static AnalyticsClient& Client() { return client_ ? *client_ : AnalyticsClient::Instance(); }

  void OnCreate() override;

 private:
  void SendProgress(ProgressionStatus status, int levelIndex);

  std::string _debugPrefix = "*** Analytics -> ";
  static inline bool _gameStartCalled = false;
  static inline AnalyticsClient* client_ = nullptr;
};

}  // namespace sk
