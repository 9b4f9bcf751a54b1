/*
 * Puts gradient keys in order, samples them, and converts gradients to and from JSON. Every key
 * list set on a gradient first has its times cleaned, sorted and cut to the limit, and sampling
 * relies on that order for its binary search. Colour and alpha go through the same search
 * separately, so their keys need not share times. Loading is stricter than setting keys in code:
 * it throws on input that would otherwise be repaired, and assigns the target only at the end, so
 * a failed load leaves it unchanged.
 */
#include "engine/anim/gradient.h"

#include "engine/core/log.h"
#include "engine/serial/data_json.h"
#include "engine/serial/field_codecs.h"

#include <algorithm>
#include <cmath>

namespace sk {
namespace {

// NaN needs its own test because it compares false with both bounds, so clamp would hand it back.
float CleanTime(float t) { return std::isnan(t) ? 0.f : std::clamp(t, 0.f, 1.f); }

template <class Key>
void Prepare(std::vector<Key>& keys, const char* kind) {
  // Times are cleaned before sorting, since a NaN would break the ordering that the sort requires.
  for (Key& k : keys) k.time = CleanTime(k.time);
  // Stability lets two keys at one time form a hard edge. With red then blue at 0.5 and later keys
  // after them, times just below 0.5 blend towards red, and 0.5 itself starts from blue.
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
  // The cut follows the sort, so the keys with the latest times go, wherever they stood in the
  // input. Ten keys at 0, 0.1 up to 0.9 lose those at 0.8 and 0.9.
  if (keys.size() > Gradient::kMaxKeys) {
    Log::Warning("a gradient holds at most {} {} keys; {} were given, the first {} are kept", Gradient::kMaxKeys,
                 kind, keys.size(), Gradient::kMaxKeys);
    keys.resize(Gradient::kMaxKeys);
  }
}

// Blend: linear between the keys around t. Fixed: the first key at or after t.
template <class Key, class Value, class Get, class Mix>
Value EvaluateKeys(const std::vector<Key>& keys, float t, GradientMode mode, Value fallback, Get get, Mix mix) {
  if (keys.empty()) return fallback;
  // These two returns also cover a single key, and they guarantee that the search below finds a
  // key with another one before it.
  if (t <= keys.front().time) return get(keys.front());
  if (t >= keys.back().time) return get(keys.back());
  // First key strictly after t; the one before it is at or before t.
  auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
  auto prev = next - 1;
  // With Fixed keys at 0, 0.5 and 1, t = 0.3 gives the key at 0.5, t = 0.5 gives that same key,
  // and t = 0.6 gives the key at 1.
  if (mode == GradientMode::Fixed) return prev->time == t ? get(*prev) : get(*next);
  float span = next->time - prev->time;  // > 0: prev->time <= t < next->time
  // Keys at 0.2 and 0.6 with t = 0.3 give a factor of 0.1 / 0.4 = 0.25.
  return mix(get(*prev), get(*next), (t - prev->time) / span);
}

}  // namespace

Gradient::Gradient() : Gradient({{Color::White, 0.f}, {Color::White, 1.f}}, {{1.f, 0.f}, {1.f, 1.f}}) {}

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
                   GradientMode mode)
    : mode_(mode) {
  SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  Prepare(colorKeys, "colour");
  Prepare(alphaKeys, "alpha");
  colorKeys_ = std::move(colorKeys);
  alphaKeys_ = std::move(alphaKeys);
}

Color Gradient::Evaluate(float t) const {
  t = CleanTime(t);
  // The alpha mixed here is a by-product and is overwritten from the alpha keys below. The
  // unclamped lerp suffices because the factor is already within 0..1.
  Color c = EvaluateKeys(
      colorKeys_, t, mode_, Color::White, [](const GradientColorKey& k) { return k.color; },
      [](Color a, Color b, float f) { return Color::LerpUnclamped(a, b, f); });
  c.a = EvaluateKeys(
      alphaKeys_, t, mode_, 1.f, [](const GradientAlphaKey& k) { return k.alpha; },
      [](float a, float b, float f) { return a + (b - a) * f; });
  return c;
}

// ---- JSON ----

DataValue FieldCodec<Gradient>::Save(const Gradient& g, SaveContext&) {
  // Colour keys are written without their alpha, so a key whose colour alpha is not 1 does not
  // compare equal after a round trip.
  Json colors = Json::array(), alphas = Json::array();
  for (const GradientColorKey& k : g.ColorKeys())
    colors.push_back({{"color", Json::array({k.color.r, k.color.g, k.color.b})}, {"time", k.time}});
  for (const GradientAlphaKey& k : g.AlphaKeys()) alphas.push_back({{"alpha", k.alpha}, {"time", k.time}});
  return ToDataValue(
      {{"colorKeys", colors}, {"alphaKeys", alphas}, {"mode", g.Mode() == GradientMode::Fixed ? "Fixed" : "Blend"}});
}

namespace {

// A throw skips the pop, here and in the loaders below, so the field path still points at the
// member that failed.
float KeyTime(const Json& key, LoadContext& c) {
  auto it = key.find("time");
  if (it == key.end()) throw FieldError("missing 'time'");
  c.fieldPath.push_back("time");
  float t = 0;
  FieldCodec<float>::Load(t, ViewOf(*it), c);
  // Written as a negated range test so that NaN is refused too.
  if (!(t >= 0.f && t <= 1.f)) throw FieldError("time " + it->dump() + " is outside 0..1");
  c.fieldPath.pop_back();
  return t;
}

void CheckMembers(const Json& key, const char* valueName) {
  if (!key.is_object()) throw FieldError("expected a key object, got " + JsonTypeName(key));
  for (auto it = key.begin(); it != key.end(); ++it)
    if (it.key() != "time" && it.key() != valueName)
      throw FieldError("unknown member '" + it.key() + "' (expected: " + valueName + ", time)");
}

template <class Key, class ReadValue>
std::vector<Key> LoadKeys(const Json& j, const char* listName, const char* valueName, LoadContext& c,
                          ReadValue read) {
  if (!j.is_array()) throw FieldError("expected a list of keys, got " + JsonTypeName(j));
  if (j.empty()) throw FieldError("a gradient needs at least one key in '" + std::string(listName) + "'");
  // Refused here, before the gradient is built, so the trimming in Prepare never applies to loaded
  // keys.
  if (j.size() > Gradient::kMaxKeys)
    throw FieldError("a gradient holds at most 8 keys in '" + std::string(listName) + "', got " +
                     std::to_string(j.size()));
  std::vector<Key> keys;
  for (size_t i = 0; i < j.size(); ++i) {
    c.fieldPath.push_back("[" + std::to_string(i) + "]");
    const Json& key = j[i];
    CheckMembers(key, valueName);
    auto v = key.find(valueName);
    if (v == key.end()) throw FieldError(std::string("missing '") + valueName + "'");
    Key k;
    // The value's name is on the path only while it is read; KeyTime then pushes its own, giving
    // paths such as colorKeys, [2], time.
    c.fieldPath.push_back(valueName);
    read(k, *v);
    c.fieldPath.pop_back();
    k.time = KeyTime(key, c);
    keys.push_back(k);
    c.fieldPath.pop_back();
  }
  return keys;
}

}  // namespace

void FieldCodec<Gradient>::Load(Gradient& g, DataView data, LoadContext& c) {
  const Json& j = JsonOf(data);
  if (!j.is_object()) throw FieldError("expected a gradient object, got " + JsonTypeName(j));
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "colorKeys" && it.key() != "alphaKeys" && it.key() != "mode")
      throw FieldError("unknown member '" + it.key() + "' (expected: colorKeys, alphaKeys, mode)");
  // Starts from a default gradient, not from g, so a list missing in the data does not inherit g's
  // earlier keys.
  Gradient out;
  std::vector<GradientColorKey> colors = out.ColorKeys();
  std::vector<GradientAlphaKey> alphas = out.AlphaKeys();
  if (auto it = j.find("colorKeys"); it != j.end()) {
    c.fieldPath.push_back("colorKeys");
    colors = LoadKeys<GradientColorKey>(*it, "colorKeys", "color", c, [&](GradientColorKey& k, const Json& v) {
      FieldCodec<Color>::Load(k.color, ViewOf(v), c);
      // Overwrites whatever alpha the colour codec left, so loaded colour keys compare equal
      // however the colour was written.
      k.color.a = 1.f;
    });
    c.fieldPath.pop_back();
  }
  if (auto it = j.find("alphaKeys"); it != j.end()) {
    c.fieldPath.push_back("alphaKeys");
    alphas = LoadKeys<GradientAlphaKey>(*it, "alphaKeys", "alpha", c,
                                        [&](GradientAlphaKey& k, const Json& v) { FieldCodec<float>::Load(k.alpha, ViewOf(v), c); });
    c.fieldPath.pop_back();
  }
  GradientMode mode = GradientMode::Blend;
  if (auto it = j.find("mode"); it != j.end()) {
    c.fieldPath.push_back("mode");
    FieldCodec<GradientMode>::Load(mode, ViewOf(*it), c);
    c.fieldPath.pop_back();
  }
  // The constructor sorts the keys, so the data may list them in any order.
  g = Gradient(std::move(colors), std::move(alphas), mode);
}

}  // namespace sk
