// Where the interface font lives: DejaVu Sans Bold, as Debian's fonts-dejavu-core installs it, looked for in
// the usual font folders of Linux systems (and below them, for layouts that nest it deeper). When it is not
// there, the error is one line naming the file, where it was looked for and the package that brings it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sk {

inline constexpr const char* kUiFontFileName = "DejaVuSans-Bold.ttf";

// The folders searched, most likely first: the Debian folder, other distributions' folders, the user's own.
std::vector<std::filesystem::path> UiFontSearchFolders();

// The font file in the given folders: each folder first directly, then anywhere below it. Empty, with
// `error` set, when none holds it.
std::optional<std::filesystem::path> FindUiFont(const std::vector<std::filesystem::path>& folders,
                                                std::string& error);
inline std::optional<std::filesystem::path> FindUiFont(std::string& error) {
  return FindUiFont(UiFontSearchFolders(), error);
}

}  // namespace sk
