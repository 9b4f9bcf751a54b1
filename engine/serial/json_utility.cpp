#include "engine/serial/json_utility.h"

#include "engine/platform/input_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>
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

// Builds the document as the library's own parser does, but refuses what that parser lets through or
// reports without a place: a key given twice in one object (the library keeps the last, silently) and a
// number too large for a double. The first fault ends the parse.
class StrictBuilder {
 public:
  explicit StrictBuilder(Json& root) : root_(root) {}

  bool null() { return Value(nullptr); }
  bool boolean(bool v) { return Value(v); }
  bool number_integer(Json::number_integer_t v) { return Value(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return Value(v); }
  bool number_float(Json::number_float_t v, const std::string&) { return Value(v); }
  bool string(std::string& v) { return Value(std::move(v)); }
  bool binary(Json::binary_t& v) { return Value(std::move(v)); }
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(std::string& k) {
    Json& object = *stack_.back();
    if (object.contains(k)) {
      duplicate_ = k;
      return false;
    }
    ++keys_;
    member_ = &object[k];
    return true;
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
    position_ = position;
    token_ = token;
    overflow_ = e.id == 406;
    reason_ = e.what();
    return false;
  }

  // Set after a failed parse: the key given twice, and how many keys came before it.
  const std::string& Duplicate() const { return duplicate_; }
  size_t KeysBefore() const { return keys_; }
  // Else the library's fault: where it was found (characters read, the fault's own included), the token.
  size_t Position() const { return position_; }
  const std::string& Token() const { return token_; }
  bool Overflow() const { return overflow_; }
  const std::string& Reason() const { return reason_; }

 private:
  template <class V>
  bool Value(V&& v) {
    Place(Json(std::forward<V>(v)));
    return true;
  }
  Json* Place(Json v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Json& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
      return &top.back();
    }
    *member_ = std::move(v);
    return member_;
  }
  bool Open(Json container) {
    stack_.push_back(Place(std::move(container)));
    return true;
  }
  bool Close() {
    stack_.pop_back();
    return true;
  }

  Json& root_;
  std::vector<Json*> stack_;  // the open containers; a pointer into an array lives only while it is the last
  Json* member_ = nullptr;    // where the value of the last key goes
  std::string duplicate_;
  size_t keys_ = 0;
  size_t position_ = 0;
  std::string token_;
  bool overflow_ = false;
  std::string reason_;
};

// Offset of the key-th object key (0-based) of the text: a string followed by a colon. Linear, no recursion.
size_t OffsetOfKey(std::string_view text, size_t key) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '"') continue;
    const size_t start = i;
    for (++i; i < text.size() && text[i] != '"'; ++i)
      if (text[i] == '\\') ++i;
    size_t after = i + 1;
    while (after < text.size() && (text[after] == ' ' || text[after] == '\t' || text[after] == '\n' || text[after] == '\r'))
      ++after;
    if (after < text.size() && text[after] == ':' && seen++ == key) return start;
  }
  return text.size();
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
  // The library takes a zero byte for the end of the text and would ignore whatever follows it.
  if (size_t zero = text.find('\0'); zero != std::string_view::npos) {
    error = source + ": " + Position(text, zero) + ": a zero byte in the text";
    return false;
  }
  try {
    Json doc;
    StrictBuilder builder(doc);
    if (Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true, false)) {
      out = std::move(doc);
      return true;
    }
    if (!builder.Duplicate().empty()) {
      error = source + ": " + Position(text, OffsetOfKey(text, builder.KeysBefore())) + ": the key " +
              Dump(Json(builder.Duplicate())) + " appears twice in one object";
    } else if (builder.Overflow()) {
      // The position is just past the number.
      const size_t start = builder.Position() >= builder.Token().size() ? builder.Position() - builder.Token().size() : 0;
      error = source + ": " + Position(text, start) + ": the number " + builder.Token() + " is too large";
    } else {
      // The position counts the characters read, the offending one included.
      const size_t offset = builder.Position() > 0 ? builder.Position() - 1 : 0;
      error = source + ": " + Position(text, offset) + ": " + ParseErrorReason(builder.Reason());
    }
  } catch (const std::exception& e) {
    error = source + ": " + e.what();
  }
  out = Json();
  return false;
}

bool JsonUtility::ReadText(const std::string& path, std::string& out, std::string& error, const std::string& source) {
  const std::string& name = source.empty() ? path : source;
  const InputFileRead read = ReadInputFile(path, out);
  switch (read.status) {
    case InputFileStatus::Ok: return true;
    case InputFileStatus::CannotOpen:
      // The path in brackets only when the name shown is another (a path relative to the assets folder).
      error = name + ": the file cannot be opened" + (name == path ? std::string() : " (" + path + ")") +
              (read.reason.empty() ? std::string() : ": " + read.reason);
      break;
    case InputFileStatus::CannotRead: error = name + ": the file cannot be read"; break;
    default: error = name + ": " + DescribeInputFileProblem(read); break;
  }
  return false;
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
