// The operating system's side of the host lookup: the resolver.
#include "engine/net/host_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>

namespace sk {

// The list is cleared first, so a failure never leaves an earlier lookup's addresses behind. On
// success `error` is not touched.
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
    // Entries of other families leave `raw` null and are passed over, as is an address that cannot
    // be written as text.
    if (!raw || !inet_ntop(a->ai_family, raw, text, sizeof text)) continue;
    // Keeps the resolver's order and drops repeats: A, B, A becomes A, B.
    if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) addresses.emplace_back(text);
  }
  freeaddrinfo(list);
  return true;
}

}  // namespace sk
