// A log of outside-service events, one JSON object per line, appended to a file and flushed line by line,
// so a killed process loses no line it had written. Every line opens with "time": real seconds since start
// (the current engine's real time, the clock trace records also use, else seconds since the process first
// asked), rounded to milliseconds; the members follow in the order given, separated by ", ". Each line is
// written whole or not at all, and a file an earlier run left ending mid-line gets a line break first.
#pragma once

#include "engine/platform/append_file.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace sk {

class EventLog {
 public:
  // Over analytics.jsonl in the data folder, as it is when the log is opened.
  EventLog() = default;
  explicit EventLog(std::string path) : path_(std::move(path)) {}
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // The log the analytics and social clients share by default.
  static EventLog& Shared();

  // Opens for appending (creating the data folder for the default path); true when already open. False when
  // it cannot be opened (only a regular file is), with one line naming the file in `why`, or in the log when
  // no `why` is given.
  bool Open(std::string* why = nullptr);
  bool IsOpen() const { return file_.IsOpen(); }
  // The file written, once opened (or as given).
  const std::string& Path() const { return path_; }

  using Member = std::pair<std::string_view, nlohmann::json>;
  // False, with an error line, when the log is not open or the line cannot be written.
  bool Append(std::initializer_list<Member> members);
  // The line Append would write at the time given.
  static std::string FormatLine(double time, std::initializer_list<Member> members);

  using Clock = std::function<double()>;
  void SetClock(Clock clock) { clock_ = std::move(clock); }
  static double RealSecondsSinceStart();

 private:
  std::string path_;
  AppendFile file_;
  Clock clock_;
  bool writeFailing_ = false;
};

}  // namespace sk
