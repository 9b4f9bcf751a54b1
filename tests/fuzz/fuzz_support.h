// What every fuzz target shares: a quiet log (the loaders write one error line per bad input, which would
// drown the fuzzer's own output) and a check that stops the run with a message when a promise is broken.
#pragma once

#include "engine/core/log.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace sk::fuzz {

inline void QuietLog() {
  Log::SetStderr(false);
  Log::SetLevel(LogLevel::Warning);
}

// A broken promise is a crash for the fuzzer, so the input is kept as an artifact.
[[noreturn]] inline void Broken(std::string_view what, std::string_view detail = {}) {
  std::fprintf(stderr, "fuzz: broken promise: %.*s\n  %.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

inline void Check(bool ok, std::string_view what, std::string_view detail = {}) {
  if (!ok) Broken(what, detail);
}

// Errors are one line that starts with the name the text was given under.
inline void CheckErrorLine(const std::string& error, std::string_view source) {
  Check(!error.empty(), "a failure without an error line");
  Check(error.find('\n') == std::string::npos, "an error of more than one line", error);
  if (!source.empty()) Check(error.rfind(source, 0) == 0, "an error that does not start with the source name", error);
}

}  // namespace sk::fuzz
