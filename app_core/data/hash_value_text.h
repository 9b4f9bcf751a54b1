// The value texts that the tamper check of stored preferences hashes. They must come out the same on every
// platform and in every later version of the program, or stored values stop passing their check.
#pragma once

#include <cstdint>
#include <string>

namespace sk {

// Decimal, with a leading "-" when negative: -12 gives "-12".
std::string HashTextOfInt(std::int32_t value);

// The floor of value × 1000 (computed in single precision) in the general form of a single-precision number:
// plain digits below 10,000,000 in magnitude (1.5 gives "1500", -0.0004 gives "-1"), from there exponent
// notation with at most seven significant digits ("1.234568E+07", "1E+07"); "NaN", "Infinity", "-Infinity".
std::string HashTextOfFloat(float value);

}  // namespace sk
