// JSON text in and out: reading a file, parsing text with errors that name the source and its line and column,
// and the converters between reflected values and compact JSON text. Nothing here throws or crashes on bad
// input, whatever the bytes: every failure is a one-line message.
#pragma once

#include "engine/serial/data_json.h"
#include "engine/serial/field_codecs.h"
#include "engine/serial/json.h"
#include "engine/serial/reflect.h"

#include <exception>
#include <string>
#include <string_view>

namespace sk {

class JsonUtility {
 public:
  // Documents nested deeper than this are refused before anything walks them: saving, copying and comparing
  // JSON values recurse, so depth is bounded where text enters.
  static constexpr int kMaxDepth = 200;

  // Parses standard JSON (no comments). On failure: "SOURCE: line L, column C: what was wrong".
  static bool Parse(std::string_view text, const std::string& source, Json& out, std::string& error);
  // Reads and parses a file; `source` names it in messages (by default the path itself).
  static bool ReadFile(const std::string& path, Json& out, std::string& error, const std::string& source = {});
  static bool ReadText(const std::string& path, std::string& out, std::string& error, const std::string& source = {});

  // "line L, column C" of a byte offset (0-based) in the text; lines and columns count from 1.
  static std::string Position(std::string_view text, size_t offset);

  // Compact text of the value's reflected fields. Object references cannot leave the value, so they are null.
  template <class T>
  static std::string ToJson(const T& value) {
    SaveContext ctx;
    Json j = ToJsonValue(FieldCodec<T>::Save(value, ctx));
    return Dump(j);
  }

  // Overwrites the fields present in the text and keeps the others. On a syntax error, a wrong value or an
  // unknown field, returns false with a message and leaves `out` as it was.
  template <class T>
  static bool FromJson(std::string_view text, T& out, std::string* error = nullptr) {
    std::string message;
    Json j;
    if (!Parse(text, "JSON", j, message)) return Fail(error, message);
    T copy = out;
    LoadContext ctx;
    ctx.file = "JSON";
    try {
      FieldCodec<T>::Load(copy, ViewOf(j), ctx);
    } catch (const std::exception& e) {
      return Fail(error, FieldMessage(ctx, e.what()));
    }
    // References are resolved against a file's objects; plain text has none, so one here cannot be honoured.
    if (!ctx.fixups.empty())
      return Fail(error, "JSON: field '" + ctx.fixups.front().fieldPath +
                             "': references to objects cannot be read from plain JSON");
    out = std::move(copy);
    return true;
  }

  // Control characters (a line break in a key, say) written as escapes, so a message stays one line.
  static std::string OneLine(std::string message);

  // Compact dump that never throws: invalid UTF-8 in a text is replaced, not fatal.
  static std::string Dump(const Json& j, int indent = -1);

 private:
  static bool Fail(std::string* error, const std::string& message);
  static std::string FieldMessage(const LoadContext& ctx, const char* what);
};

}  // namespace sk
