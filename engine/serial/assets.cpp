#include "engine/serial/assets.h"

#include "engine/core/log.h"
#include "engine/serial/json_utility.h"

#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#ifndef SK_SOURCE_ASSETS_DIR
#define SK_SOURCE_ASSETS_DIR "assets"
#endif

namespace sk {
namespace {

namespace fs = std::filesystem;
using Key = std::pair<std::type_index, std::string>;

// Loads nest (a prefab loads the prefabs it places); far deeper than any real content, and a backstop for
// cycles the path comparison cannot see (links).
constexpr size_t kMaxNesting = 64;

struct State {
  std::string root = SK_SOURCE_ASSETS_DIR;
  std::map<Key, std::shared_ptr<void>> cache;
  std::vector<Key> loading;  // the loads in progress, outermost first
};

// Never destroyed: cached prefabs hold objects whose handles live in the handle table, and that table may be
// gone before an ordinary static would be freed at exit.
State& S() {
  static State* s = new State;
  return *s;
}

struct LoadingGuard {
  explicit LoadingGuard(Key key) { S().loading.push_back(std::move(key)); }
  ~LoadingGuard() { S().loading.pop_back(); }
};

bool Fail(std::string* error, std::string message) {
  message = JsonUtility::OneLine(std::move(message));
  if (error) *error = std::move(message);
  else Log::Error("{}", message);
  return false;
}

}  // namespace

void Assets::SetRoot(const std::string& dir) { S().root = dir; }
const std::string& Assets::Root() { return S().root; }

namespace {
// Absolute, so that a file named through a relative root and through its absolute path is one asset.
fs::path RootPath() {
  fs::path root(S().root);
  std::error_code ec;
  if (root.is_relative()) {
    fs::path abs = fs::absolute(root, ec);
    if (!ec) root = abs;
  }
  return root.lexically_normal();
}
}  // namespace

std::string Assets::FullPath(const std::string& path) {
  fs::path p(path);
  if (p.is_absolute()) return p.lexically_normal().string();
  return (RootPath() / p).lexically_normal().string();
}

std::string Assets::DisplayName(const std::string& fullPath) {
  fs::path rel = fs::path(fullPath).lexically_normal().lexically_relative(RootPath());
  std::string s = rel.string();
  if (s.empty() || s == "." || s.rfind("..", 0) == 0) return fullPath;
  return s;
}

std::string Assets::WhyNotInFile(const std::string& path) {
  const fs::path p(path);
  if (p.has_root_name() || p.has_root_directory())
    return "the path '" + path + "' is absolute (paths in files are relative to the assets folder)";
  const fs::path normal = p.lexically_normal();
  if (!normal.empty() && *normal.begin() == "..")
    return "the path '" + path + "' leaves the assets folder (paths in files are relative to it)";
  return {};
}

void Assets::ReportRefusal(const std::string& why, std::string* error) { Fail(error, why); }

std::shared_ptr<void> Assets::LoadCached(std::type_index type, const std::string& path, std::string_view extension,
                                         const Loader& load, std::string* error) {
  if (path.empty()) {
    Fail(error, "an asset path is empty");
    return nullptr;
  }
  std::string withExtension = path;
  if (!extension.empty() &&
      (withExtension.size() < extension.size() ||
       withExtension.compare(withExtension.size() - extension.size(), extension.size(), extension) != 0))
    withExtension += extension;
  std::string full = FullPath(withExtension);
  Key key{type, full};

  State& s = S();
  if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;

  std::string name = DisplayName(full);
  for (const Key& k : s.loading)
    if (k == key) {
      std::string chain;
      for (const Key& l : s.loading) chain += DisplayName(l.second) + " -> ";
      Fail(error, name + ": loading it needs itself (" + chain + name + ")");
      return nullptr;
    }
  if (s.loading.size() >= kMaxNesting) {
    Fail(error, name + ": assets nested more than " + std::to_string(kMaxNesting) + " deep");
    return nullptr;
  }

  std::string message;
  std::shared_ptr<void> asset;
  {
    LoadingGuard guard(key);
    try {
      asset = load(full, message);
    } catch (const std::exception& e) {
      asset = nullptr;
      message = name + ": " + e.what();
    }
  }
  if (!asset) {
    Fail(error, message.empty() ? name + ": could not be loaded" : message);
    return nullptr;
  }
  s.cache[key] = asset;
  return asset;
}

void Assets::Clear() {
  // Moved out first: freeing a prefab must not see a half-cleared cache.
  auto old = std::move(S().cache);
  S().cache.clear();
  old.clear();
}

size_t Assets::CachedCount() { return S().cache.size(); }

}  // namespace sk
