// The browser's side of the network requests. A page may open no sockets of its own and has no threads
// here, but the browser itself knows whether it is online: the echo probe asks it and answers at once, and
// a host lookup succeeds while the browser is online. Requests still report through the same polled
// status, so the connectivity monitor works unchanged.
#include "engine/net/echo_worker.h"
#include "engine/net/host_lookup.h"
#include "engine/net/net_request.h"

#include <emscripten.h>

// clang-format off
EM_JS(int, sk_browser_online, (), {
  return (typeof navigator === 'undefined' || navigator.onLine === undefined || navigator.onLine) ? 1 : 0;
});
// clang-format on

namespace sk {

bool ResolveHostNow(const std::string& host, std::vector<std::string>& addresses, std::string& error) {
  addresses.clear();
  if (host.empty()) {
    error = "no host name given";
    return false;
  }
  if (!sk_browser_online()) {
    error = "cannot resolve '" + host + "': the browser is offline";
    return false;
  }
  addresses.push_back(host);  // the browser resolves names itself; the page never sees an address
  return true;
}

namespace detail {

bool StartNetWorker(std::function<void()> job, std::string&) {
  job();  // nothing here blocks: each request is answered by the browser at once
  return true;
}

bool IcmpEchoAllowed() { return false; }

bool StartEchoWorker(const std::shared_ptr<EchoShared>& shared, const std::string& host, const EchoOptions&,
                     std::string&) {
  shared->Set([&](EchoStatus& s) {
    s.method = EchoMethod::Tcp;
    s.address = host;
  });
  if (sk_browser_online()) shared->Finish(true, 0.0, {});
  else shared->Finish(false, 0.0, "the browser is offline");
  return true;
}

}  // namespace detail
}  // namespace sk
