// Tests of the shipped content read the source tree's assets folder: this points the asset root there for
// the test's lifetime and back afterwards, emptying the asset cache both ways.
#pragma once

#include "engine/serial/assets.h"

#include <string>

namespace sk::test {

class ShippedAssets {
 public:
  ShippedAssets() : saved_(Assets::Root()) {
    Assets::SetRoot(SK_SOURCE_ASSETS_DIR);
    Assets::Clear();
  }
  ~ShippedAssets() {
    Assets::SetRoot(saved_);
    Assets::Clear();
  }
  ShippedAssets(const ShippedAssets&) = delete;
  ShippedAssets& operator=(const ShippedAssets&) = delete;

  // A file of the shipped assets by its path below the assets folder, as a real path.
  static std::string File(const std::string& path) { return std::string(SK_SOURCE_ASSETS_DIR) + "/" + path; }

 private:
  std::string saved_;
};

}  // namespace sk::test
