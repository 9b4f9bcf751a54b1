// What a network request on a worker thread reports when the main thread polls it.
#pragma once

namespace sk {

enum class NetRequestState { Idle, Pending, Succeeded, Failed };

inline bool IsFinished(NetRequestState s) { return s == NetRequestState::Succeeded || s == NetRequestState::Failed; }

}  // namespace sk
