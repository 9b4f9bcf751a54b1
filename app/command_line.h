// The command line of `sunkiss`: every option of docs/cli.md parsed into Options, with a one-line error
// naming the option for anything it cannot take.
#pragma once

#include "engine/core/log.h"
#include "engine/input/input.h"

#include <optional>
#include <string>
#include <vector>

namespace sk {

struct ScreenshotRequest {
  double time = 0;
  std::string path;
};

struct Options {
  bool headless = false;
  bool fullscreen = false;
  bool mute = false;
  int width = 540;
  int height = 960;
  SafeAreaInsets safeArea;  // --safe-area: the insets a phone's notch and home bar would take
  std::string dataDir;  // empty: the default data folder
  std::string levels;
  std::string script;
  bool autoplay = false;
  double skill = 1;  // the built-in player's skill, 0 a first-time player .. 1 its own play
  std::optional<double> seconds;
  std::optional<int> attempts;
  std::string trace;
  int traceEvery = 0;
  std::string record;  // --record: the run's input is written there
  std::string replay;  // --replay: the run plays that recording's input
  bool watch = false;  // --watch: level files under --levels are read again when they change
  std::optional<uint64_t> seed;
  std::vector<ScreenshotRequest> screenshots;
  std::string map;  // --map: draw the levels from above to this PNG, and play nothing
  LogLevel logLevel = LogLevel::Info;
  bool version = false;
  bool help = false;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the line was understood
  bool ok() const { return error.empty(); }
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
const char* UsageText();

}  // namespace sk
