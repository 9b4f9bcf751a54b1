// What the engine's line-based input files (input scripts, input recordings) share in reading a line: its
// words, and any text quoted back in an error message kept short and printable whatever bytes it holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sk {

// The line's words, split on spaces, tabs and the other blank characters (a newline never reaches here).
std::vector<std::string_view> SplitWords(std::string_view line);

// The text in single quotes for a message: at most 48 characters (then "..."), bytes outside printable
// ASCII shown as \xNN.
std::string QuoteForMessage(std::string_view text);

}  // namespace sk
