#include "engine/core/number_text.h"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace sk {

std::string ShortestText(float v) { return fmt::format("{}", v); }

double ShortestDouble(float v) {
  if (!std::isfinite(v)) return v;
  double d = v;
  ParseDecimal(ShortestText(v), d);
  return d;
}

bool ParseDecimal(std::string_view text, double& out) {
  if (text.empty() || text.size() > 512 || text.front() == '+') return false;
  // strtod also reads hex, "inf", "nan" and leading spaces, and stops at the first stranger; only the
  // characters of a plain decimal reach it, and all of them must be taken.
  for (char c : text) {
    const bool allowed = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
    if (!allowed) return false;
  }
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return false;
  // Out of range: an overflow, or a number so small it reads as zero, is not the number written; a
  // subnormal one still is.
  if (errno == ERANGE && (std::abs(value) > 1.0 || value == 0.0)) return false;
  out = value;
  return true;
}

}  // namespace sk
