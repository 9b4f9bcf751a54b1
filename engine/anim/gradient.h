// A colour gradient over 0..1: up to 8 colour keys and up to 8 alpha keys, blended linearly or held fixed.
// Evaluate clamps t to 0..1; before the first key it gives the first key's value, after the last the last's.
// Saved as {"colorKeys": [{"color": [r, g, b] or "#RRGGBB", "time": 0}], "alphaKeys": [{"alpha": 1,
// "time": 0}], "mode": "Blend" | "Fixed"}; missing lists keep the default (opaque white).
#pragma once

#include "engine/core/color.h"
#include "engine/serial/reflect.h"

#include <vector>

namespace sk {

enum class GradientMode {
  Blend,  // linear between neighbouring keys
  Fixed,  // no blending: each key's value holds from the key before it up to its own time
};

struct GradientColorKey {
  Color color;  // its alpha is ignored; alpha comes from the alpha keys
  float time = 0;
  bool operator==(const GradientColorKey&) const = default;
};

struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;
  bool operator==(const GradientAlphaKey&) const = default;
};

class Gradient {
 public:
  static constexpr size_t kMaxKeys = 8;

  // Opaque white: white at 0 and 1, alpha 1 at 0 and 1.
  Gradient();
  Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
           GradientMode mode = GradientMode::Blend);

  // Keys are sorted by time (stable for equal times) and their times clamped to 0..1. More than 8 keys of
  // a kind: the first 8 are kept and a warning says so. An empty list reads as opaque white.
  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
  const std::vector<GradientColorKey>& ColorKeys() const { return colorKeys_; }
  const std::vector<GradientAlphaKey>& AlphaKeys() const { return alphaKeys_; }
  GradientMode Mode() const { return mode_; }
  void SetMode(GradientMode mode) { mode_ = mode; }

  // NaN reads as 0.
  Color Evaluate(float t) const;

  bool operator==(const Gradient&) const = default;

 private:
  std::vector<GradientColorKey> colorKeys_;
  std::vector<GradientAlphaKey> alphaKeys_;
  GradientMode mode_ = GradientMode::Blend;
};

// Refuses more than 8 keys of a kind, an empty key list, times outside 0..1 and unknown members.
template <>
struct FieldCodec<Gradient> {
  static DataValue Save(const Gradient& g, SaveContext&);
  static void Load(Gradient& g, DataView j, LoadContext&);
  static void Copy(Gradient& d, const Gradient& s, CopyContext&) { d = s; }
};

}  // namespace sk

SK_ENUM(sk::GradientMode, Blend, Fixed)
