#include "engine/net/host_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>

namespace sk {

struct HostLookup::Shared {
  std::mutex mutex;
  bool done = false;
  bool ok = false;
  std::vector<std::string> addresses;
  std::string error;
};

bool ResolveHostNow(const std::string& host, std::vector<std::string>& addresses, std::string& error) {
  addresses.clear();
  if (host.empty()) {
    error = "no host name given";
    return false;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;  // one entry per address instead of one per socket type
  addrinfo* list = nullptr;
  int rc = getaddrinfo(host.c_str(), nullptr, &hints, &list);
  if (rc != 0) {
    error = "cannot resolve '" + host + "': " + gai_strerror(rc);
    return false;
  }
  for (addrinfo* a = list; a; a = a->ai_next) {
    char text[INET6_ADDRSTRLEN] = {};
    const void* raw = nullptr;
    if (a->ai_family == AF_INET) raw = &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr;
    else if (a->ai_family == AF_INET6) raw = &reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr;
    if (!raw || !inet_ntop(a->ai_family, raw, text, sizeof text)) continue;
    if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) addresses.emplace_back(text);
  }
  freeaddrinfo(list);
  return true;
}

HostLookup::~HostLookup() = default;

void HostLookup::Start(std::string host) {
  host_ = std::move(host);
  addresses_.clear();
  error_.clear();
  state_ = NetRequestState::Pending;
  auto shared = std::make_shared<Shared>();
  shared_ = shared;
  try {
    std::thread([shared, host = host_] {
      std::vector<std::string> addresses;
      std::string error;
      bool ok = ResolveHostNow(host, addresses, error);
      std::lock_guard lock(shared->mutex);
      shared->ok = ok;
      shared->addresses = std::move(addresses);
      shared->error = std::move(error);
      shared->done = true;
    }).detach();
  } catch (const std::system_error& e) {
    shared_.reset();
    state_ = NetRequestState::Failed;
    error_ = std::string("cannot start the name lookup: ") + e.what();
  }
}

NetRequestState HostLookup::Poll() {
  if (state_ != NetRequestState::Pending || !shared_) return state_;
  std::lock_guard lock(shared_->mutex);
  if (!shared_->done) return state_;
  state_ = shared_->ok ? NetRequestState::Succeeded : NetRequestState::Failed;
  addresses_ = std::move(shared_->addresses);
  error_ = std::move(shared_->error);
  return state_;
}

}  // namespace sk
