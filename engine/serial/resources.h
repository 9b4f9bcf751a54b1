// Resources::Load<T>(path) reads assets/Resources/<path>.json: a plain reflected struct (one with
// Reflect(FieldVisitor&)) gets the fields the file names, the others keep their defaults; an asset kind loads
// through its AssetTraits. Either way the result is loaded once and shared, like every asset, so code that
// changes a loaded value changes it for every holder.
#pragma once

#include "engine/serial/assets.h"
#include "engine/serial/reflect.h"

#include <memory>
#include <string>

namespace sk {

class Resources {
 public:
  // Null on failure, with one error line ("Resources/X.json: field 'y': ...") in `error` or in the log.
  template <class T>
  static std::shared_ptr<T> Load(const std::string& path, std::string* error = nullptr) {
    if constexpr (AssetKind<T>) {
      return Assets::Load<T>(AssetPath(path), error);
    } else {
      static_assert(Reflectable<T>, "Resources::Load needs an asset kind or a type with Reflect(FieldVisitor&)");
      return std::static_pointer_cast<T>(Assets::LoadCached(
          typeid(T), AssetPath(path), ".json",
          [](const std::string& full, std::string& e) -> std::shared_ptr<void> {
            auto value = std::make_shared<T>();
            FieldLister fields;
            value->Reflect(fields);
            if (!LoadFieldsFromFile(full, fields, e)) return nullptr;
            return value;
          },
          error));
    }
  }

  // The asset path of a resource: "Resources/<path>".
  static std::string AssetPath(const std::string& path) { return "Resources/" + path; }

 private:
  static bool LoadFieldsFromFile(const std::string& fullPath, FieldLister& fields, std::string& error);
};

}  // namespace sk
