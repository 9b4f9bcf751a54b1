/*
 * Probes one host at a time through a block shared with a worker. Start cancels the previous probe
 * and creates a new block, so a worker that is late to stop can write only to its own old one.
 * Poll copies the status out under the mutex, applies the deadline and lets the block go once the
 * state is final.
 */
#include "engine/net/echo_probe.h"

#include "engine/net/echo_worker.h"

#include <algorithm>

namespace sk {

const char* EchoMethodName(EchoMethod method) {
  switch (method) {
    case EchoMethod::Auto: return "auto";
    case EchoMethod::Icmp: return "icmp";
    case EchoMethod::Tcp: return "tcp";
  }
  return "?";
}

bool EchoProbe::IcmpAllowed() { return detail::IcmpEchoAllowed(); }

EchoProbe::~EchoProbe() { Cancel(); }

// The flag must be set before the pointer is dropped, as it is the worker's signal to stop.
// status_ is left alone, so Poll can call this and still return the result.
void EchoProbe::Cancel() {
  if (shared_) shared_->cancelled = true;
  shared_.reset();
}

void EchoProbe::Start(std::string host, EchoOptions options) {
  using Clock = detail::EchoClock;
  Cancel();
  host_ = std::move(host);
  status_ = {};
  status_.state = NetRequestState::Pending;
  if (host_.empty()) {
    status_.state = NetRequestState::Failed;
    status_.error = "no host given";
    return;
  }
  // The negated test also replaces NaN with the default.
  if (!(options.timeoutSeconds > 0)) options.timeoutSeconds = 5.0;
  auto shared = std::make_shared<detail::EchoShared>();
  shared->status.state = NetRequestState::Pending;
  // The cap keeps a huge or infinite timeout within the range of the clock's duration.
  shared->deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(std::min(options.timeoutSeconds, 3600.0)));
  shared_ = shared;
  std::string error;
  if (!detail::StartEchoWorker(shared, host_, options, error)) {
    shared_.reset();
    status_.state = NetRequestState::Failed;
    status_.error = "cannot start the probe: " + error;
  }
}

const EchoStatus& EchoProbe::Poll() {
  if (status_.state != NetRequestState::Pending || !shared_) return status_;
  {
    std::lock_guard lock(shared_->mutex);
    status_ = shared_->status;
  }
  // The deadline holds even while the worker is stuck in name resolution, which has no timeout of its own.
  if (status_.state == NetRequestState::Pending && detail::EchoClock::now() >= shared_->deadline) {
    status_.state = NetRequestState::Failed;
    status_.error = "no answer from '" + host_ + "' in time";
  }
  if (status_.state != NetRequestState::Pending) Cancel();
  return status_;
}

}  // namespace sk
