// Assets: files under the assets root (prefabs, and later materials, clips, animation graphs), loaded once
// and shared by path, so a change to one shows everywhere it is used. Each kind says how it loads in an
// AssetTraits specialisation next to its own type; Assets itself knows no kind. A load that needs itself
// again (a prefab placing itself, directly or through others) is refused with the chain of files.
#pragma once

#include "engine/serial/reflect.h"

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace sk {

// Specialise per asset kind:
//   static constexpr const char* kExtension = ".json";  // added to paths that do not end with it
//   static std::shared_ptr<T> Load(const std::string& fullPath, std::string& error);
// On failure Load returns null and one error line that starts with the file's name (Assets::DisplayName).
template <class T>
struct AssetTraits {};

template <class T>
concept AssetKind = requires(const std::string& path, std::string& error) {
  { AssetTraits<T>::Load(path, error) } -> std::convertible_to<std::shared_ptr<T>>;
  { AssetTraits<T>::kExtension } -> std::convertible_to<const char*>;
};

class Assets {
 public:
  // Relative asset paths start here; by default the source tree's assets folder.
  static void SetRoot(const std::string& dir);
  static const std::string& Root();
  // An absolute path stays as it is; a relative one is taken from the root.
  static std::string FullPath(const std::string& path);
  // The path relative to the root when the file lies below it (for messages), else the path itself.
  static std::string DisplayName(const std::string& fullPath);

  // The shared asset at the path, loaded on first use. On failure: null, and the error line is written to
  // `error`, or to the log when no `error` is given. Failures are not remembered: a fixed file loads next time.
  template <AssetKind T>
  static std::shared_ptr<T> Load(const std::string& path, std::string* error = nullptr) {
    return std::static_pointer_cast<T>(LoadCached(
        typeid(T), path, AssetTraits<T>::kExtension,
        [](const std::string& full, std::string& e) -> std::shared_ptr<void> { return AssetTraits<T>::Load(full, e); },
        error));
  }

  // A path written in a file (a field, a material's texture, a graph's clip, a placement's prefab) names an
  // asset below the root: empty when it does, else why not ("the path '../x' leaves the assets folder ...").
  // Checked on the text, so a file can never make the game open what lies outside the assets it ships with;
  // code that names a file itself (tests, tools) uses Load.
  static std::string WhyNotInFile(const std::string& path);
  // Load for a path read from a file: refused, with WhyNotInFile's reason, when it leaves the root.
  template <AssetKind T>
  static std::shared_ptr<T> LoadNamedInFile(const std::string& path, std::string* error = nullptr) {
    if (std::string why = WhyNotInFile(path); !why.empty()) {
      ReportRefusal(why, error);
      return nullptr;
    }
    return Load<T>(path, error);
  }

  // The cache itself, for loaders that are not an AssetTraits (Resources). Keyed by type and full path.
  using Loader = std::function<std::shared_ptr<void>(const std::string& fullPath, std::string& error)>;
  static std::shared_ptr<void> LoadCached(std::type_index type, const std::string& path, std::string_view extension,
                                          const Loader& load, std::string* error);

  // Forgets every cached asset (tests); assets still held elsewhere stay alive with their holders.
  static void Clear();
  static size_t CachedCount();

 private:
  static void ReportRefusal(const std::string& why, std::string* error);
};

// A field that names an asset by path and shares it. Saved as the path text (null when empty), loaded through
// Assets::LoadNamedInFile (a failure, or a path that leaves the assets folder, is an error of the field), copied by sharing the same asset.
template <class T>
class Asset {
 public:
  Asset() = default;
  Asset(std::string path, std::shared_ptr<T> asset) : path_(std::move(path)), asset_(std::move(asset)) {}
  // Loads at once; an empty handle when it fails (error as Assets::Load).
  static Asset Load(const std::string& path, std::string* error = nullptr) {
    auto a = Assets::Load<T>(path, error);
    return a ? Asset(path, std::move(a)) : Asset();
  }

  const std::string& Path() const { return path_; }
  T* Get() const { return asset_.get(); }
  T* operator->() const { return asset_.get(); }
  T& operator*() const { return *asset_; }
  explicit operator bool() const { return asset_ != nullptr; }
  const std::shared_ptr<T>& Shared() const { return asset_; }
  bool operator==(const Asset& o) const { return asset_ == o.asset_ && path_ == o.path_; }

 private:
  std::string path_;
  std::shared_ptr<T> asset_;
};

template <class T>
struct FieldCodec<Asset<T>> {
  static DataValue Save(const Asset<T>& a, SaveContext&) { return a.Path().empty() ? DataValue() : DataValue(a.Path()); }
  static void Load(Asset<T>& a, DataView j, LoadContext&) {
    if (j.IsNull() || (j.IsString() && j.Text().empty())) {
      a = Asset<T>();
      return;
    }
    if (!j.IsString()) throw FieldError("expected the path of an asset (a text), got " + j.TypeName());
    std::string error;
    const std::string& path = j.Text();
    auto loaded = Assets::LoadNamedInFile<T>(path, &error);
    if (!loaded) throw FieldError(error);
    a = Asset<T>(path, std::move(loaded));
  }
  static void Copy(Asset<T>& d, const Asset<T>& s, CopyContext&) { d = s; }
};

}  // namespace sk
