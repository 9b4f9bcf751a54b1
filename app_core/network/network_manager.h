// The connectivity monitor: a yes/no answer to "is the internet reachable", from probing one host (the
// settings' `networkProbe`) for the whole run, a probe cycle about once a second of game time, and an
// announcement of every change. The answer starts at false. Neither the name lookup nor the echo blocks a
// frame: both run off the main thread and are polled once a frame. One per run, kept across scene loads
// (engine/core/persistent_singleton.h); a second monitor probes nothing.
#pragma once

#include "app_core/network/lookup_report.h"
#include "app_core/settings/network_probe_settings.h"
#include "engine/core/component.h"
#include "engine/core/persistent_singleton.h"
#include "engine/core/event.h"

namespace sk {

class NetworkManager final : public Behaviour {
  SK_COMPONENT(NetworkManager)
 public:
  // The live monitor, or null.
  static NetworkManager* Instance() { return PersistentSingleton<NetworkManager>::Get(); }

  // The last answer; false until a probe has succeeded.
  bool HasConnection() const { return _hasConnection; }
  // Raised only when the answer changes, after HasConnection() holds the new one.
  Event<bool> OnChangeInternetAvailability;

  // Completed probe cycles, for those who want to wait for the next answer.
  int CycleCount() const { return cycles_; }

  void OnCreate() override;

 private:
  // The settings with every value that cannot work replaced by its default, each with an error line.
  static NetworkProbeSettings Checked(NetworkProbeSettings settings);
  void SetHasConnection(bool value);
  Routine ProbeRoutine(NetworkProbeSettings settings);
  Routine ProbeOnce(const NetworkProbeSettings& settings);

  bool _hasConnection = false;
  int cycles_ = 0;
  LookupReport lookupReport_;
};

}  // namespace sk
