// Host-name resolution off the main thread: Start() hands the name to a worker and returns at once; Poll(),
// once a frame, reports pending until the addresses (numeric text, in the resolver's order) or an error are
// in. A lookup dropped while pending costs nothing more: its worker finishes alone and nobody reads it.
#pragma once

#include "engine/net/net_request.h"

#include <memory>
#include <string>
#include <vector>

namespace sk {

class HostLookup {
 public:
  HostLookup() = default;
  explicit HostLookup(std::string host) { Start(std::move(host)); }
  ~HostLookup();
  HostLookup(const HostLookup&) = delete;
  HostLookup& operator=(const HostLookup&) = delete;

  // Replaces a lookup in flight, whose result is then dropped.
  void Start(std::string host);
  NetRequestState Poll();
  NetRequestState State() const { return state_; }
  const std::string& Host() const { return host_; }
  // After success; may be empty when the name exists but has no address of a usable family.
  const std::vector<std::string>& Addresses() const { return addresses_; }
  const std::string& Error() const { return error_; }

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::string host_;
  NetRequestState state_ = NetRequestState::Idle;
  std::vector<std::string> addresses_;
  std::string error_;
};

// Blocking resolution, as the worker runs it; true with the addresses, or false with the error. The
// platform provides it (engine/platform/host_lookup_posix.cpp).
bool ResolveHostNow(const std::string& host, std::vector<std::string>& addresses, std::string& error);

}  // namespace sk
