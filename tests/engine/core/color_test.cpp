/*
 * Checks colour arithmetic, the conversion between float channels and bytes, and reading and
 * writing HTML colour text. Most comparisons are exact, so inputs are either fractions a float
 * holds exactly or colours built from bytes by the same conversion the parser's results must
 * match. Parsing is tried with good text, then with bad text that must leave the output alone, and
 * finally formatted text is parsed again to tie both directions together.
 */
#include "engine/core/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace sk {
namespace {

// Expected colours go through ToColor so that they carry the same floats as a parsed colour; a
// hand-written decimal for 128/255 could differ in the last bit and fail the exact comparison. The
// casts are needed because braces refuse to narrow an int to a byte.
Color FromBytes(int r, int g, int b, int a = 255) {
  return ToColor(Color32{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
                         static_cast<std::uint8_t>(a)});
}

TEST(Color, DefaultsConstantsAndArithmetic) {
  EXPECT_EQ(Color(), Color(0, 0, 0, 0));
  EXPECT_EQ(Color(), Color::Clear);
  EXPECT_EQ(Color(0.2f, 0.4f, 0.6f).a, 1.0f) << "alpha defaults to opaque when colour channels are given";
  EXPECT_EQ(Color::White, Color(1, 1, 1, 1));
  EXPECT_EQ(Color::Black, Color(0, 0, 0, 1));
  EXPECT_EQ(Color::Red, Color(1, 0, 0, 1));
  EXPECT_EQ(Color::Green, Color(0, 1, 0, 1));
  EXPECT_EQ(Color::Blue, Color(0, 0, 1, 1));
  EXPECT_EQ(Color::Yellow, Color(1, 1, 0, 1));
  EXPECT_NE(Color(0.5f, 0.5f, 0.5f, 1.0f), Color(0.5f, 0.5f, 0.5f, 0.999f)) << "comparison is exact";

  // Products work channel by channel, alpha included, and results are not clamped: scaling by 2
  // below takes blue and alpha to 2.
  EXPECT_EQ(Color(0.5f, 0.25f, 1, 1) * Color(0.5f, 2, 0, 0.5f), Color(0.25f, 0.5f, 0, 0.5f));
  EXPECT_EQ(Color(0.5f, 0.25f, 1, 1) * 2.0f, Color(1, 0.5f, 2, 2));
  EXPECT_EQ(2.0f * Color(0.5f, 0.25f, 1, 1), Color(1, 0.5f, 2, 2));
  EXPECT_EQ(Color(0.5f, 0.25f, 0, 1) + Color(0.25f, 0.25f, 1, 1), Color(0.75f, 0.5f, 1, 2));
  EXPECT_EQ(Color(0.5f, 0.25f, 1, 1) - Color(0.25f, 0.25f, 1, 0.5f), Color(0.25f, 0, 0, 0.5f));

  EXPECT_EQ(Color::Lerp(Color::Black, Color::White, 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(Color::Lerp(Color::Black, Color::White, 3.0f), Color::White) << "t is clamped";
  EXPECT_EQ(Color::Lerp(Color::Black, Color::White, -1.0f), Color::Black) << "t is clamped";
  // Without the clamp, t = 2 goes as far past the end colour again, in alpha too.
  EXPECT_EQ(Color::LerpUnclamped(Color::Clear, Color(1, 1, 1, 1), 2.0f), Color(2, 2, 2, 2));
}

TEST(Color, ByteConversion) {
  struct Case {
    float channel;
    int byte;
  };
  // Channels are clamped to 0..1, scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.25
  // gives 63.75 and so 64. NaN and the infinities need an answer before the cast, because
  // converting them to an integer is undefined in C++.
  const std::vector<Case> cases = {
      {0.0f, 0}, {1.0f, 255}, {-0.5f, 0}, {7.0f, 255}, {0.5f, 128}, {0.25f, 64}, {1.0f / 255.0f, 1},
      {std::nanf(""), 0}, {-std::numeric_limits<float>::infinity(), 0}, {std::numeric_limits<float>::infinity(), 255},
  };
  for (const Case& c : cases) EXPECT_EQ(ChannelToByte(c.channel), c.byte) << c.channel;

  // Every byte survives the trip to float and back.
  for (int v = 0; v < 256; ++v) {
    // Red, green and blue move differently, so a mix-up between them shows: v = 10 gives 10, 245
    // and 5.
    Color32 c32{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v / 2),
                static_cast<std::uint8_t>(v)};
    EXPECT_EQ(ToColor32(ToColor(c32)), c32) << v;
  }
}

TEST(Color, ParseAcceptsHexAndNames) {
  struct Case {
    std::string text;
    Color expected;
  };
  // In the short forms each digit is doubled: #F80 reads as FF, 88, 00, and the 8 becomes 136.
  // Without alpha digits the colour is opaque. The name green is the half-bright 0, 128, 0;
  // Color::Green has the value that is called lime here.
  const std::vector<Case> cases = {
      {"#FF8000", FromBytes(255, 128, 0)},
      {"#ff8000", FromBytes(255, 128, 0)},
      {"#fF80aB", FromBytes(255, 128, 171)},
      {"#FF800080", FromBytes(255, 128, 0, 128)},
      {"#00000000", FromBytes(0, 0, 0, 0)},
      {"#F80", FromBytes(255, 136, 0)},
      {"#f808", FromBytes(255, 136, 0, 136)},
      {"#000", Color::Black},
      {"#FFFFFFFF", Color::White},
      {"red", Color::Red},
      {"cyan", FromBytes(0, 255, 255)},
      {"blue", Color::Blue},
      {"darkblue", FromBytes(0, 0, 160)},
      {"lightblue", FromBytes(173, 216, 230)},
      {"purple", FromBytes(128, 0, 128)},
      {"yellow", Color::Yellow},
      {"lime", FromBytes(0, 255, 0)},
      {"fuchsia", FromBytes(255, 0, 255)},
      {"white", Color::White},
      {"silver", FromBytes(192, 192, 192)},
      {"grey", FromBytes(128, 128, 128)},
      {"black", Color::Black},
      {"orange", FromBytes(255, 165, 0)},
      {"brown", FromBytes(165, 42, 42)},
      {"maroon", FromBytes(128, 0, 0)},
      {"green", FromBytes(0, 128, 0)},
      {"olive", FromBytes(128, 128, 0)},
      {"navy", FromBytes(0, 0, 128)},
      {"teal", FromBytes(0, 128, 128)},
      {"aqua", FromBytes(0, 255, 255)},
      {"magenta", FromBytes(255, 0, 255)},
  };
  for (const Case& c : cases) {
    Color out;
    ASSERT_TRUE(ParseHtmlColor(c.text, out)) << c.text;
    EXPECT_EQ(out, c.expected) << c.text;
  }
}

TEST(Color, ParseRejectsMalformedWithoutTouchingOutput) {
  // Only 3, 4, 6 or 8 digits may follow the #. Names must match whole and in lower case, and gray
  // is refused although grey is known. The signs in #-10000 and #+F0 would pass a general number
  // parser, so each character has to be a hex digit. Strings with an embedded NUL need an explicit
  // length, and the split literal keeps the zeros after \0 out of the octal escape.
  const std::vector<std::string> bad = {
      "",          "#",         "#F",        "#FF",        "#FFFFF",    "#FFFFFFF",  "#FFFFFFFFF",
      "FF8000",    "0xFF8000",  "#GG0000",   "#FF800G",    "# FF8000",  "#FF8000 ",  " red",
      "Red",       "RED",       "reds",      "re",         "gray",      "#-10000",   "#+F0",
      std::string("#FF\0" "000", 7), std::string("red\0", 4), "\xff\xfe\xfd", "##FFF",  "#\x80\x81\x82",
  };
  // Differs from a default Color, so an output that was merely reset on failure would be noticed
  // too.
  const Color sentinel(0.125f, 0.25f, 0.375f, 0.5f);
  for (const std::string& text : bad) {
    Color out = sentinel;
    EXPECT_FALSE(ParseHtmlColor(text, out)) << "accepted: " << text;
    EXPECT_EQ(out, sentinel) << "output touched by: " << text;
  }
  // A view into a longer buffer is read only within its length.
  const char buffer[] = "#FFF0000";
  // The view covers only #FFF; reading on would find seven digits, a length that is refused.
  Color out = sentinel;
  EXPECT_TRUE(ParseHtmlColor(std::string_view(buffer, 4), out));
  EXPECT_EQ(out, Color::White);
}

TEST(Color, FormatsHtml) {
  struct Case {
    Color color;
    const char* rgb;
    const char* rgba;
  };
  // ToHtmlRGB drops alpha, so Clear prints as plain black.
  const std::vector<Case> cases = {
      {FromBytes(255, 128, 0), "#FF8000", "#FF8000FF"},
      {Color::Clear, "#000000", "#00000000"},
      {Color(2.0f, -1.0f, 0.5f, 0.25f), "#FF0080", "#FF008040"},  // clamped, rounded
      {FromBytes(171, 205, 239, 18), "#ABCDEF", "#ABCDEF12"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToHtmlRGB(c.color), c.rgb);
    EXPECT_EQ(ToHtmlRGBA(c.color), c.rgba);
    Color back;
    ASSERT_TRUE(ParseHtmlColor(ToHtmlRGBA(c.color), back));
    // Texts are compared, not colours, because clamping loses information: a channel of 2.0 is
    // written as FF and comes back as 1.0.
    EXPECT_EQ(ToHtmlRGBA(back), c.rgba) << "format and parse agree";
  }
}

}  // namespace
}  // namespace sk
