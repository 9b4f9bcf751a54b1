// Per-particle start values that are either one constant or a fresh random pick between two bounds, drawn
// from the effects' generator. In data a range is a number (or a colour) for a constant, or a pair [a, b].
#pragma once

#include "engine/core/color.h"
#include "engine/serial/field_codecs.h"

namespace sk {

struct FloatRange {
  float min = 0.0f;
  float max = 0.0f;

  constexpr FloatRange() = default;
  constexpr FloatRange(float constant) : min(constant), max(constant) {}
  constexpr FloatRange(float a, float b) : min(a), max(b) {}
  bool IsConstant() const { return min == max; }
  // A constant draws nothing, so a constant setting does not shift the random sequence.
  float Pick() const;
  bool operator==(const FloatRange&) const = default;
};

// A random colour between the two is one blend factor for all four channels, so a pick lies on the line
// between them rather than anywhere in the box they span.
struct ColorRange {
  Color min = Color::White;
  Color max = Color::White;

  constexpr ColorRange() = default;
  constexpr ColorRange(Color constant) : min(constant), max(constant) {}
  constexpr ColorRange(Color a, Color b) : min(a), max(b) {}
  bool IsConstant() const { return min == max; }
  Color Pick() const;
  bool operator==(const ColorRange&) const = default;
};

template <>
struct FieldCodec<FloatRange> {
  static DataValue Save(const FloatRange& v, SaveContext&);
  static void Load(FloatRange& v, DataView j, LoadContext&);
  static void Copy(FloatRange& d, const FloatRange& s, CopyContext&) { d = s; }
};

template <>
struct FieldCodec<ColorRange> {
  static DataValue Save(const ColorRange& v, SaveContext&);
  static void Load(ColorRange& v, DataView j, LoadContext&);
  static void Copy(ColorRange& d, const ColorRange& s, CopyContext&) { d = s; }
};

}  // namespace sk
