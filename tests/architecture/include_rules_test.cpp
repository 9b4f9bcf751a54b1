// The layers kept by a test rather than by care: every include of the sources is read, and an include that
// points up a layer, a cycle between folders, or a native header outside the folders allowed to use it fails
// here naming the file and line. The rules are the tables below; docs/architecture.md explains them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace sk {
namespace {

namespace fs = std::filesystem;

// Layers from the bottom up: a file may include its own layer and the layers below. game/ and ui/ are one
// layer (one library); tests/ and bench/ sit above everything and are not checked for layers.
struct Layer {
  std::string_view top;
  // Only the order of the ranks counts: an include breaks the layering when its target's rank is
  // greater than the includer's. Equal ranks pass, so game and ui, both 2, may include each other,
  // though their folders must still form no cycle.
  int rank;
};
constexpr Layer kLayers[] = {{"engine", 0}, {"app_core", 1}, {"game", 2}, {"ui", 2}, {"app", 3}, {"tests", 4},
                             {"bench", 4}, {"tools", 4}};
// The folders whose sources are read.
constexpr std::string_view kCheckedTops[] = {"engine", "app_core", "game", "ui", "app"};

// Headers of native-only libraries and services: what a browser build does not have.
enum NativeKind : unsigned {
  // Each kind is one bit so that a room can accept several: kSound | kThreads is 4 | 16 = 20, and
  // a header's kind is allowed when its bit is in that mask.
  kWindow = 1u << 0,
  kGraphics = 1u << 1,
  kSound = 1u << 2,
  kSockets = 1u << 3,
  kThreads = 1u << 4,
  kDatabase = 1u << 5,
  kBrowser = 1u << 6,
  // With every bit set, this mask passes the test in NativeAllowed whichever kind the header has,
  // including a kind added later.
  kAnyNative = ~0u,
};
struct NativeHeader {
  std::string_view name;
  bool prefix;  // matches every header whose name starts with `name`
  NativeKind kind;
  std::string_view what;
};
// NativeHeaderNamed takes the first row that fits. A row with `prefix` false needs the whole name,
// so "thread" matches <thread> but not <threads.h>, while the prefix "SDL" covers both <SDL.h> and
// <SDL2/SDL.h>.
constexpr NativeHeader kNativeHeaders[] = {
    {"SDL", true, kWindow, "SDL"},
    {"GL/", true, kGraphics, "OpenGL"},
    {"GLES", true, kGraphics, "OpenGL ES"},
    {"EGL/", true, kGraphics, "EGL"},
    {"KHR/", true, kGraphics, "Khronos platform"},
    {"AL/", true, kSound, "OpenAL"},
    {"sys/socket.h", false, kSockets, "sockets"},
    {"netinet/", true, kSockets, "sockets"},
    {"arpa/", true, kSockets, "sockets"},
    {"netdb.h", false, kSockets, "host lookup"},
    {"poll.h", false, kSockets, "socket polling"},
    {"sys/poll.h", false, kSockets, "socket polling"},
    {"sys/select.h", false, kSockets, "socket polling"},
    {"sys/epoll.h", false, kSockets, "socket polling"},
    {"winsock2.h", false, kSockets, "sockets"},
    {"ws2tcpip.h", false, kSockets, "sockets"},
    {"thread", false, kThreads, "OS threads"},
    {"pthread.h", false, kThreads, "OS threads"},
    {"windows.h", false, kThreads, "the Windows API"},
    {"sqlite3.h", false, kDatabase, "SQLite"},
    {"emscripten", true, kBrowser, "the browser runtime"},
};
// Where native headers may be used: a file under `folder` whose name contains `nameHas`.
struct NativeRoom {
  std::string_view folder;
  // Looked for in the file's own name, not in its folders. An empty string is found in every name,
  // so it opens the whole folder, subfolders included.
  std::string_view nameHas;
  unsigned kinds;
};
constexpr NativeRoom kNativeRooms[] = {
    {"engine/platform/", "", kAnyNative},         // the operating system's side of everything
    {"engine/render/", "", kAnyNative},           // the OpenGL ES renderer
    {"engine/audio/", "audio_device", kSound | kThreads},  // the audio device back-end
    {"engine/prefs/", "sqlite_prefs_backend", kDatabase},  // the SQLite back-end of the preference store
    {"engine/prefs/", "browser_prefs_backend", kBrowser},  // its browser counterpart over the page's storage
};

// Calls that the design fixes to run both ways between two folders of one layer. Every other cycle
// between folders is a fault; an entry here whose include no longer exists is one too (remove it). A name
// ending in '*' stands for every folder it begins.
struct AllowedEdge {
  std::string_view from;
  std::string_view to;
  std::string_view why;
  // The match has a direction: an entry from A to B says nothing about B to A, which stays subject
  // to the cycle check.
  bool Matches(std::string_view f, std::string_view t) const { return Fits(from, f) && Fits(to, t); }
  static bool Fits(std::string_view pattern, std::string_view name) {
    // The test for an empty pattern comes first because back() on an empty view is undefined.
    if (pattern.empty() || pattern.back() != '*') return pattern == name;
    pattern.remove_suffix(1);
    return name.substr(0, pattern.size()) == pattern;
  }
};
// CheckIncludes leaves the listed direction out of the graph it searches, which is enough to open
// the loop. List one direction only: with both listed, neither would take part in the search for
// longer cycles.
constexpr AllowedEdge kTwoWayByDesign[] = {
    {"engine/core", "engine/serial",
     "a component describes its fields to the reflection visitor and registers its type, and reflection reads and "
     "writes the object model's references and values"},
    {"engine/platform", "engine/*",
     "the platform implements the engine's device and network interfaces and runs its frames, while the "
     "engine reads and appends files and finds the data folder through it"},
    {"engine/core", "engine/input",
     "the engine updates the frame's input view, and the input code reports through the engine's log"},
    {"app_core/data", "app_core/settings",
     "the JSON and data managers set themselves up from the settings in use when they are made, and the "
     "settings asset holds the preference keys, the protected preferences' texts and the JSON back-end"},
    {"game/beach", "game/audio",
     "beach objects raise the sound cues that have no event of their own, and the game's sounds listen to the "
     "outfit's events"},
    {"game/player", "ui", "the tan model drives the tan meter, and the meter's page follows the game state"},
    {"game/flow", "game/player",
     "the game controller hands out the player and the character that register with it, and they follow the "
     "game state it owns"},
    {"game/player", "game/finish",
     "the run's progress is measured to the finish line, and the finish trigger takes the character and the "
     "camera over at the line"},
};

struct SourceFile {
  std::string path;  // from the repository root, '/' separated
  std::string text;
};

struct Breach {
  std::string file;
  int line = 0;
  std::string message;
};

struct Include {
  std::string file;
  int line = 0;
  std::string header;  // as written
  std::string target;  // our file it names, from the root; empty for a library header
  bool angled = false;
};

// A path without a slash comes back whole, since substr accepts npos as a length. The result is a
// view into the argument and must not outlive it.
std::string_view TopOf(std::string_view path) { return path.substr(0, path.find('/')); }

// engine/core/x.h -> engine/core; ui/x.h -> ui; app/autoplay/x.cpp -> app/autoplay.
std::string FolderOf(std::string_view path) {
  const size_t first = path.find('/');
  if (first == std::string_view::npos) return std::string(path);
  const size_t second = path.find('/', first + 1);
  if (second == std::string_view::npos) return std::string(path.substr(0, first));
  return std::string(path.substr(0, second));
}

// Gives null when the top folder is not in kLayers; CheckIncludes then skips the layer comparison
// for that include but still records its folder edge.
const Layer* LayerOf(std::string_view path) {
  for (const Layer& layer : kLayers)
    if (TopOf(path) == layer.top) return &layer;
  return nullptr;
}

// Works on the text alone and does not touch the disk, which lets the tests use made-up trees.
// Both sides of a lookup must have the same form: "engine/fx/../anim/s.h" becomes
// "engine/anim/s.h".
std::string Normalised(const std::string& path) { return fs::path(path).lexically_normal().generic_string(); }

// Scans line by line without running the preprocessor, so an include inside an #if branch is read
// whether or not that branch would be compiled. `known` holds the paths of all the files being
// checked, and a header is resolved only against that set.
std::vector<Include> ReadIncludes(const SourceFile& file, const std::set<std::string>& known) {
  std::vector<Include> out;
  std::istringstream in(file.text);
  std::string line;
  int number = 0;
  bool inComment = false;
  while (std::getline(in, line)) {
    ++number;
    size_t at = 0;
    if (inComment) {
      const size_t end = line.find("*/");
      if (end == std::string::npos) continue;
      inComment = false;
      // Scanning goes on after the closing mark, so a directive following it on the same line is
      // still read.
      at = end + 2;
    }
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    // On a blank line `at` equals line.size(). compare accepts that position and throws only
    // beyond it, so no separate length test is needed here.
    if (line.compare(at, 2, "/*") == 0) {
      if (line.find("*/", at + 2) == std::string::npos) inComment = true;
      continue;
    }
    if (at >= line.size() || line[at] != '#') continue;
    ++at;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    // Accepts spaces around the '#', as in "#  include". A longer word such as include_next also
    // gets past this test, but is dropped below because its next character is neither a quote nor
    // '<'.
    if (line.compare(at, 7, "include") != 0) continue;
    at += 7;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (at >= line.size() || (line[at] != '"' && line[at] != '<')) continue;
    // The opening mark decides the closing one, so a '>' inside a quoted name does not end it.
    const char close = line[at] == '"' ? '"' : '>';
    const size_t end = line.find(close, at + 1);
    if (end == std::string::npos) continue;
    Include inc;
    inc.file = file.path;
    inc.line = number;
    inc.header = line.substr(at + 1, end - at - 1);
    inc.angled = close == '>';
    // Our headers are named from the root; a quoted name may also be a neighbour of the including file.
    if (known.count(Normalised(inc.header))) {
      // The root is tried first for both forms, so when a quoted name exists from the root and
      // also beside the including file, the one from the root is taken.
      inc.target = Normalised(inc.header);
    } else if (!inc.angled) {
      // For engine/fx/a.cpp including "../anim/s.h", the joined path is engine/fx/../anim/s.h,
      // which normalises to engine/anim/s.h and is then looked up.
      const std::string beside = Normalised((fs::path(file.path).parent_path() / inc.header).generic_string());
      if (known.count(beside)) inc.target = beside;
    }
    // Includes that resolve to none of our files are kept too, with an empty target: the native
    // header rule works on exactly those.
    out.push_back(std::move(inc));
  }
  return out;
}

const NativeHeader* NativeHeaderNamed(std::string_view header) {
  for (const NativeHeader& n : kNativeHeaders)
    if (n.prefix ? header.substr(0, n.name.size()) == n.name : header == n.name) return &n;
  return nullptr;
}

bool NativeAllowed(std::string_view path, NativeKind kind) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path serves as the
  // name.
  const std::string_view name = path.substr(path.rfind('/') + 1);
  for (const NativeRoom& room : kNativeRooms)
    if (path.substr(0, room.folder.size()) == room.folder && name.find(room.nameHas) != std::string_view::npos &&
        (room.kinds & kind))
      return true;
  return false;
}

// The given rank is itself included: for rank 2 the text is "engine, app_core, game, ui", in the
// order of the table.
std::string LayersBelow(int rank) {
  std::string out;
  for (const Layer& layer : kLayers)
    if (layer.rank <= rank) out += (out.empty() ? "" : ", ") + std::string(layer.top);
  return out;
}

// Strongly connected folders (Tarjan), each with more than one member.
std::vector<std::vector<std::string>> FolderCycles(const std::map<std::string, std::set<std::string>>& graph) {
  // index is the order in which a folder was first visited; low is the smallest index found
  // reachable from it among the folders still on the stack. A folder whose two numbers stay equal
  // is the root of its component.
  std::map<std::string, int> index, low;
  std::set<std::string> onStack;
  std::vector<std::string> stack;
  std::vector<std::vector<std::string>> cycles;
  int next = 0;
  // Held in a std::function captured by reference so that the lambda can call itself.
  std::function<void(const std::string&)> visit = [&](const std::string& v) {
    index[v] = low[v] = next++;
    stack.push_back(v);
    onStack.insert(v);
    // A folder that is only included by others has no entry of its own in the graph, so it is
    // looked up with find and treated as having no edges.
    if (auto it = graph.find(v); it != graph.end())
      for (const std::string& w : it->second) {
        if (!index.count(w)) {
          visit(w);
          low[v] = std::min(low[v], low[w]);
        } else if (onStack.count(w)) {
          // Only folders still on the stack count. One already popped belongs to a finished
          // component, and taking its index would wrongly join the two.
          low[v] = std::min(low[v], index[w]);
        }
      }
    // A lower number means an earlier folder is the root, so v stays on the stack for that folder
    // to collect. With anim -> tween -> fx -> anim the indexes are 0, 1 and 2; fx sees anim and
    // gets low 0, tween takes over that 0, and anim, the root, pops all three.
    if (low[v] != index[v]) return;
    std::vector<std::string> component;
    std::string w;
    do {
      w = stack.back();
      stack.pop_back();
      onStack.erase(w);
      component.push_back(w);
    } while (w != v);
    // A component of one folder is no cycle here, because CheckIncludes records no edge from a
    // folder to itself.
    if (component.size() > 1) {
      std::sort(component.begin(), component.end());
      cycles.push_back(std::move(component));
    }
  };
  for (const auto& [v, _] : graph)
    if (!index.count(v)) visit(v);
  return cycles;
}

using FolderEdges = std::map<std::pair<std::string, std::string>, Include>;  // the first include of each

// Runs in two passes: the first judges each include by itself and gathers the folder edges, the
// second looks for cycles among them. Breaches therefore come out with the cycles last, not sorted
// by file. When given, `edgesOut` receives every recorded edge, the allowed ones included, as
// UnusedAllowances needs.
std::vector<Breach> CheckIncludes(const std::vector<SourceFile>& files, FolderEdges* edgesOut = nullptr) {
  // Filled completely before any file is read, since an include may name a file that comes later
  // in the list.
  std::set<std::string> known;
  for (const SourceFile& f : files) known.insert(f.path);

  std::vector<Breach> breaches;
  FolderEdges edges;
  for (const SourceFile& file : files) {
    const Layer* own = LayerOf(file.path);
    for (const Include& inc : ReadIncludes(file, known)) {
      // Only an angled name that resolves to none of our files counts as native, so a header of
      // ours with a matching name is not mistaken for the library's.
      if (const NativeHeader* native = NativeHeaderNamed(inc.header); native && inc.angled && inc.target.empty() &&
                                                                     !NativeAllowed(file.path, native->kind)) {
        breaches.push_back({file.path, inc.line,
                            "includes <" + inc.header + "> (" + std::string(native->what) +
                                "): native headers belong in engine/platform, engine/render, the audio device "
                                "back-end or the SQLite preference back-end"});
      }
      if (inc.target.empty()) continue;
      const Layer* theirs = LayerOf(inc.target);
      if (own && theirs && theirs->rank > own->rank) {
        breaches.push_back({file.path, inc.line,
                            "includes " + inc.target + ", a layer above: " + std::string(own->top) +
                                " may use only " + LayersBelow(own->rank)});
        // The include is already reported, so it is kept out of the edges; otherwise the same line
        // could be reported again as part of a cycle.
        continue;
      }
      const std::string from = FolderOf(file.path), to = FolderOf(inc.target);
      // try_emplace keeps the first include seen for a pair of folders, so a cycle is reported at
      // one line per edge however many includes make it.
      if (from != to) edges.try_emplace({from, to}, inc);
    }
  }

  // The allowed edges are left out of the graph only. They remain in `edges`, where
  // UnusedAllowances must find them.
  std::map<std::string, std::set<std::string>> graph;
  for (const auto& [edge, inc] : edges) {
    const bool allowed = std::any_of(std::begin(kTwoWayByDesign), std::end(kTwoWayByDesign),
                                     [&](const AllowedEdge& a) { return a.Matches(edge.first, edge.second); });
    if (!allowed) graph[edge.first].insert(edge.second);
  }
  for (const std::vector<std::string>& cycle : FolderCycles(graph)) {
    const std::set<std::string> members(cycle.begin(), cycle.end());
    std::string names;
    for (const std::string& m : cycle) names += (names.empty() ? "" : ", ") + m;
    for (const auto& [edge, inc] : edges) {
      // Every edge inside the component is reported, not just one, since any of them may be the
      // one to remove.
      if (!members.count(edge.first) || !members.count(edge.second)) continue;
      // An allowed edge can still join two members of a cycle that other edges form; it is absent
      // from the graph and so is not blamed.
      if (!graph[edge.first].count(edge.second)) continue;
      breaches.push_back({inc.file, inc.line,
                          "includes " + inc.target + ": " + edge.first + " -> " + edge.second +
                              " closes a cycle between the folders " + names +
                              " (break it, or list it as a two-way call the design fixes)"});
    }
  }
  // Moved out last, because the loops above still read the edges.
  if (edgesOut) *edgesOut = std::move(edges);
  return breaches;
}

// A listed two-way call whose include is gone would let a new cycle in unnoticed.
std::vector<std::string> UnusedAllowances(const FolderEdges& edges) {
  // An entry with a star counts as used as soon as one folder pair fits it. The edges should come
  // from the whole tree; on a partial one, entries whose folders are absent are listed as unused.
  std::vector<std::string> unused;
  for (const AllowedEdge& a : kTwoWayByDesign)
    if (std::none_of(edges.begin(), edges.end(),
                     [&](const auto& e) { return a.Matches(e.first.first, e.first.second); }))
      unused.push_back(std::string(a.from) + " -> " + std::string(a.to));
  return unused;
}

std::vector<SourceFile> ReadTree(const fs::path& root) {
  std::vector<SourceFile> files;
  for (std::string_view top : kCheckedTops) {
    const fs::path dir = root / top;
    // A missing folder is passed over in silence; the source tree test guards against a wrong root
    // by requiring more than 100 files.
    if (!fs::exists(dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp" && ext != ".hpp" && ext != ".inl") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      // Paths are made relative to the root with '/' separators, the form that the layer, room and
      // allowance tables are compared with.
      files.push_back({fs::relative(entry.path(), root).generic_string(), text.str()});
    }
  }
  // Directory iteration has no fixed order. Sorting makes the include kept for each folder edge,
  // and so the reported lines, the same on each run.
  std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  return files;
}

TEST(IncludeRules, TheSourceTreeKeepsItsLayersFoldersAndNativeRooms) {
  const fs::path root = SK_SOURCE_ROOT_DIR;
  const std::vector<SourceFile> files = ReadTree(root);
  // An assertion rather than an expectation: on an empty tree the test would go on to report every
  // allowance as unused and hide the real cause.
  ASSERT_GT(files.size(), 100u) << "the sources were not found under " << root;
  FolderEdges edges;
  for (const Breach& b : CheckIncludes(files, &edges))
    ADD_FAILURE_AT((root / b.file).c_str(), b.line) << b.file << ":" << b.line << ": " << b.message;
  for (const std::string& edge : UnusedAllowances(edges))
    ADD_FAILURE() << "the two-way call " << edge << " is listed as allowed but no longer made: remove it from the list";
}

// The checker itself, on small made-up trees: what each rule catches and what it lets through.
TEST(IncludeRules, EachRuleCatchesItsBreachAndPassesTheRest) {
  struct Case {
    const char* name;
    std::vector<SourceFile> files;
    std::vector<std::string> expected;  // "file:line" of each breach
  };
  const std::vector<Case> cases = {
      {"an include down a layer and within one",
       {{"engine/core/a.h", ""},
        {"app_core/data/b.h", "#include \"engine/core/a.h\"\n"},
        {"ui/c.h", "#include \"app_core/data/b.h\"\n#include \"game/flow/d.h\"\n"},
        {"game/flow/d.h", "#include \"engine/core/a.h\"\n"}},
       {}},
      {"an include up a layer, at its line",
       {{"engine/core/a.h", "// the clock\n\n#include \"app_core/data/b.h\"\n"}, {"app_core/data/b.h", ""}},
       {"engine/core/a.h:3"}},
      {"the game layer is above app_core, app above the game",
       {{"app_core/data/b.h", "#include \"ui/c.h\"\n"}, {"ui/c.h", "#include \"app/run.h\"\n"}, {"app/run.h", ""}},
       {"app_core/data/b.h:1", "ui/c.h:1"}},
      {"a neighbour named without its folder is resolved",
       {{"engine/fx/a.cpp", "#include \"a.h\"\n#include \"../anim/s.h\"\n"},
        {"engine/fx/a.h", ""},
        {"engine/anim/s.h", "#include \"engine/fx/a.h\"\n"}},
       {"engine/anim/s.h:1", "engine/fx/a.cpp:2"}},
      {"a cycle between three folders names each edge",
       {{"engine/fx/a.h", "#include \"engine/anim/b.h\"\n"},
        {"engine/anim/b.h", "#include \"engine/tween/c.h\"\n"},
        {"engine/tween/c.h", "\n#include \"engine/fx/a.h\"\n"},
        {"engine/core/d.h", ""}},
       {"engine/anim/b.h:1", "engine/fx/a.h:1", "engine/tween/c.h:2"}},
      {"native headers only in their rooms",
       {{"engine/platform/window.cpp", "#include <SDL2/SDL.h>\n#include <thread>\n#include <sys/socket.h>\n"},
        {"engine/render/draw.cpp", "#include <GLES3/gl3.h>\n#include <EGL/egl.h>\n"},
        {"engine/audio/openal_audio_device.cpp", "#include <AL/al.h>\n"},
        {"engine/audio/sound_source.cpp", "#include <AL/al.h>\n"},
        {"engine/prefs/sqlite_prefs_backend.cpp", "#include <sqlite3.h>\n#include <thread>\n"},
        {"engine/prefs/prefs_store.cpp", "#include <sqlite3.h>\n"},
        {"engine/net/echo_probe.cpp", "#include <netdb.h>\n#include <mutex>\n#include <threads.h>\n"},
        {"game/flow/clock.cpp", "#include <thread>\n#include <unistd.h>\n"},
        {"app/main.cpp", "#include <SDL.h>\n"}},
       {"app/main.cpp:1", "engine/audio/sound_source.cpp:1", "engine/net/echo_probe.cpp:1",
        "engine/prefs/prefs_store.cpp:1", "engine/prefs/sqlite_prefs_backend.cpp:2", "game/flow/clock.cpp:1"}},
      {"includes in comments are not read",
       {{"engine/core/a.h", "/* an example:\n#include \"app/run.h\"\n*/\n// #include \"app/run.h\"\n"},
        {"app/run.h", ""}},
       {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> found;
    // The allowance list is not checked here, since these small trees make hardly any of the
    // listed calls.
    for (const Breach& b : CheckIncludes(c.files)) found.push_back(b.file + ":" + std::to_string(b.line));
    // Breaches arrive in the order of the checks, so they are sorted as text; each `expected` list
    // must be written in that same order.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.expected) << c.name;
  }
}

TEST(IncludeRules, ADesignedTwoWayCallIsAllowedAndReportedWhenNoLongerMade) {
  const std::vector<SourceFile> twoWay = {{"game/flow/a.cpp", "#include \"game/player/b.h\"\n"},
                                          {"game/player/b.h", "#include \"game/flow/a.h\"\n"},
                                          {"game/flow/a.h", ""}};
  FolderEdges edges;
  // Only game/flow -> game/player is listed. Dropping it leaves the single edge back from
  // game/player, which closes no cycle.
  EXPECT_TRUE(CheckIncludes(twoWay, &edges).empty());
  const std::vector<std::string> unused = UnusedAllowances(edges);
  EXPECT_EQ(std::count(unused.begin(), unused.end(), "game/flow -> game/player"), 0);
  // No file of this tree is in ui, so the entry from game/player to ui has no include behind it
  // and must be reported once.
  EXPECT_EQ(std::count(unused.begin(), unused.end(), "game/player -> ui"), 1);
}

}  // namespace
}  // namespace sk
