#include "engine/fx/particle_values.h"

#include "engine/core/random.h"

namespace sk {

float FloatRange::Pick() const { return IsConstant() ? min : Random::Range(min, max); }

Color ColorRange::Pick() const { return IsConstant() ? min : Color::LerpUnclamped(min, max, Random::Value()); }

Json FieldCodec<FloatRange>::Save(const FloatRange& v, SaveContext&) {
  if (v.IsConstant()) return v.min;
  return Json::array({v.min, v.max});
}

void FieldCodec<FloatRange>::Load(FloatRange& v, const Json& j, LoadContext&) {
  if (j.is_number()) {
    v = FloatRange(j.get<float>());
    return;
  }
  if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
    v = FloatRange(j[0].get<float>(), j[1].get<float>());
    return;
  }
  throw FieldError("expected a number or a pair [min, max], got " + j.dump());
}

Json FieldCodec<ColorRange>::Save(const ColorRange& v, SaveContext& c) {
  if (v.IsConstant()) return FieldCodec<Color>::Save(v.min, c);
  return Json::array({FieldCodec<Color>::Save(v.min, c), FieldCodec<Color>::Save(v.max, c)});
}

void FieldCodec<ColorRange>::Load(ColorRange& v, const Json& j, LoadContext& c) {
  // A pair holds two colours, each a text or a list; a list of numbers is one colour.
  if (j.is_array() && j.size() == 2 && !j[0].is_number()) {
    ColorRange r;
    FieldCodec<Color>::Load(r.min, j[0], c);
    FieldCodec<Color>::Load(r.max, j[1], c);
    v = r;
    return;
  }
  Color one;
  FieldCodec<Color>::Load(one, j, c);
  v = ColorRange(one);
}

}  // namespace sk
