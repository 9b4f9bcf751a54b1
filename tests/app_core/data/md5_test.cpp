/*
 * Checks Md5 against published digests, against itself when a text arrives in pieces, and against
 * the system's md5sum on random bytes. An object takes any number of Update calls and then one
 * Finish, which returns the digest and makes the object ready for another text. Hex turns a digest
 * into text, and HexOf does the whole run in one call. The random generators have fixed seeds, so
 * a failing text comes back on the next run.
 */
#include "app_core/data/md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace sk {
namespace {

TEST(Md5, Rfc1321TestSuite) {
  struct Case {
    std::string text;
    std::string hex;
  };
  const std::vector<Case> cases = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) EXPECT_EQ(Md5::HexOf(c.text), c.hex) << '"' << c.text << '"';
}

TEST(Md5, PiecewiseUpdatesEqualOneShotAcrossBlockBoundaries) {
  std::mt19937 rng(1321);
  std::string text(300, '\0');
  for (char& ch : text) ch = static_cast<char>(rng());
  // Lengths around the 55/56/64-byte padding edges are where a digest goes wrong.
  for (size_t length : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 300u}) {
    std::string_view whole(text.data(), length);
    const std::string expected = Md5::HexOf(whole);
    // Sizes next to 64 make the pieces drift across the blocks: 120 bytes in pieces of 63 arrive
    // as 63 and 57, so the second call has to complete one block and keep the rest.
    for (size_t piece : {1u, 3u, 63u, 64u, 65u}) {
      Md5 md5;
      // substr shortens the last piece to what is left. For length 0 the loop makes no call, so
      // Finish runs on an untouched object.
      for (size_t at = 0; at < length; at += piece) md5.Update(whole.substr(at, piece));
      EXPECT_EQ(Md5::Hex(md5.Finish()), expected) << "length " << length << ", pieces of " << piece;
    }
  }
  Md5 reused;
  reused.Update("garbage");
  reused.Finish();
  reused.Update("abc");
  EXPECT_EQ(Md5::Hex(reused.Finish()), "900150983cd24fb0d6963f7d28e17f72") << "Finish starts the object over";
}

// Runs the system's md5sum on a file; empty when it cannot.
std::string SystemMd5(const std::filesystem::path& file) {
  std::string command = "md5sum '" + file.string() + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  char line[256] = {};
  std::string out = fgets(line, sizeof line, pipe) ? std::string(line) : std::string();
  pclose(pipe);
  return out.size() >= 32 ? out.substr(0, 32) : std::string();
}

TEST(Md5, MatchesSystemMd5sumOnRandomTexts) {
  // Without the tool there is nothing to compare with, so the test is skipped instead of failing.
  if (std::system("command -v md5sum >/dev/null 2>&1") != 0) GTEST_SKIP() << "md5sum is not installed";
  // The process id keeps test runs at the same time out of each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("sk_md5_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::mt19937 rng(20240611);
  for (int i = 0; i < 40; ++i) {
    // Random bytes of every value, UTF-8 text included, lengths across several blocks.
    std::string text(std::uniform_int_distribution<int>(0, 700)(rng), '\0');
    for (char& ch : text) ch = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
    // Replaces the text after the random draws, so the later texts stay the same with or without
    // this line.
    if (i == 0) text = "Sunkiss \xC3\xA9t\xC3\xA9 \xE2\x98\x80";
    const auto file = dir / ("text" + std::to_string(i));
    // The temporary stream closes at the end of this statement, which flushes the bytes before
    // md5sum opens the file.
    std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    const std::string expected = SystemMd5(file);
    ASSERT_EQ(expected.size(), 32u) << "md5sum gave no digest for " << file;
    EXPECT_EQ(Md5::HexOf(text), expected) << "text " << i << " of " << text.size() << " bytes";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sk
