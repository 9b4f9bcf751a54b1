// Both JSON converters reading any text as a kind of value the preference managers store (the first byte
// picks it): a read either gives a value or fails with one JsonError line naming the converter, never
// anything else. A value read writes back to text that reads as the same value; for a reflected struct
// both converters write the same text and each reads what the other wrote (first byte 128 and above).
#include "app_core/data/json_client.h"
#include "engine/core/color.h"
#include "engine/core/scene_object.h"
#include "engine/serial/reflect.h"
#include "fuzz_support.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sk::fuzz {

enum class Outfit { Hat, Shades, Sandals };

}  // namespace sk::fuzz

SK_ENUM(sk::fuzz::Outfit, Hat, Shades, Sandals)

namespace sk::fuzz {

struct Wardrobe {
  std::string owner = "Sunny";
  int coins = 0;
  float tan = 0.0f;
  bool vip = false;
  std::vector<int> levels;
  Outfit favourite = Outfit::Hat;
  void Reflect(FieldVisitor& v) {
    v.Field("owner", owner);
    v.Field("coins", coins);
    v.Field("tan", tan);
    v.Field("vip", vip);
    v.Field("levels", levels);
    v.Field("favourite", favourite);
  }
  bool operator==(const Wardrobe&) const = default;
};

struct SaveSlot {
  int level = 1;
  int64_t score = 0;
  uint16_t stars = 0;
  double playTime = 0;
  Wardrobe wardrobe;
  std::vector<Wardrobe> history;
  std::vector<std::string> tags;
  Color tint = Color::White;
  glm::vec3 checkpoint{0.f};
  void Reflect(FieldVisitor& v) {
    v.Field("level", level);
    v.Field("score", score);
    v.Field("stars", stars);
    v.Field("playTime", playTime);
    v.Field("wardrobe", wardrobe);
    v.Field("history", history);
    v.Field("tags", tags);
    v.Field("tint", tint);
    v.Field("checkpoint", checkpoint);
  }
  bool operator==(const SaveSlot&) const = default;
};

// Plain JSON names no objects, so a read of this must fail.
struct WithReference {
  Ref<SceneObject> target;
  void Reflect(FieldVisitor& v) { v.Field("target", target); }
};

namespace {

const char* NameOf(const IJsonConverter& c, const IJsonConverter& engineClient) {
  return &c == &engineClient ? "EngineJsonClient" : "LibraryJsonClient";
}

template <class T>
bool TryRead(const IJsonConverter& client, std::string_view text, T& out, const char* clientName) {
  try {
    out = client.template Deserialize<T>(text);
    return true;
  } catch (const JsonError& e) {
    const std::string what = e.what();
    Check(what.find('\n') == std::string::npos, "a JsonError of more than one line", what);
    Check(what.rfind(clientName, 0) == 0, "a JsonError that does not name the converter", what);
    return false;
  }
}

template <class T>
void RoundTrip(const IJsonConverter& client, const T& value, const char* clientName) {
  std::string written;
  try {
    written = client.Serialize(value);
  } catch (const JsonError& e) {
    Broken("a value that was read cannot be written", e.what());
  }
  T back{};
  if (!TryRead(client, written, back, clientName)) Broken("a written value does not read back", written);
  if constexpr (std::equality_comparable<T>) Check(back == value, "a value read back differs", written);
}

template <class T>
void Each(const IJsonConverter& engineClient, const IJsonConverter& libraryClient, std::string_view text) {
  for (const IJsonConverter* client : {&engineClient, &libraryClient}) {
    const char* name = NameOf(*client, engineClient);
    T value{};
    if (TryRead(*client, text, value, name)) RoundTrip(*client, value, name);
  }
}

}  // namespace
}  // namespace sk::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sk::fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sk;
  using namespace sk::fuzz;
  static EngineJsonClient engineClient;
  static LibraryJsonClient libraryClient;
  // The first byte picks the kind of value, the rest is the text: one kind per run keeps runs fast, as
  // every refused text costs an exception in each converter.
  if (size == 0) return 0;
  const uint8_t kind = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (kind % 16) {
    case 0: Each<SaveSlot>(engineClient, libraryClient, text); break;
    case 1: Each<Wardrobe>(engineClient, libraryClient, text); break;
    case 2: Each<int>(engineClient, libraryClient, text); break;
    case 3: Each<int64_t>(engineClient, libraryClient, text); break;
    case 4: Each<uint8_t>(engineClient, libraryClient, text); break;
    case 5: Each<unsigned>(engineClient, libraryClient, text); break;
    case 6: Each<float>(engineClient, libraryClient, text); break;
    case 7: Each<double>(engineClient, libraryClient, text); break;
    case 8: Each<bool>(engineClient, libraryClient, text); break;
    case 9: Each<std::string>(engineClient, libraryClient, text); break;
    case 10: Each<std::vector<int>>(engineClient, libraryClient, text); break;
    case 11: Each<std::vector<float>>(engineClient, libraryClient, text); break;
    case 12: Each<std::vector<std::vector<int>>>(engineClient, libraryClient, text); break;
    case 13: Each<std::vector<std::string>>(engineClient, libraryClient, text); break;
    case 14: Each<Outfit>(engineClient, libraryClient, text); break;
    case 15: Each<Color>(engineClient, libraryClient, text); break;
  }
  if (kind < 128) return 0;

  for (const IJsonConverter* client : {static_cast<const IJsonConverter*>(&engineClient),
                                       static_cast<const IJsonConverter*>(&libraryClient)}) {
    WithReference r;
    if (TryRead(*client, text, r, NameOf(*client, engineClient)))
      Check(text.find_first_not_of(" \t\r\n") == std::string_view::npos || r.target.Get() == nullptr,
            "a reference was read from plain JSON", std::string(text));
  }

  // A reflected struct: the same text from both, and each reads the other's.
  SaveSlot slot;
  bool read = TryRead(engineClient, text, slot, "EngineJsonClient");
  if (!read) read = TryRead(libraryClient, text, slot, "LibraryJsonClient");
  if (read) {
    const std::string byEngine = engineClient.Serialize(slot);
    const std::string byLibrary = libraryClient.Serialize(slot);
    Check(byEngine == byLibrary, "the converters write a struct differently", byEngine + "  vs  " + byLibrary);
    SaveSlot crossed;
    if (!TryRead(libraryClient, byEngine, crossed, "LibraryJsonClient") || !(crossed == slot))
      Broken("the library converter does not read what the engine converter wrote", byEngine);
    if (!TryRead(engineClient, byLibrary, crossed, "EngineJsonClient") || !(crossed == slot))
      Broken("the engine converter does not read what the library converter wrote", byLibrary);
  }
  return 0;
}
