// The two interchangeable JSON converters, as components so the settings asset can name the one in use:
// EngineJsonClient writes with the engine's JSON utility (reflected fields, compact text); LibraryJsonClient
// with the JSON library and its default settings (a type's own to_json/from_json, else its reflected fields).
// For a plain reflected struct both write the same text, and each reads what the other writes.
#pragma once

#include "app_core/data/json_converter.h"
#include "engine/core/component.h"

namespace sk {

class JsonClient : public Behaviour, public IJsonConverter {};

class EngineJsonClient final : public JsonClient {
  SK_COMPONENT(EngineJsonClient)

 protected:
  std::string SerializeValue(const void* obj, const JsonTypeOps& type) const override;
  void DeserializeValue(std::string_view json, void* out, const JsonTypeOps& type) const override;
};

class LibraryJsonClient final : public JsonClient {
  SK_COMPONENT(LibraryJsonClient)

 protected:
  std::string SerializeValue(const void* obj, const JsonTypeOps& type) const override;
  void DeserializeValue(std::string_view json, void* out, const JsonTypeOps& type) const override;
};

}  // namespace sk
