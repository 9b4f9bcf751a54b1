/*
 * Picks particle start values and converts ranges to and from data. A constant is saved in the
 * short form and a true range as a pair; loading tells the two apart by their shape and gives the
 * short form equal bounds.
 */
#include "engine/fx/particle_values.h"

#include "engine/core/random.h"
#include "engine/serial/data_json.h"

namespace sk {

float FloatRange::Pick() const { return IsConstant() ? min : Random::Effects().Range(min, max); }

Color ColorRange::Pick() const { return IsConstant() ? min : Color::LerpUnclamped(min, max, Random::Effects().Value()); }

DataValue FieldCodec<FloatRange>::Save(const FloatRange& v, SaveContext&) {
  if (v.IsConstant()) return v.min;
  return ToDataValue(Json::array({v.min, v.max}));
}

void FieldCodec<FloatRange>::Load(FloatRange& v, DataView data, LoadContext&) {
  const Json& j = JsonOf(data);
  if (j.is_number()) {
    v = FloatRange(j.get<float>());
    return;
  }
  if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
    v = FloatRange(j[0].get<float>(), j[1].get<float>());
    return;
  }
  // Reached with `v` untouched, so a refused value leaves the earlier range in place.
  throw FieldError("expected a number or a pair [min, max], got " + j.dump());
}

DataValue FieldCodec<ColorRange>::Save(const ColorRange& v, SaveContext& c) {
  if (v.IsConstant()) return FieldCodec<Color>::Save(v.min, c);
  DataValue pair = DataValue::Array();
  pair.PushBack(FieldCodec<Color>::Save(v.min, c));
  pair.PushBack(FieldCodec<Color>::Save(v.max, c));
  return pair;
}

void FieldCodec<ColorRange>::Load(ColorRange& v, DataView data, LoadContext& c) {
  const Json& j = JsonOf(data);
  // A pair holds two colours, each a text or a list; a list of numbers is one colour.
  if (j.is_array() && j.size() == 2 && !j[0].is_number()) {
    // Both colours go into a local first, so `v` keeps its old bounds if loading the second one
    // throws.
    ColorRange r;
    FieldCodec<Color>::Load(r.min, ViewOf(j[0]), c);
    FieldCodec<Color>::Load(r.max, ViewOf(j[1]), c);
    v = r;
    return;
  }
  Color one;
  FieldCodec<Color>::Load(one, data, c);
  v = ColorRange(one);
}

}  // namespace sk
