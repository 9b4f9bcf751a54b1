// Says what became of the probe host's name lookup only when that changes: the first failure, a failure for
// another reason, and the recovery. Without a network the lookup fails the same way every cycle, which is said
// once rather than once a second.
#pragma once

#include "engine/core/log.h"

#include <optional>
#include <string>
#include <string_view>

namespace sk {

class LookupReport {
 public:
  void Failed(std::string_view host, std::string_view error) {
    if (error_ && *error_ == error) return;
    error_ = std::string(error);
    // The resolver's own wording already names the host ("cannot resolve 'h': ..."); it is not said twice.
    const std::string prefix = "cannot resolve '" + std::string(host) + "'";
    if (error.substr(0, prefix.size()) == prefix)
      Log::Error("NetworkManager: {} (said again only when this changes)", error);
    else
      Log::Error("NetworkManager: {}: {} (said again only when this changes)", prefix, error);
  }
  void Succeeded(std::string_view host) {
    if (!error_) return;
    error_.reset();
    Log::Info("NetworkManager: '{}' resolves again", host);
  }

 private:
  std::optional<std::string> error_;  // the failure last said, while it lasts
};

}  // namespace sk
