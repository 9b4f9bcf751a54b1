// A PNG that cannot be written says which file and why, in one line; a good one is written with its folders.
#include "engine/render/png_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>
#include <vector>

namespace sk {
namespace {

namespace fs = std::filesystem;

TEST(PngWriter, AFileThatCannotBeWrittenSaysWhy) {
  const fs::path dir = fs::temp_directory_path() / ("sunkiss_png_writer_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "a_folder");
  std::ofstream(dir / "a_file") << "in the way";
  const std::vector<std::uint8_t> pixels(2 * 2 * 4, 200);
  const struct {
    fs::path path;
    std::string error;
  } cases[] = {
      {dir / "a_file" / "shot.png", (dir / "a_file" / "shot.png").string() + ": cannot make its folder '" +
                                        (dir / "a_file").string() + "': Not a directory"},
      {dir / "a_folder", (dir / "a_folder").string() + ": cannot write the PNG file: Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    std::string error;
    EXPECT_FALSE(WritePng(c.path, 2, 2, pixels, error));
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  EXPECT_TRUE(WritePng(dir / "new" / "shot.png", 2, 2, pixels, error)) << error;
  EXPECT_GT(fs::file_size(dir / "new" / "shot.png"), 8u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sk
