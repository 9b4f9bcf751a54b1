// Object-tree files (scenes, levels, prefab placements) from any bytes: the loader either builds every root
// or none and gives one error line naming the file; what it builds saves to a document that loads again,
// and copies like a placed prefab. The fuzz assets folder holds prefabs that nest, carry references and
// place themselves, so placements and overrides are reached as well as plain objects. The same bytes are
// also loaded as a prefab file of their own (prefabs/Fuzz.json, which may place itself).
#include "engine/anim/gradient.h"
#include "engine/anim/response_curve.h"
#include "engine/core/color.h"
#include "engine/core/engine.h"
#include "engine/core/scene_event.h"
#include "engine/fx/particle_values.h"
#include "engine/serial/assets.h"
#include "engine/serial/prefab.h"
#include "engine/serial/scene_file.h"
#include "fuzz_support.h"

#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace sk::fuzz {

enum class FuzzMood { Calm, Angry, Sleepy };
enum class FuzzParts : unsigned { None = 0, Head = 1, Body = 2, Feet = 4 };

}  // namespace sk::fuzz

SK_ENUM(sk::fuzz::FuzzMood, Calm, Angry, Sleepy)
SK_FLAGS(sk::fuzz::FuzzParts, None, Head, Body, Feet)

namespace sk::fuzz {

struct FuzzPoint {
  glm::vec3 at{0.f};
  float weight = 1;
  void Reflect(FieldVisitor& v) {
    v.Field("at", at);
    v.Field("weight", weight);
  }
};

class FuzzClaw : public Component {
  SK_COMPONENT(FuzzClaw)
 public:
  int strength = 0;
  void Reflect(FieldVisitor& v) override { v.Field("strength", strength); }
};
SK_REGISTER_COMPONENT(FuzzClaw)

// One field of every kind the codecs know, so any field text a file may hold is read by something.
class FuzzKinds : public Behaviour {
  SK_COMPONENT(FuzzKinds)
 public:
  bool flag = false;
  int count = 0;
  uint8_t small = 0;
  int64_t big = 0;
  double precise = 0;
  float speed = 0;
  std::string label;
  FuzzMood mood = FuzzMood::Calm;
  FuzzParts parts = FuzzParts::None;
  glm::vec2 v2{0.f};
  glm::vec3 v3{0.f};
  glm::vec4 v4{0.f};
  glm::quat turn{1, 0, 0, 0};
  Color tint;
  std::vector<FuzzPoint> points;
  std::vector<std::vector<int>> grid;
  FuzzPoint anchor;
  Ref<SceneObject> target;
  Ref<FuzzClaw> claw;
  Ref<Transform> place;
  Ref<Component> any;
  Gradient gradient;
  ResponseCurve curve;
  FloatRange range;
  ColorRange colors;
  SceneEvent onPoke;
  DataValue extra;
  Asset<Prefab> spawn;
  void Reflect(FieldVisitor& v) override {
    v.Field("flag", flag);
    v.Field("count", count);
    v.Field("small", small);
    v.Field("big", big);
    v.Field("precise", precise);
    v.Field("speed", speed);
    v.Field("label", label);
    v.Field("mood", mood);
    v.Field("parts", parts);
    v.Field("v2", v2);
    v.Field("v3", v3);
    v.Field("v4", v4);
    v.Field("turn", turn);
    v.Field("tint", tint);
    v.Field("points", points);
    v.Field("grid", grid);
    v.Field("anchor", anchor);
    v.Field("target", target);
    v.Field("claw", claw);
    v.Field("place", place);
    v.Field("any", any);
    v.Field("gradient", gradient);
    v.Field("curve", curve);
    v.Field("range", range);
    v.Field("colors", colors);
    v.Field("onPoke", onPoke);
    v.Field("extra", extra);
    v.Field("spawn", spawn);
  }
};
SK_REGISTER_COMPONENT(FuzzKinds)

namespace {

using Roots = std::vector<std::unique_ptr<SceneObject>>;

std::vector<const SceneObject*> View(const Roots& roots) {
  std::vector<const SceneObject*> v;
  for (auto& r : roots) v.push_back(r.get());
  return v;
}

// Reads what was loaded the way a game would: curves and gradients evaluated, ranges picked.
void Touch(const SceneObject& o) {
  for (auto& c : o.Components()) {
    if (auto* k = dynamic_cast<const FuzzKinds*>(c.get())) {
      for (float t : {-1.f, 0.f, 0.25f, 0.5f, 1.f, 2.f}) {
        (void)k->curve.Evaluate(t);
        (void)ToColor32(k->gradient.Evaluate(t));
      }
      (void)k->range.Pick();
      (void)k->colors.Pick();
    }
  }
  for (auto& ch : o.Children()) Touch(*ch);
}

}  // namespace
}  // namespace sk::fuzz

namespace {
// A copy of the fuzz assets in a folder of this run's own, where each input is written as a prefab file.
std::filesystem::path g_prefabFile;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  namespace fs = std::filesystem;
  sk::fuzz::QuietLog();
  std::string pattern = (fs::temp_directory_path() / "sunkiss-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) sk::fuzz::Broken("cannot make a folder for the fuzz assets", pattern);
  const fs::path root = pattern;
  fs::copy(SK_FUZZ_ASSETS_DIR, root, fs::copy_options::recursive);
  g_prefabFile = root / "prefabs" / "Fuzz.json";
  sk::Assets::SetRoot(root.string());
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(g_prefabFile.parent_path().parent_path(), ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sk;
  using namespace sk::fuzz;
  static Engine engine;  // placed prefabs are copied by the current engine
  Assets::Clear();        // each input loads the prefabs afresh, so a run repeats exactly

  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // As a prefab: one object or an error line naming its file; a copy of what loads is made and dumped.
  {
    std::ofstream(g_prefabFile, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(size));
    std::string prefabError;
    std::shared_ptr<Prefab> prefab = Assets::Load<Prefab>(PrefabPath("Fuzz"), &prefabError);
    if (prefab) {
      (void)DumpObject(*engine.CloneDetached(prefab->Root()));
    } else {
      CheckErrorLine(prefabError, "prefabs/Fuzz.json");
    }
    Assets::Clear();
  }

  Roots roots;
  std::string error;
  if (!LoadObjectText(text, "fuzz.json", roots, error)) {
    Check(roots.empty(), "a failed load left roots behind");
    CheckErrorLine(error, "fuzz.json");
    return 0;
  }
  for (auto& r : roots) Touch(*r);

  // What was built saves, and the saved document loads again, unless the save itself warned that a
  // reference could not be written as a path that finds its object.
  Json saved;
  bool saveWarned = false;
  {
    LogCapture capture;
    saved = SaveObjects(View(roots));
    saveWarned = capture.Count(LogLevel::Warning) > 0;
  }
  Roots again;
  std::string againError;
  const bool reloaded = BuildObjects(saved, "saved.json", again, againError);
  if (!saveWarned) Check(reloaded, "a loaded tree saved to a document that does not load", againError);
  if (reloaded) {
    Check(again.size() == roots.size(), "the saved document has another number of roots");
  }

  // Copies, as Instantiate makes them, of every root; and their dumps for reading.
  for (auto& r : roots) {
    std::unique_ptr<SceneObject> copy = engine.CloneDetached(*r);
    Check(copy != nullptr, "a loaded root could not be copied");
    (void)DumpObject(*copy);
  }
  return 0;
}
