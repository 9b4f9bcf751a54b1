#include "engine/serial/json_utility.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sk {
namespace {

// Offset of the first bracket that opens level kMaxDepth + 1, or npos. Strings are skipped so brackets inside
// texts do not count; the scan is linear and never recurses.
size_t TooDeepAt(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i;
    } else if (c == ']' || c == '}') {
      if (depth > 0) --depth;
    }
  }
  return std::string_view::npos;
}

// nlohmann's text is "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ...";
// the position is ours, so only the part after it is kept.
std::string ParseErrorReason(const std::string& what) {
  size_t at = what.find("parse error");
  if (at != std::string::npos) {
    size_t colon = what.find(": ", at);
    if (colon != std::string::npos) return what.substr(colon + 2);
  }
  size_t bracket = what.find("] ");
  return bracket != std::string::npos ? what.substr(bracket + 2) : what;
}

}  // namespace

std::string JsonUtility::Position(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

bool JsonUtility::Parse(std::string_view text, const std::string& source, Json& out, std::string& error) {
  size_t deep = TooDeepAt(text, kMaxDepth);
  if (deep != std::string_view::npos) {
    error = source + ": " + Position(text, deep) + ": nested deeper than " + std::to_string(kMaxDepth) + " levels";
    return false;
  }
  try {
    out = Json::parse(text.begin(), text.end(), nullptr, true, false);
    return true;
  } catch (const Json::parse_error& e) {
    // `byte` counts the characters read, the offending one included.
    size_t offset = e.byte > 0 ? e.byte - 1 : 0;
    error = source + ": " + Position(text, offset) + ": " + ParseErrorReason(e.what());
  } catch (const std::exception& e) {
    error = source + ": " + e.what();
  }
  out = Json();
  return false;
}

bool JsonUtility::ReadText(const std::string& path, std::string& out, std::string& error, const std::string& source) {
  const std::string& name = source.empty() ? path : source;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = name + ": is a folder, not a file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = name + ": the file cannot be opened (" + path + ")";
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) {
    error = name + ": the file cannot be read";
    return false;
  }
  out = std::move(s).str();
  return true;
}

bool JsonUtility::ReadFile(const std::string& path, Json& out, std::string& error, const std::string& source) {
  std::string text;
  if (!ReadText(path, text, error, source)) return false;
  return Parse(text, source.empty() ? path : source, out, error);
}

std::string JsonUtility::Dump(const Json& j, int indent) {
  return j.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::string JsonUtility::OneLine(std::string message) {
  if (std::none_of(message.begin(), message.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
    return message;
  std::string out;
  for (char c : message) {
    auto u = static_cast<unsigned char>(c);
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (u < 0x20 || u == 0x7f) out += fmt::format("\\x{:02X}", u);
    else out += c;
  }
  return out;
}

bool JsonUtility::Fail(std::string* error, const std::string& message) {
  if (error) *error = OneLine(message);
  return false;
}

std::string JsonUtility::FieldMessage(const LoadContext& ctx, const char* what) {
  std::string field = ctx.FieldPath();
  if (field.empty()) return ctx.file + ": " + what;
  return ctx.file + ": field '" + field + "': " + what;
}

}  // namespace sk
