// The worker threads of the network requests: one detached thread per request, which owns what it shares
// with its request, so a request dropped while pending costs its worker nothing.
#include "engine/net/net_request.h"

#include <system_error>
#include <thread>

namespace sk::detail {

bool StartNetWorker(std::function<void()> job, std::string& error) {
  try {
    std::thread(std::move(job)).detach();
    return true;
  } catch (const std::system_error& e) {
    error = e.what();
    return false;
  }
}

}  // namespace sk::detail
