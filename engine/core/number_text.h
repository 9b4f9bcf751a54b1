// Numbers to and from text the same way on every platform and in every locale: the shortest text that
// reads back as the same float, and whole words read as plain decimals. (The browser's standard library has
// no floating-point to_chars or from_chars, so these are the one way the engine does it.)
#pragma once

#include <string>
#include <string_view>

namespace sk {

// The shortest decimal text that reads back as exactly this float: 0.1f is "0.1", not "0.100000001".
std::string ShortestText(float v);
// That text read as a double: a float as a person wrote it (0.1f gives 0.1). Not-finite values pass through.
double ShortestDouble(float v);

// The whole text as a finite decimal ("1.5", "-2", ".5", "3e-2", "1E+4"); false for anything else (a
// leading '+', spaces, hex, "inf", "nan", text after the number, an overflow, or a number so small it would read as zero), leaving `out` unchanged.
bool ParseDecimal(std::string_view text, double& out);

}  // namespace sk
