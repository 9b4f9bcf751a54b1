// Whole games run in-process through the executable's own entry point, on the headless clock, with a data
// folder of their own and the connectivity monitor off (tests stay off the network).
#pragma once

#include "app/game_run.h"
#include "app_core/settings/app_core_settings.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace sk::test {

inline std::string E2eFixture(const std::string& name) { return std::string(SK_TEST_FIXTURES_DIR) + "/e2e/" + name; }

struct RunOutcome {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::vector<nlohmann::json> JsonLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> records;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) records.push_back(nlohmann::json::parse(line));
  return records;
}

// A fresh temporary folder per test for the data folder, scripts and traces.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("sunkiss_e2e_") + info->test_suite_name() + "_" + info->name() + "_" +
            std::to_string(::getpid()));  // other checkouts may run the same test at the same time
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    network_ = AppCoreSettings::Instance().networkManagerEnabled;
    AppCoreSettings::Instance().networkManagerEnabled = false;
    Log::SetStderr(false);
  }
  void TearDown() override {
    Log::SetStderr(true);
    AppCoreSettings::Instance().networkManagerEnabled = network_;
    std::filesystem::remove_all(dir_);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string DataDir() const { return Path("data"); }
  // Writes a script file and returns its path.
  std::string Script(const std::string& text, const std::string& name = "input.txt") const {
    std::ofstream(dir_ / name) << text;
    return Path(name);
  }

  // --headless and --data-dir are added.
  RunOutcome Run(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--headless", "--data-dir", DataDir()});
    std::ostringstream out, err;
    RunOutcome r;
    r.status = RunGame(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
  }

  // The records of one event kind, in file order.
  static std::vector<nlohmann::json> Events(const std::vector<nlohmann::json>& trace, const std::string& event) {
    std::vector<nlohmann::json> found;
    for (const auto& r : trace)
      if (r.value("event", "") == event) found.push_back(r);
    return found;
  }
  // The time of the first state record with this state; -1 when there is none.
  static double StateTime(const std::vector<nlohmann::json>& trace, const std::string& state) {
    for (const auto& r : Events(trace, "state"))
      if (r["state"] == state) return r["time"].get<double>();
    return -1;
  }

  std::filesystem::path dir_;
  bool network_ = true;
};

// One frame of the headless clock, the tolerance of times measured from the trace.
inline constexpr double kFrame = 1.0 / 60.0;

}  // namespace sk::test
