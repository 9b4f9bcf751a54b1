// Reachability of a host, measured off the main thread: an ICMP echo through an unprivileged datagram
// socket where the system allows it (Linux: net.ipv4.ping_group_range), else a TCP connection to a port of
// the host. Start() returns at once; Poll(), once a frame, reports pending until the reply (with its round
// trip in milliseconds), a failure or the timeout. Only an answer counts as success: a refused connection,
// an unreachable network or silence are failures, each with its reason.
#pragma once

#include "engine/net/net_request.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sk {

namespace detail {
struct EchoShared;
}

enum class EchoMethod { Auto, Icmp, Tcp };
const char* EchoMethodName(EchoMethod method);

struct EchoOptions {
  EchoMethod method = EchoMethod::Auto;  // Auto: ICMP if allowed, else TCP
  uint16_t tcpPort = 80;
  double timeoutSeconds = 5.0;
};

struct EchoStatus {
  NetRequestState state = NetRequestState::Idle;
  double replyMs = -1;                   // the round trip, once it succeeded
  EchoMethod method = EchoMethod::Auto;  // the method in use, once chosen
  std::string address;                   // the address probed, once resolved
  std::string error;                     // why it failed
  bool Done() const { return IsFinished(state); }
  bool Succeeded() const { return state == NetRequestState::Succeeded; }
};

class EchoProbe {
 public:
  EchoProbe() = default;
  explicit EchoProbe(std::string host, EchoOptions options = {}) { Start(std::move(host), options); }
  // Stops the worker at its next check (within a few tens of milliseconds), without waiting for it.
  ~EchoProbe();
  EchoProbe(const EchoProbe&) = delete;
  EchoProbe& operator=(const EchoProbe&) = delete;

  // The host is a name or a numeric address. Replaces a probe in flight.
  void Start(std::string host, EchoOptions options = {});
  const EchoStatus& Poll();
  const EchoStatus& Status() const { return status_; }
  const std::string& Host() const { return host_; }

  // Whether this process may send ICMP echoes without privileges, over IPv4.
  static bool IcmpAllowed();

 private:
  void Cancel();

  std::shared_ptr<detail::EchoShared> shared_;
  std::string host_;
  EchoStatus status_;
};

}  // namespace sk
