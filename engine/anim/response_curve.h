// A response curve: keys of (time, value, in-tangent, out-tangent), cubic Hermite between neighbouring keys,
// clamped outside them (the first key's value before it, the last key's after it). An infinite tangent on
// either side of a segment holds the left key's value over it (a step). No keys evaluate to 0.
// Saved as {"keys": [[time, value, inTangent, outTangent], ...]}; loading also takes [time, value] (flat
// tangents), six numbers (the trailing weights are ignored), key objects {"time", "value", "inTangent",
// "outTangent", "inWeight", "outWeight", "weightedMode"} and a bare list of keys. A tangent may be the text
// "Infinity" or "-Infinity".
#pragma once

#include "engine/serial/reflect.h"

#include <vector>

namespace sk {

struct CurveKey {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key
  float outTangent = 0;  // slope leaving the key
  bool operator==(const CurveKey&) const = default;
};

class ResponseCurve {
 public:
  ResponseCurve() = default;
  // Sorted by time; keys of equal time keep their order (the later one wins from that time on).
  explicit ResponseCurve(std::vector<CurveKey> keys);

  // A straight line from (t0, v0) to (t1, v1); equal times give a step at t0.
  static ResponseCurve Linear(float t0, float v0, float t1, float v1);
  // The value over t0..t1 (and, clamped, everywhere).
  static ResponseCurve Constant(float t0, float t1, float value);
  // Flat at both ends: smooth start and stop.
  static ResponseCurve EaseInOut(float t0, float v0, float t1, float v1);

  float Evaluate(float t) const;

  const std::vector<CurveKey>& Keys() const { return keys_; }
  void SetKeys(std::vector<CurveKey> keys);
  void AddKey(CurveKey key);
  size_t Length() const { return keys_.size(); }

  bool operator==(const ResponseCurve&) const = default;

 private:
  std::vector<CurveKey> keys_;
};

template <>
struct FieldCodec<ResponseCurve> {
  static DataValue Save(const ResponseCurve& c, SaveContext&);
  static void Load(ResponseCurve& c, DataView j, LoadContext&);
  static void Copy(ResponseCurve& d, const ResponseCurve& s, CopyContext&) { d = s; }
};

}  // namespace sk
