// What the echo probe shares with its worker, and the worker the platform provides: the probe itself
// (engine/net/echo_probe.cpp) keeps the deadline and the polling, the platform's side
// (engine/platform/echo_probe_posix.cpp) resolves the host and sends the echo off the main thread.
#pragma once

#include "engine/net/echo_probe.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace sk::detail {

using EchoClock = std::chrono::steady_clock;

struct EchoShared {
  std::mutex mutex;
  EchoStatus status;  // Pending until the worker finishes
  std::atomic<bool> cancelled{false};
  EchoClock::time_point deadline;

  void Set(auto&& change) {
    std::lock_guard lock(mutex);
    change(status);
  }
  void Finish(bool ok, double ms, std::string error) {
    Set([&](EchoStatus& s) {
      s.state = ok ? NetRequestState::Succeeded : NetRequestState::Failed;
      s.replyMs = ok ? ms : -1;
      s.error = std::move(error);
    });
  }
};

// Starts the worker for one probe, which reports into `shared` and stops early once it is cancelled; false,
// with the reason, when no worker can be started.
bool StartEchoWorker(const std::shared_ptr<EchoShared>& shared, const std::string& host, const EchoOptions& options,
                     std::string& error);
// Whether this process may send ICMP echoes without privileges, over IPv4.
bool IcmpEchoAllowed();

}  // namespace sk::detail
