// The trace file: one JSON object a line, each opening with "frame", "time" (scaled seconds) and "real"
// (unscaled seconds) of the current engine, then "event" and the record's own members in the order given.
// Every line is flushed as it is written, so a run that is killed keeps every record it wrote.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace sk {

class TraceFile {
 public:
  TraceFile() = default;
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Opens the file for writing (creating it if needed) without changing what it holds, so a run refused
  // after this leaves an existing trace as it was; false with one line naming it in `error` when it cannot
  // be written. Begin() empties it once the run really starts.
  bool Open(const std::string& path, std::string& error);
  void Begin();
  bool IsOpen() const { return file_ != nullptr; }

  using Member = std::pair<std::string_view, nlohmann::json>;
  // Nothing happens while the file is not open. A failing write is reported once, then records are dropped.
  void Write(std::string_view event, std::initializer_list<Member> members);
  // The line Write would write, for the clock values given.
  static std::string FormatLine(uint64_t frame, double time, double real, std::string_view event,
                                std::initializer_list<Member> members);

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  bool failing_ = false;
};

// Numbers in records are rounded to this many decimals, so a line reads 0.0167 rather than 0.01666666753590107.
nlohmann::json Rounded(double value, int decimals = 4);

}  // namespace sk
