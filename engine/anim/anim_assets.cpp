#include "engine/anim/anim_assets.h"

#include "engine/core/log.h"

#include <fstream>
#include <sstream>
#include <unordered_map>

#ifndef SK_SOURCE_ASSETS_DIR
#define SK_SOURCE_ASSETS_DIR "assets"
#endif

namespace sk {
namespace {

struct Cache {
  std::string root = SK_SOURCE_ASSETS_DIR;
  std::unordered_map<std::string, std::shared_ptr<const AnimationGraph>> graphs;
  std::unordered_map<std::string, std::shared_ptr<const AnimationClip>> clips;
};

Cache& TheCache() {
  static Cache c;
  return c;
}

// The whole file as JSON; false with a message naming the file (and the line, for a syntax error).
bool ReadJson(const std::string& file, const std::string& shown, Json& out, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = shown + ": cannot open the file";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    out = Json::parse(text.str());
  } catch (const Json::parse_error& e) {
    // nlohmann's message carries the line and column: "parse error at line 3, column 5: ...".
    std::string what = e.what();
    auto at = what.find("parse error");
    error = shown + ": " + (at == std::string::npos ? what : what.substr(at));
    return false;
  }
  return true;
}

void Report(const std::string& message, std::string* error) {
  if (error) *error = message;
  else Log::Error("{}", message);
}

std::shared_ptr<const AnimationClip> LoadClipResolved(std::string_view path, std::string& error) {
  std::string file = AnimAssets::Resolve(path);
  Cache& c = TheCache();
  if (auto it = c.clips.find(file); it != c.clips.end()) return it->second;
  Json j;
  if (!ReadJson(file, std::string(path), j, error)) return nullptr;
  std::shared_ptr<const AnimationClip> clip = AnimationClip::FromJson(j, path, error);
  if (clip) c.clips.emplace(file, clip);
  return clip;
}

}  // namespace

const std::string& AnimAssets::Root() { return TheCache().root; }
void AnimAssets::SetRoot(std::string root) { TheCache().root = std::move(root); }

std::string AnimAssets::Resolve(std::string_view path) {
  std::string p(path);
  size_t slash = p.find_last_of('/');
  size_t dot = p.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) p += ".json";
  if (!p.empty() && p[0] == '/') return p;
  const std::string& root = Root();
  if (root.empty()) return p;
  return root.back() == '/' ? root + p : root + "/" + p;
}

void AnimAssets::ClearCache() {
  TheCache().graphs.clear();
  TheCache().clips.clear();
}

std::shared_ptr<const AnimationClip> AnimAssets::LoadClip(std::string_view path, std::string* error) {
  std::string message;
  auto clip = LoadClipResolved(path, message);
  if (!clip) Report(message, error);
  return clip;
}

std::shared_ptr<const AnimationGraph> AnimAssets::LoadGraph(std::string_view path, std::string* error) {
  std::string file = Resolve(path);
  Cache& c = TheCache();
  if (auto it = c.graphs.find(file); it != c.graphs.end()) return it->second;
  Json j;
  std::string message;
  if (!ReadJson(file, std::string(path), j, message)) {
    Report(message, error);
    return nullptr;
  }
  auto clips = [](const std::string& clipPath, std::string& e) { return LoadClipResolved(clipPath, e); };
  std::shared_ptr<const AnimationGraph> graph = AnimationGraph::FromJson(j, path, clips, message);
  if (!graph) {
    Report(message, error);
    return nullptr;
  }
  c.graphs.emplace(file, graph);
  return graph;
}

}  // namespace sk
