#include "app_core/data/hash_value_text.h"

#include <cmath>
#include <cstdio>

namespace sk {

std::string HashTextOfInt(std::int32_t value) { return std::to_string(value); }

namespace {

// The general form with seven significant digits, of a whole number as single precision holds it.
std::string GeneralText(float whole) {
  if (std::isnan(whole)) return "NaN";
  if (std::isinf(whole)) return whole < 0 ? "-Infinity" : "Infinity";
  const bool negative = whole < 0;
  // Exact: every float is a whole number at this size or a dyadic fraction, and %.0f prints a double in full.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f", std::fabs(static_cast<double>(whole)));
  std::string digits = buffer;
  if (digits == "0") return "0";  // also -0: zero has no sign in this form
  std::string sign = negative ? "-" : "";
  if (digits.size() <= 7) return sign + digits;

  // Seven significant digits, rounded half away from zero on the decimal digits.
  int exponent = static_cast<int>(digits.size()) - 1;
  std::string mantissa = digits.substr(0, 7);
  if (digits[7] >= '5') {
    int i = 6;
    while (i >= 0 && mantissa[i] == '9') mantissa[i--] = '0';
    if (i >= 0) {
      ++mantissa[i];
    } else {
      mantissa = "1000000";
      ++exponent;
    }
  }
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  std::string text = sign + mantissa.substr(0, 1);
  if (mantissa.size() > 1) text += "." + mantissa.substr(1);
  char exp[16];
  std::snprintf(exp, sizeof exp, "E+%02d", exponent);
  return text + exp;
}

}  // namespace

std::string HashTextOfFloat(float value) {
  // volatile keeps the product in single precision whatever the compiler's evaluation mode.
  volatile float thousandths = value * 1000.0f;
  return GeneralText(std::floor(static_cast<float>(thousandths)));
}

}  // namespace sk
