// What a network request on a worker thread reports when the main thread polls it.
#pragma once

#include <functional>
#include <string>

namespace sk {

enum class NetRequestState { Idle, Pending, Succeeded, Failed };

inline bool IsFinished(NetRequestState s) { return s == NetRequestState::Succeeded || s == NetRequestState::Failed; }

namespace detail {
// Runs `job` off the calling thread, on a worker the platform provides (engine/platform/net_worker.cpp);
// false, with the reason, when none can start.
bool StartNetWorker(std::function<void()> job, std::string& error);
}  // namespace detail

}  // namespace sk
