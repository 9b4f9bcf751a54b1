/*
 * Both converters run the function pointers that JsonTypeOps holds for a type, each using its own
 * pair. They first test that the pointer is set, then call it, and pass failures to Fail, which
 * throws them as a one-line JsonError. Blank text does not get here through DeserializeInto, which
 * returns before calling DeserializeValue.
 */
#include "app_core/data/json_client.h"

#include "engine/serial/json.h"

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

#include <cstdlib>
#include <memory>

namespace sk {

std::string JsonTypeDisplayName(const std::type_info& type) {
#if __has_include(<cxxabi.h>)
  int status = 0;
  // The demangled name is allocated with malloc, so it must be released with free, not delete.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  if (status == 0 && name) return name.get();
#endif
  return type.name();
}

namespace detail {
void RefuseReferences(const LoadContext& ctx) {
  // Only the first reference found is named, which is enough to refuse the whole text.
  if (!ctx.fixups.empty())
    throw FieldError("field '" + ctx.fixups.front().fieldPath + "': references to objects cannot be read from plain JSON");
}
}  // namespace detail

namespace {

// Being noreturn, it lets the value-returning functions below end in a catch block without a
// return.
[[noreturn]] void Fail(const char* client, const char* verb, const JsonTypeOps& type, const std::string& why) {
  // The reason may quote names from the text, line breaks included; the error stays one line.
  throw JsonError(
      JsonUtility::OneLine(std::string(client) + ": cannot " + verb + " " + JsonTypeDisplayName(*type.type) + ": " + why));
}

}  // namespace

std::string EngineJsonClient::SerializeValue(const void* obj, const JsonTypeOps& type) const {
  if (!type.engineWrite) Fail("EngineJsonClient", "write", type, "the type has no reflected fields");
  try {
    return type.engineWrite(obj);
  } catch (const std::exception& e) {
    Fail("EngineJsonClient", "write", type, e.what());
  }
}

void EngineJsonClient::DeserializeValue(std::string_view json, void* out, const JsonTypeOps& type) const {
  if (!type.engineRead) Fail("EngineJsonClient", "read", type, "the type has no reflected fields");
  std::string error;
  // This way reports failure by returning false with the reason in error, not by throwing as the
  // library's way does.
  if (!type.engineRead(json, out, &error)) Fail("EngineJsonClient", "read", type, error);
}

std::string LibraryJsonClient::SerializeValue(const void* obj, const JsonTypeOps& type) const {
  if (!type.libraryWrite) Fail("LibraryJsonClient", "write", type, "the JSON library has no conversion for it");
  try {
    // dump() throws on text that is not UTF-8, so it has to stay inside the try.
    return type.libraryWrite(obj).dump();
  } catch (const std::exception& e) {
    Fail("LibraryJsonClient", "write", type, e.what());
  }
}

void LibraryJsonClient::DeserializeValue(std::string_view json, void* out, const JsonTypeOps& type) const {
  if (!type.libraryRead) Fail("LibraryJsonClient", "read", type, "the JSON library has no conversion for it");
  try {
    // Malformed text, a number out of range and a wrong field all throw here, before out is
    // assigned.
    type.libraryRead(Json::parse(json), out);
  } catch (const std::exception& e) {
    Fail("LibraryJsonClient", "read", type, e.what());
  }
}

SK_REGISTER_COMPONENT(EngineJsonClient)
SK_REGISTER_COMPONENT(LibraryJsonClient)

}  // namespace sk
