/*
 * Resolves one name at a time on a worker and moves the result into this object when Poll finds it
 * done. Each Start makes its own Shared block, so a replaced lookup cannot overwrite the newer
 * one's result.
 */
#include "engine/net/host_lookup.h"

#include <mutex>

namespace sk {

struct HostLookup::Shared {
  std::mutex mutex;
  bool done = false;
  bool ok = false;
  std::vector<std::string> addresses;
  std::string error;
};

HostLookup::~HostLookup() = default;

void HostLookup::Start(std::string host) {
  host_ = std::move(host);
  addresses_.clear();
  error_.clear();
  state_ = NetRequestState::Pending;
  auto shared = std::make_shared<Shared>();
  shared_ = shared;
  std::string error;
  const bool started = detail::StartNetWorker(
      [shared, host = host_] {
        // The work runs on locals and a copy of the host, and the lock is taken only to publish.
        // Poll therefore never waits for the resolution itself.
        std::vector<std::string> addresses;
        std::string error;
        bool ok = ResolveHostNow(host, addresses, error);
        std::lock_guard lock(shared->mutex);
        shared->ok = ok;
        shared->addresses = std::move(addresses);
        shared->error = std::move(error);
        shared->done = true;
      },
      error);
  if (!started) {
    shared_.reset();
    state_ = NetRequestState::Failed;
    error_ = "cannot start the name lookup: " + error;
  }
}

NetRequestState HostLookup::Poll() {
  if (state_ != NetRequestState::Pending || !shared_) return state_;
  std::lock_guard lock(shared_->mutex);
  if (!shared_->done) return state_;
  state_ = shared_->ok ? NetRequestState::Succeeded : NetRequestState::Failed;
  // Moving out is fine because state_ is now final, and later polls return before they touch the
  // block.
  addresses_ = std::move(shared_->addresses);
  error_ = std::move(shared_->error);
  return state_;
}

}  // namespace sk
