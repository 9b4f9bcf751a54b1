/*
 * Cuts a line into words that are views of the caller's text, which must outlive them, and makes
 * arbitrary bytes printable for messages.
 */
#include "engine/input/line_words.h"

#include <fmt/format.h>

namespace sk {
namespace {

constexpr size_t kQuoteLimit = 48;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !IsSpace(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::string QuoteForMessage(std::string_view text) {
  std::string out = "'";
  size_t shown = 0;
  for (char c : text) {
    // The limit counts input bytes: 48 escaped ones give 192 characters before the dots.
    if (shown++ == kQuoteLimit) {
      out += "...";
      break;
    }
    // Plain char may be signed, which would make bytes from 0x80 up negative.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f) out += c;
    else out += fmt::format("\\x{:02x}", u);
  }
  return out + "'";
}

}  // namespace sk
