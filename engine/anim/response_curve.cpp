/*
 * Builds curves from keys, evaluates them, and converts them to and from JSON. Keys are kept
 * sorted by time whether set together or added singly, and evaluation depends on that to find the
 * segment around a time. The loader accepts several key layouts, while saving writes just the
 * four-element one. Loading collects the keys apart from the target and assigns last, so a throw
 * leaves the old curve in place.
 */
#include "engine/anim/response_curve.h"

#include "engine/serial/data_json.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sk {

ResponseCurve::ResponseCurve(std::vector<CurveKey> keys) { SetKeys(std::move(keys)); }

void ResponseCurve::SetKeys(std::vector<CurveKey> keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
  keys_ = std::move(keys);
}

void ResponseCurve::AddKey(CurveKey key) {
  // Inserts after any keys of equal time, which matches what the stable sort in SetKeys would do
  // with a key appended last.
  auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                             [](float t, const CurveKey& k) { return t < k.time; });
  keys_.insert(at, key);
}

ResponseCurve ResponseCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times would divide by zero below. Evaluate gives v0 up to and including t0 and v1 after
  // it.
  if (t0 == t1) return ResponseCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
  // Reversed times work as well: the slope comes out the same, and the constructor sorts the two
  // keys.
  float slope = (v1 - v0) / (t1 - t0);
  return ResponseCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

ResponseCurve ResponseCurve::Constant(float t0, float t1, float value) {
  return ResponseCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

ResponseCurve ResponseCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  // With zero tangents the cubic becomes v0 + (v1 - v0) * (3s² - 2s³). A quarter of the way along
  // it has covered about 0.156 of the rise, and at halfway exactly 0.5.
  return ResponseCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

float ResponseCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0.f;
  // NaN would fail both range tests below and then break the search, so it reads as the first
  // key's time.
  if (std::isnan(t)) t = keys_.front().time;
  if (t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  auto next = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const CurveKey& k) { return v < k.time; });
  const CurveKey& a = *(next - 1);
  const CurveKey& b = *next;
  // Must come before the cubic, where an infinite tangent times a zero weight would give NaN. A
  // step from value 2 at time 0 to 5 at time 1 stays at 2 until time 1 is reached.
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
  float dt = b.time - a.time;  // > 0: a.time <= t < b.time
  float s = (t - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  // Tangents are slopes per unit of time, so dt scales them to the 0..1 range of s. From (0, 0) to
  // (2, 2) with slopes of 1, t = 1 gives 0.125 * 2 + 0.5 * 2 - 0.125 * 2 = 1, on the straight
  // line.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

// ---- JSON ----

namespace {

Json SaveTangent(float v) {
  // JSON numbers cannot express infinity, so it is written as text that LoadNumber turns back.
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  return v;
}

float LoadNumber(const Json& j, const char* what, bool tangent) {
  // Text is accepted for tangents alone; any other string falls through to the number check and is
  // refused.
  if (tangent && j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (s == "Infinity") return std::numeric_limits<float>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
  }
  if (!j.is_number())
    throw FieldError(std::string("expected a number for ") + what + ", got " + JsonTypeName(j));
  // Read as a double so that a value too large for a float is caught before narrowing.
  double d = j.get<double>();
  if (!std::isfinite(d) || std::abs(d) > 3.4e38) throw FieldError("number " + j.dump() + " is out of range");
  return static_cast<float>(d);
}

CurveKey LoadKey(const Json& j) {
  CurveKey k;
  if (j.is_array()) {
    if (j.size() != 2 && j.size() != 4 && j.size() != 6)
      throw FieldError("expected [time, value], [time, value, inTangent, outTangent] or six numbers, got a list of " +
                       std::to_string(j.size()));
    k.time = LoadNumber(j[0], "time", false);
    k.value = LoadNumber(j[1], "value", false);
    if (j.size() >= 4) {
      k.inTangent = LoadNumber(j[2], "inTangent", true);
      k.outTangent = LoadNumber(j[3], "outTangent", true);
    }
    // The loop runs only for six-element keys: the weights are dropped but must still be valid
    // numbers.
    for (size_t i = 4; i < j.size(); ++i) LoadNumber(j[i], "a weight", false);
    return k;
  }
  if (!j.is_object()) throw FieldError("expected a key, got " + JsonTypeName(j));
  // Flags are needed because 0 is a valid time and value, so the fields cannot show whether they
  // were given.
  bool hasTime = false, hasValue = false;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& n = it.key();
    if (n == "time") k.time = LoadNumber(*it, "time", false), hasTime = true;
    else if (n == "value") k.value = LoadNumber(*it, "value", false), hasValue = true;
    else if (n == "inTangent") k.inTangent = LoadNumber(*it, "inTangent", true);
    else if (n == "outTangent") k.outTangent = LoadNumber(*it, "outTangent", true);
    else if (n == "inWeight" || n == "outWeight" || n == "weightedMode") continue;  // weights are not used
    else throw FieldError("unknown member '" + n + "' (expected: time, value, inTangent, outTangent)");
  }
  if (!hasTime || !hasValue) throw FieldError(std::string("missing '") + (hasTime ? "value" : "time") + "'");
  return k;
}

}  // namespace

DataValue FieldCodec<ResponseCurve>::Save(const ResponseCurve& c, SaveContext&) {
  Json keys = Json::array();
  for (const CurveKey& k : c.Keys())
    keys.push_back(Json::array({k.time, k.value, SaveTangent(k.inTangent), SaveTangent(k.outTangent)}));
  return ToDataValue({{"keys", keys}});
}

void FieldCodec<ResponseCurve>::Load(ResponseCurve& c, DataView data, LoadContext& ctx) {
  const Json& j = JsonOf(data);
  // Points at the data itself for a bare list, or at its "keys" member; the comparison near the
  // end uses this to pop the path only if it was pushed.
  const Json* list = &j;
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "keys") throw FieldError("unknown member '" + it.key() + "' (expected: keys)");
    auto it = j.find("keys");
    if (it == j.end()) throw FieldError("missing 'keys'");
    ctx.fieldPath.push_back("keys");
    list = &*it;
  }
  if (!list->is_array()) throw FieldError("expected a list of curve keys, got " + JsonTypeName(*list));
  std::vector<CurveKey> keys;
  for (size_t i = 0; i < list->size(); ++i) {
    ctx.fieldPath.push_back("[" + std::to_string(i) + "]");
    keys.push_back(LoadKey((*list)[i]));
    ctx.fieldPath.pop_back();
  }
  if (list != &j) ctx.fieldPath.pop_back();
  // An empty list is accepted and gives a curve that evaluates to 0.
  c = ResponseCurve(std::move(keys));
}

}  // namespace sk
