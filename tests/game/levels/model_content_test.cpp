// The shipped models and animations hold together: every asset a prefab, scene or level names is there, every
// animator name the game's code sets or plays is in a graph with the right type, every animated path names an
// object below its animator, and the model facts a player sees are measured as numbers.
#include "engine/anim/anim_assets.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_graph.h"
#include "engine/serial/assets.h"
#include "engine/serial/json.h"
#include "tests/game/levels/shipped_assets.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace sk {
namespace {

namespace fs = std::filesystem;

// Checks the shipped assets as JSON text and loaded animation graphs, without running a scene. The
// helpers list the content files, visit the strings or objects inside them, and look up a child or
// component by name, giving null when there is none. The reference tests follow names from content
// to files, from source code to graphs and from clip tracks to objects, and they count what they
// found so that an empty walk cannot pass. The remaining tests read sizes, positions and materials
// out of particular scene and prefab files.
const fs::path kAssets(SK_SOURCE_ASSETS_DIR);

// With exceptions turned off, a missing or malformed file gives a discarded value instead of a
// throw. Such a value answers false to contains(), so a caller that tests only for a key skips the
// file.
Json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return Json::parse(in, nullptr, false);
}

// A file that cannot be opened gives an empty text, in which the search patterns find nothing.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Goes into subfolders too. The order is whatever the file system gives, so callers must not
// depend on it.
std::vector<fs::path> ContentFiles() {
  std::vector<fs::path> out;
  for (const char* folder : {"prefabs", "scenes", "levels"})
    for (const auto& e : fs::recursive_directory_iterator(kAssets / folder))
      if (e.path().extension() == ".json") out.push_back(e.path());
  return out;
}

// Goes depth first through values only: the keys of an object are not passed to f, and numbers,
// booleans and nulls are ignored.
void ForEachString(const Json& j, const std::function<void(const std::string&)>& f) {
  if (j.is_string()) f(j.get<std::string>());
  if (j.is_array() || j.is_object())
    for (const Json& v : j) ForEachString(v, f);
}

// Calls f for every object of a scene or prefab file with its path of names from the file's top.
void ForEachObject(const Json& object, const std::string& path, const std::function<void(const Json&, const std::string&)>& f) {
  // A parent is visited before its children. For Player with a child Model that holds Head, f gets
  // the paths Player, Player/Model and Player/Model/Head.
  const std::string here = path.empty() ? object.value("name", "") : path + "/" + object.value("name", "");
  f(object, here);
  if (object.contains("children"))
    for (const Json& c : object["children"]) ForEachObject(c, here, f);
}

// Looks at direct children only and takes the first with the name. The pointer leads into the
// caller's JSON, so that document must outlive it.
const Json* Child(const Json& object, const std::string& name) {
  if (!object.contains("children")) return nullptr;
  for (const Json& c : object["children"])
    if (c.value("name", "") == name) return &c;
  return nullptr;
}

// Takes the first component of the type, with the same lifetime rule as Child.
const Json* Component(const Json& object, const std::string& type) {
  if (!object.contains("components")) return nullptr;
  for (const Json& c : object["components"])
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

TEST(ModelContent, EveryAssetTheContentNamesIsThere) {
  // Only strings that start with one of these folders count as asset names. A bare prefab name
  // such as Crab, or scenery/Palm, does not match and is not checked here.
  const std::regex named("^(materials|anim|prefabs|textures|sounds|shaders)/[A-Za-z0-9_/.-]+$");
  size_t seen = 0;
  for (const fs::path& file : ContentFiles()) {
    const Json j = ReadJson(file);
    ASSERT_FALSE(j.is_discarded()) << file;
    ForEachString(j, [&](const std::string& s) {
      if (!std::regex_match(s, named)) return;
      ++seen;
      // Content may name an asset with or without its extension: anim/crab is tried as it stands,
      // then as anim/crab.json, then as anim/crab.png.
      const fs::path p = kAssets / s;
      EXPECT_TRUE(fs::exists(p) || fs::exists(p.string() + ".json") || fs::exists(p.string() + ".png"))
          << file.filename().string() << " names " << s << ", which is not in the assets folder";
    });
  }
  EXPECT_GT(seen, 50u) << "the walk found the content's asset names";
}

// Every graph that an Animator of the content names, by file name without folder ("crab").
std::vector<std::shared_ptr<AnimationGraph>> AllGraphs() {
  // Takes every entry of the anim folder by its stem, so anim/crab.json is loaded as anim/crab. A
  // graph that fails to load is reported and left out, so callers can use each pointer without a
  // null check.
  std::vector<std::shared_ptr<AnimationGraph>> out;
  for (const auto& e : fs::directory_iterator(kAssets / "anim")) {
    std::string error;
    auto g = Assets::Load<AnimationGraph>("anim/" + e.path().stem().string(), &error);
    EXPECT_TRUE(g) << error;
    if (g) out.push_back(g);
  }
  return out;
}

TEST(ModelContent, EveryAnimatorNameTheGameUsesIsInAGraphWithItsType) {
  test::ShippedAssets assets;
  const auto graphs = AllGraphs();
  // One graph with the name and the type is enough, whichever animator the call is made on. A
  // graph that has the name with another type does not end the search.
  auto param = [&](const std::string& name, AnimParamType type) {
    for (const auto& g : graphs) {
      const int i = g->FindParam(name);
      if (i >= 0 && g->parameters[i].type == type) return true;
    }
    return false;
  };
  auto state = [&](const std::string& name) {
    for (const auto& g : graphs)
      if (g->FindState(name) >= 0) return true;
    return false;
  };
  // States without a clip are passed over here; the test of states and tracks reports them.
  auto eventMethod = [&](const std::string& name) {
    for (const auto& g : graphs)
      for (const AnimState& s : g->states)
        if (s.clip)
          for (const ClipEvent& e : s.clip->events)
            if (e.method == name) return true;
    return false;
  };

  // Names set through an animator in the code (a material's SetFloat takes a constant, not a literal).
  const std::regex call(R"((?:animator|model|cameraAnimator)\s*->\s*(SetBool|SetTrigger|SetInteger|SetFloat|Play)\(\s*\"([^\"]+)\")");
  // Animation events arrive at methods the behaviours register by name.
  const std::regex method(R"(v\.Method\(\"([^\"]+)\")");
  // The source folders are looked for beside the assets folder.
  const fs::path source = kAssets.parent_path();
  size_t calls = 0;
  // Filled from all files first and compared with the events only after the walk, since a clip's
  // event and the behaviour that takes it are not tied to one file.
  std::set<std::string> methods;
  for (const char* folder : {"game", "ui"})
    for (const auto& e : fs::recursive_directory_iterator(source / folder)) {
      if (e.path().extension() != ".cpp") continue;
      const std::string text = ReadText(e.path());
      // For animator->SetTrigger("win") the first group gives SetTrigger and the second gives win.
      // The receiver's name has no word boundary before it, so _animator-> matches as well. The
      // iterator points into text, which must therefore stay alive and unchanged during the loop.
      for (std::sregex_iterator m(text.begin(), text.end(), call), end; m != end; ++m) {
        ++calls;
        const std::string kind = (*m)[1], name = (*m)[2];
        SCOPED_TRACE(e.path().filename().string() + ": " + kind + "(\"" + name + "\")");
        // The setter decides the parameter type that is required, while Play is looked up among
        // the states. A wrong type fails just like a missing name.
        if (kind == "SetBool") {
          EXPECT_TRUE(param(name, AnimParamType::Bool));
        }
        if (kind == "SetTrigger") {
          EXPECT_TRUE(param(name, AnimParamType::Trigger));
        }
        if (kind == "SetInteger") {
          EXPECT_TRUE(param(name, AnimParamType::Int));
        }
        if (kind == "SetFloat") {
          EXPECT_TRUE(param(name, AnimParamType::Float));
        }
        if (kind == "Play") {
          EXPECT_TRUE(state(name));
        }
      }
      for (std::sregex_iterator m(text.begin(), text.end(), method), end; m != end; ++m) methods.insert((*m)[1]);
    }
  // Without this floor, a moved folder or a changed way of writing the calls would let the test
  // pass with nothing checked.
  EXPECT_GE(calls, 20u) << "the walk found the game's animator calls";
  // The rivals' podium triggers are passed along as a variable.
  for (const char* t : {"win", "mid", "sad"}) EXPECT_TRUE(param(t, AnimParamType::Trigger)) << t;
  // These three are checked from both ends: some clip must send the event and some behaviour must
  // register the method.
  for (const char* ev : {"SpawnLeft", "SpawnRight", "OnEndPouring"}) {
    EXPECT_TRUE(eventMethod(ev)) << "no clip calls " << ev;
    EXPECT_TRUE(methods.count(ev)) << "no behaviour takes " << ev;
  }
  // Every event a clip sends has a behaviour to take it.
  for (const auto& g : graphs)
    for (const AnimState& s : g->states)
      if (s.clip) {
        // The braces keep the if inside the gtest macro apart from the if around the loop.
        for (const ClipEvent& e : s.clip->events) {
          EXPECT_TRUE(methods.count(e.method)) << g->name << ": " << e.method;
        }
      }
}

TEST(ModelContent, EveryStateHasAClipAndEveryTrackNamesAnObjectBelowItsAnimator) {
  test::ShippedAssets assets;
  size_t animators = 0;
  for (const fs::path& file : ContentFiles()) {
    const Json j = ReadJson(file);
    // An unreadable file also ends here, because it has no keys; the asset name test is the one
    // that reports it.
    if (!j.contains("objects")) continue;
    for (const Json& top : j["objects"])
      ForEachObject(top, "", [&](const Json& object, const std::string& where) {
        const Json* animator = Component(object, "Animator");
        if (!animator) return;
        ++animators;
        // The fields entry must be present, since operator[] on const JSON cannot add a missing
        // key. A left-out _graph gives an empty path, which is then handed to the loader.
        const std::string graphPath = (*animator)["fields"].value("_graph", "");
        std::string error;
        auto g = Assets::Load<AnimationGraph>(graphPath, &error);
        // A failed assert leaves only this lambda, so the walk goes on to the next object.
        ASSERT_TRUE(g) << error;
        for (const AnimState& s : g->states) {
          EXPECT_TRUE(s.clip) << where << ": state " << s.name << " of " << graphPath << " has no motion";
          if (!s.clip) continue;
          for (const ClipTrack& t : s.clip->tracks) {
            // The search starts at the object that carries the animator, so a track with an empty
            // path stands for that object itself and passes.
            const Json* at = &object;
            std::stringstream parts(t.path);
            // Takes one name per level: Model/Head looks for Model among the children, then for
            // Head among Model's. The loop stops at the first missing name with a null pointer.
            // Only the file's own JSON is searched; a nested prefab is not opened.
            for (std::string part; at && std::getline(parts, part, '/');) at = Child(*at, part);
            EXPECT_TRUE(at) << file.filename().string() << ": " << where << " plays " << s.name << ", whose track "
                            << t.path << " names no object below it";
          }
        }
      });
  }
  EXPECT_GE(animators, 10u);
}

// A left-out key gives the fallback. The callers pass an empty vector, so a missing position
// counts as zero.
glm::vec3 Vec(const Json& j, const char* key, glm::vec3 fallback) {
  if (!j.contains(key)) return fallback;
  return {j[key][0].get<float>(), j[key][1].get<float>(), j[key][2].get<float>()};
}

TEST(ModelContent, TheContestantIsAboutOneEightyTallWithAHeadOfASixth) {
  const Json scene = ReadJson(kAssets / "scenes/Game.json");
  const Json* player = nullptr;
  for (const Json& o : scene["objects"])
    if (o.value("name", "") == "Player") player = &o;
  ASSERT_TRUE(player);
  const Json* model = Child(*player, "Model");
  ASSERT_TRUE(model);
  const Json* head = Child(*model, "Head");
  const Json* foot = Child(*model, "LeftFoot");
  ASSERT_TRUE(head && foot);
  // Heights are found by adding local y offsets down the chain, which holds only while Player and
  // Model are neither scaled nor tilted.
  const float base = Vec(*player, "position", {}).y + Vec(*model, "position", {}).y;
  const float headSize = (*Component(*head, "MeshShape"))["fields"]["size"][1].get<float>();
  // The head's position is taken as its centre, so half of its size lies above it.
  const float top = base + Vec(*head, "position", {}).y + headSize / 2;
  const float sole = base + Vec(*foot, "position", {}).y - 0.04f;  // the foot's dummy sits on the sole's top
  const float height = top - sole;
  // Accepts 1.7 to 1.9.
  EXPECT_NEAR(height, 1.8f, 0.1f);
  // Accepts a share of about 0.137 to 0.197. At a height of 1.8 a head of 0.3 gives 0.167, and
  // heads from about 0.25 to 0.35 pass.
  EXPECT_NEAR(headSize / height, 1.f / 6.f, 0.03f);
}

TEST(ModelContent, TheShadeDiscOnTheSandCoversExactlyTheShadeZone) {
  // Copied out as a value, because the parsed document is a temporary; zone and disc point into
  // this copy.
  const Json shade = ReadJson(kAssets / "prefabs/Shade.json")["objects"][0];
  const Json* zone = Component(shade, "BoxCollider");
  const Json* disc = Child(shade, "ShadeOnSand");
  ASSERT_TRUE(zone && disc);
  const Json& size = (*zone)["fields"]["_size"];
  const Json& discSize = (*Component(*disc, "MeshShape"))["fields"]["size"];
  // Only the two ground axes, 0 and 2, are compared. The heights may differ, and the positions are
  // not looked at.
  EXPECT_FLOAT_EQ(discSize[0].get<float>(), size[0].get<float>());
  EXPECT_FLOAT_EQ(discSize[2].get<float>(), size[2].get<float>());
}

TEST(ModelContent, RivalsStandingTogetherDifferByHairAndSwimsuit) {
  const Json finish = ReadJson(kAssets / "prefabs/Finish.json")["objects"][0];
  const Json* rivals = Child(finish, "Rivals");
  ASSERT_TRUE(rivals);
  size_t girls = 0;
  for (const Json& group : (*rivals)["children"]) {
    // Started afresh for each group, so rivals of different groups may look alike.
    std::set<std::pair<std::string, std::string>> looks;
    for (const Json& girl : group["children"]) {
      ++girls;
      const Json* hair = Child(girl, "Hair");
      const Json* suit = Child(girl, "SuitTop");
      ASSERT_TRUE(hair && suit) << girl.value("name", "");
      // Only the renderer's first material counts as the look.
      auto material = [](const Json& o) { return (*Component(o, "Renderer"))["fields"]["materials"][0].get<std::string>(); };
      // The insert fails only when both materials repeat. Two rivals with the same hair pass if
      // their suits differ, and the other way round.
      EXPECT_TRUE(looks.insert({material(*hair), material(*suit)}).second)
          << girl.value("name", "") << " looks like another rival of " << group.value("name", "");
    }
  }
  EXPECT_GE(girls, 2u);
}

}  // namespace
}  // namespace sk
