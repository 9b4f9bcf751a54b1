#include "app/trace_file.h"

#include "engine/core/log.h"
#include "engine/core/time.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace sk {

TraceFile::~TraceFile() {
  if (file_) std::fclose(file_);
}

bool TraceFile::Open(const std::string& path, std::string& error) {
  if (file_) std::fclose(file_);
  // Appending, not "w": the file is emptied only by Begin, when the run is sure to start.
  file_ = std::fopen(path.c_str(), "ab");
  if (!file_) {
    error = "cannot write the trace file '" + path + "': " + std::strerror(errno);
    return false;
  }
  path_ = path;
  failing_ = false;
  return true;
}

void TraceFile::Begin() {
  if (!file_) return;
  // Appends go to the end, so once the file is cut to nothing the records start at its beginning. A FIFO or
  // a terminal has nothing to cut.
  std::error_code ec;
  if (std::filesystem::is_regular_file(path_, ec)) std::filesystem::resize_file(path_, 0, ec);
  if (ec) Log::Warning("trace: '{}' cannot be emptied ({}); the records follow what it held", path_, ec.message());
}

nlohmann::json Rounded(double value, int decimals) {
  if (!std::isfinite(value)) return nullptr;  // JSON has no infinities; null says "no number"
  const double scale = std::pow(10.0, decimals);
  double r = std::round(value * scale) / scale;
  if (r == 0) r = 0;  // no "-0"
  return r;
}

std::string TraceFile::FormatLine(uint64_t frame, double time, double real, std::string_view event,
                                  std::initializer_list<Member> members) {
  std::string line = "{\"frame\":" + std::to_string(frame) + ", \"time\":" + Rounded(time).dump() +
                     ", \"real\":" + Rounded(real).dump() + ", \"event\":" + nlohmann::json(event).dump();
  for (const Member& m : members) {
    line += ", ";
    line += nlohmann::json(m.first).dump();
    line += ':';
    // Replacement of bad UTF-8 keeps one odd name from losing the whole record.
    line += m.second.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  line += "}\n";
  return line;
}

void TraceFile::Write(std::string_view event, std::initializer_list<Member> members) {
  if (!file_ || failing_) return;
  const TimeState& clock = Time::State();
  const std::string line = FormatLine(clock.frameCount, clock.gameTime, clock.unscaledTime, event, members);
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
    failing_ = true;
    Log::Error("trace: cannot write to '{}': {}; no further records", path_, std::strerror(errno));
  }
}

}  // namespace sk
