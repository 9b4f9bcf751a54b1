// Smooth 2D Perlin noise in 0..1, the same for the same inputs on every run. The pattern repeats every 256
// units along each axis; non-finite inputs give 0.5.
#pragma once

namespace sk::Noise {

float Perlin(float x, float y);

}  // namespace sk::Noise
