// The interface font for the render tests, loaded once per test binary: the installed DejaVu Sans Bold.
#pragma once

#include "engine/render/glyph_atlas.h"
#include "engine/render/ui_font_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace sk::test {

inline std::filesystem::path UiFontPath() {
  std::string error;
  auto path = FindUiFont(error);
  EXPECT_TRUE(path.has_value()) << error;
  return path.value_or("");
}

// Shared so that glyphs made by one test are not made again by the next.
inline GlyphAtlas& SharedUiAtlas() {
  static std::unique_ptr<GlyphAtlas> atlas = [] {
    std::string error;
    auto a = GlyphAtlas::FromFile(UiFontPath(), error);
    if (!a) ADD_FAILURE() << error;
    return a;
  }();
  if (!atlas) throw std::runtime_error("no interface font");
  return *atlas;
}

}  // namespace sk::test
