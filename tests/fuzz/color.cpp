// The colour texts from any bytes: ParseHtmlColor accepts exactly the listed forms (checked against a
// separate reading of them), leaves the colour untouched otherwise, and what it reads writes back as the same
// bytes. The 8-bit conversion takes any float bits, and the colour field codec takes any JSON value.
#include "engine/core/color.h"
#include "engine/serial/data_json.h"
#include "engine/serial/field_codecs.h"
#include "engine/serial/json_utility.h"
#include "fuzz_support.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace sk::fuzz {
namespace {

constexpr std::string_view kNames[] = {"red",    "cyan",   "blue",   "darkblue", "lightblue", "purple",
                                       "yellow", "lime",   "fuchsia", "white",   "silver",    "grey",
                                       "black",  "orange", "brown",  "maroon",   "green",     "olive",
                                       "navy",   "teal",   "aqua",   "magenta"};

bool ListedForm(std::string_view text) {
  for (std::string_view n : kNames)
    if (text == n) return true;
  if (text.empty() || text[0] != '#') return false;
  const size_t n = text.size() - 1;
  if (n != 3 && n != 4 && n != 6 && n != 8) return false;
  for (size_t i = 1; i < text.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace
}  // namespace sk::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sk::fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sk;
  using namespace sk::fuzz;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const Color sentinel{0.125f, -3.0f, 7.5f, 0.5f};
  Color parsed = sentinel;
  const bool ok = ParseHtmlColor(text, parsed);
  Check(ok == ListedForm(text), ok ? "a text outside the listed forms was read" : "a listed form was refused",
        std::string(text));
  if (!ok) {
    Check(parsed == sentinel, "a refused text changed the colour", std::string(text));
  } else {
    const std::string rgba = ToHtmlRGBA(parsed);
    Color back;
    Check(ParseHtmlColor(rgba, back) && back == parsed, "a colour does not read back from its own text", rgba);
    if (text[0] == '#' && text.size() == 9) Check(rgba == Upper(text), "#RRGGBBAA does not write back as read", rgba);
    if (text[0] == '#' && text.size() == 7)
      Check(ToHtmlRGB(parsed) == Upper(text), "#RRGGBB does not write back as read", ToHtmlRGB(parsed));
  }

  // Any float bits, NaN and infinities included, convert to bytes without undefined behaviour.
  if (size >= 16) {
    float channels[4];
    std::memcpy(channels, data, sizeof channels);
    const Color raw{channels[0], channels[1], channels[2], channels[3]};
    const Color32 bytes = ToColor32(raw);
    Check(ToColor32(ToColor(bytes)) == bytes, "bytes do not survive a trip through floats");
    (void)ToHtmlRGBA(raw);
    (void)Color::Lerp(raw, Color::White, channels[0]);
  }

  // The field codec, from any JSON value: a colour or a FieldError.
  Json j;
  std::string error;
  if (JsonUtility::Parse(text, "fuzz", j, error)) {
    Color c = sentinel;
    LoadContext ctx;
    ctx.file = "fuzz";
    try {
      FieldCodec<Color>::Load(c, ViewOf(j), ctx);
      SaveContext save;
      Color again;
      FieldCodec<Color>::Load(again, FieldCodec<Color>::Save(c, save), ctx);
      Check(again == c, "a colour field does not read back from what it saves", j.dump());
    } catch (const FieldError&) {
    }
  }
  return 0;
}
