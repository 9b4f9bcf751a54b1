// The social client: an initialisation whose completion callback is delivered on the main thread in a
// later frame than the one that asked (at the end of a frame of the attached engine, or at the next Update()
// by hand; an initialisation asked while not attached attaches to the running engine), an is-initialised query, and the app-activation event, recorded in the event log as
// {"time":…, "event":"social", "id":"activate_app"}. A test switch fails the first N initialisations.
#pragma once

#include "engine/core/engine_hook.h"
#include "engine/services/event_log.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace sk {

class SocialClient {
 public:
  explicit SocialClient(EventLog& log = EventLog::Shared()) : log_(log) {}
  SocialClient(const SocialClient&) = delete;
  SocialClient& operator=(const SocialClient&) = delete;

  // The client over the shared event log.
  static SocialClient& Instance();

  // Returns at once. When the callback runs, IsInitialized() already tells whether this attempt succeeded;
  // after a failure the caller may simply ask again, from inside the callback too.
  void Initialize(std::function<void()> onComplete);
  bool IsInitialized() const { return initialized_; }
  // Opens the event log if needed. False, with an error line and nothing recorded, before a successful
  // initialisation.
  bool ActivateApp();

  // Delivers completions at the end of every frame of this engine (completions still pending are due at its
  // next one). Either may be destroyed first.
  void AttachTo(Engine& engine);
  void Detach() { hook_.Remove(); }
  // Delivers the completions asked for before the current frame (attached) or before the previous
  // Update (not attached).
  void Update();

  // Test switch: the next n initialisations fail.
  void FailFirstInitializations(int n) { failRemaining_ = n > 0 ? n : 0; }
  int Attempts() const { return attempts_; }
  size_t PendingCount() const { return pending_.size(); }

 private:
  struct Pending {
    uint64_t askedAt;
    bool succeeds;
    std::function<void()> onComplete;
  };
  uint64_t Now() const;

  EventLog& log_;
  std::vector<Pending> pending_;
  EngineHook hook_;
  uint64_t updates_ = 0;
  int failRemaining_ = 0;
  int attempts_ = 0;
  bool initialized_ = false;
};

}  // namespace sk
