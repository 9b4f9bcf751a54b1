#include "engine/platform/data_dir.h"

#include "engine/core/log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace sk {
namespace {

std::string& Chosen() {
  static std::string path;
  return path;
}

std::string& Name() {
  static std::string name = "app";
  return name;
}

// XDG says relative values are to be ignored, so only an absolute one counts.
std::string AbsoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v || v[0] != '/') return {};
  return v;
}

}  // namespace

void DataDir::SetAppName(std::string name) {
  // A separator or a dot name would put the folder somewhere else than under the data home.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    Log::Error("data folder name '{}' is not a plain folder name; keeping '{}'", name, Name());
    return;
  }
  Name() = std::move(name);
}

const std::string& DataDir::AppName() { return Name(); }

void DataDir::Set(std::string path) { Chosen() = std::move(path); }

std::string DataDir::Default() {
  if (std::string xdg = AbsoluteEnv("XDG_DATA_HOME"); !xdg.empty())
    return (std::filesystem::path(xdg) / Name()).string();
  if (std::string home = AbsoluteEnv("HOME"); !home.empty())
    return (std::filesystem::path(home) / ".local" / "share" / Name()).string();
  // No home at all (a bare service account): keep the saves beside the working folder rather than fail.
  return Name() + "-data";
}

std::string DataDir::Get() { return Chosen().empty() ? Default() : Chosen(); }

bool DataDir::Ensure() {
  const std::string dir = Get();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    Log::Error("data folder '{}' cannot be created: {}", dir, ec.message());
    return false;
  }
  if (!std::filesystem::is_directory(dir, ec)) {
    Log::Error("data folder '{}' exists but is not a folder", dir);
    return false;
  }
  return true;
}

bool DataDir::Prepare(std::string& error) {
  std::error_code ec;
  const std::filesystem::path dir = Get();
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir, ec)) {
    if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
    error = "cannot create the data folder '" + dir.string() + "': " + ec.message();
    return false;
  }
  // A folder the run may not read or write would lose the run's progress and its log without a word.
  if (::access(dir.c_str(), R_OK | W_OK | X_OK) != 0) {
    error = "cannot use the data folder '" + dir.string() + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

std::string DataDir::File(std::string_view name) {
  return (std::filesystem::path(Get()) / std::filesystem::path(name)).string();
}

}  // namespace sk
