#include "app_core/network/network_manager.h"

#include "app_core/settings/app_core_settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/net/host_lookup.h"

namespace sk {

SK_REGISTER_COMPONENT(NetworkManager)

void NetworkManager::OnCreate() {
  if (!PersistentSingleton<NetworkManager>::Claim(*this)) return;
  StartRoutine(ProbeRoutine(Checked(AppCoreSettings::Instance().networkProbe)));
}

NetworkProbeSettings NetworkManager::Checked(NetworkProbeSettings s) {
  const NetworkProbeSettings defaults;
  if (s.tcpPort < 1 || s.tcpPort > 65535) {
    Log::Error("AppCoreSettings: networkProbe.tcpPort {} is not a port (1 to 65535); {} is used", s.tcpPort,
               defaults.tcpPort);
    s.tcpPort = defaults.tcpPort;
  }
  // Not positive (or not a number): a probe could never end, or cycles would follow without a pause.
  if (!(s.timeoutSeconds > 0)) {
    Log::Error("AppCoreSettings: networkProbe.timeoutSeconds {} is not positive; {} is used", s.timeoutSeconds,
               defaults.timeoutSeconds);
    s.timeoutSeconds = defaults.timeoutSeconds;
  }
  if (!(s.intervalSeconds > 0)) {
    Log::Error("AppCoreSettings: networkProbe.intervalSeconds {} is not positive; {} is used", s.intervalSeconds,
               defaults.intervalSeconds);
    s.intervalSeconds = defaults.intervalSeconds;
  }
  return s;
}

void NetworkManager::SetHasConnection(bool value) {
  if (value == _hasConnection) return;
  _hasConnection = value;
  OnChangeInternetAvailability.Invoke(value);
}

Routine NetworkManager::ProbeRoutine(NetworkProbeSettings settings) {
  for (;;) {
    co_await ProbeOnce(settings);
    ++cycles_;
    // Scaled time: while the game is paused (time scale 0) no new cycle starts.
    co_await WaitSeconds(settings.intervalSeconds);
  }
}

Routine NetworkManager::ProbeOnce(const NetworkProbeSettings& settings) {
  HostLookup lookup(settings.host);
  while (lookup.Poll() == NetRequestState::Pending) co_await NextFrame();
  if (lookup.State() != NetRequestState::Succeeded) {
    lookupReport_.Failed(settings.host, lookup.Error());
    SetHasConnection(false);
    co_return;
  }
  lookupReport_.Succeeded(settings.host);
  if (lookup.Addresses().empty()) {
    SetHasConnection(false);
    co_return;
  }
  EchoOptions options;
  options.method = settings.method;
  options.tcpPort = static_cast<uint16_t>(settings.tcpPort);
  options.timeoutSeconds = settings.timeoutSeconds;
  EchoProbe probe(lookup.Addresses().front(), options);
  while (!probe.Poll().Done()) co_await NextFrame();
  // Only an answer counts: a refusal, an unreachable network or the time limit all mean no connection.
  SetHasConnection(probe.Status().Succeeded());
}

}  // namespace sk
