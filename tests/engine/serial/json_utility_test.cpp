// JsonUtility: reflected values to compact text and back; a failed read leaves the value as it was, names the
// line and column of a syntax error, and no input whatever (mutated documents, random bytes) crashes it.
#include "engine/serial/json_utility.h"

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/serial/scene_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace sk::jsontest {
// Weather is read and written by name, so Stormy becomes "Stormy" in the text, and a name outside
// the list is refused.
enum class Weather { Sunny, Cloudy, Stormy };
// Each non-zero name is one bit. The value 3 is therefore Left (1) plus Right (2) and is written
// as the list ["Left","Right"].
enum class Sides : unsigned { None = 0, Left = 1, Right = 2 };
}  // namespace sk::jsontest

// The names given here are the ones that appear in the text. Their order is also the order in
// which the "one of: Sunny, Cloudy, Stormy" message lists them, so reordering them changes an
// expected error below.
SK_ENUM(sk::jsontest::Weather, Sunny, Cloudy, Stormy)
SK_FLAGS(sk::jsontest::Sides, None, Left, Right)

namespace sk::jsontest {
namespace {

// Serves both as a nested struct and as a list element. It has no constructor, so Inner{2, "a"}
// fills the members in declaration order; swapping depth and tag would break those initialisers.
struct Inner {
  int depth = 1;
  std::string tag = "in";
  void Reflect(FieldVisitor& v) {
    v.Field("depth", depth);
    v.Field("tag", tag);
  }
};

// One field for each kind of value the reader and writer handle. The order of the Field calls is
// the order of the "known: on, count, small, ..." list in an expected error, so adding, renaming
// or moving a field means updating that message too.
struct Everything {
  bool on = false;
  int count = 0;
  uint16_t small = 0;
  float ratio = 0;
  double exact = 0;
  std::string text;
  Weather weather = Weather::Sunny;
  Sides sides = Sides::None;
  glm::vec2 v2{0.f};
  glm::vec3 v3{0.f};
  glm::vec4 v4{0.f};
  // The constructor takes w first, so this is the identity rotation. The zero quaternion would not
  // do as a default, because reading one is refused.
  glm::quat turn{1, 0, 0, 0};
  Color tint;
  std::vector<Inner> list;
  Inner inner;
  // Plain JSON has no scene in which to look up a path, so this field is written as null and a
  // {"ref": ...} for it is refused on reading.
  Ref<SceneObject> object;
  void Reflect(FieldVisitor& v) {
    v.Field("on", on);
    v.Field("count", count);
    v.Field("small", small);
    v.Field("ratio", ratio);
    v.Field("exact", exact);
    v.Field("text", text);
    v.Field("weather", weather);
    v.Field("sides", sides);
    v.Field("v2", v2);
    v.Field("v3", v3);
    v.Field("v4", v4);
    v.Field("turn", turn);
    v.Field("tint", tint);
    v.Field("list", list);
    v.Field("inner", inner);
    v.Field("object", object);
  }
};

// The values differ from the initialisers in Everything, so a field lost on the way shows up as a
// mismatch. The object reference is left null, since a test that needs one must first have an
// Engine.
Everything Filled() {
  Everything e;
  e.on = true;
  e.count = -123456;
  // The top of uint16_t. The failure table tries 65536, the first value that no longer fits.
  e.small = 65535;
  e.ratio = 0.1f;
  // One third has no exact binary form and needs the full precision of a double, so passing it
  // through a float or printing too few digits would change it.
  e.exact = 1.0 / 3.0;
  // The tab and the quotes must be escaped in JSON, and the sun takes several bytes in UTF-8.
  e.text = "tab\t\"quoted\" ☀";
  e.weather = Weather::Stormy;
  e.sides = static_cast<Sides>(3);
  e.v2 = {1.5f, -2};
  e.v3 = {1, 2, 3};
  e.v4 = {0.25f, 0.5f, 0.75f, 1};
  e.turn = Euler(0, 90, 0);
  e.tint = Color(1, 0.5f, 0.25f, 0.75f);
  e.list = {Inner{2, "a"}, Inner{3, "b"}};
  e.inner = Inner{7, "deep"};
  return e;
}

TEST(JsonUtility, RoundTripOfEveryKindAndReferencesAsNull) {
  Engine engine;
  Everything e = Filled();
  // The reference points at a live object, so the null expected in the text comes from the writer
  // and not from an empty field.
  e.object = engine.CreateObject("Somewhere");
  std::string text = JsonUtility::ToJson(e);
  EXPECT_EQ(text.find('\n'), std::string::npos) << "compact";
  EXPECT_NE(text.find(R"("object":null)"), std::string::npos) << "references cannot leave the value: " << text;
  EXPECT_NE(text.find(R"("weather":"Stormy")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("sides":["Left","Right"])"), std::string::npos) << text;

  Everything back;
  std::string error;
  // Fatal on failure, because the comparisons after it would otherwise run against the defaults of
  // back and bury the real error.
  ASSERT_TRUE(JsonUtility::FromJson(text, back, &error)) << error;
  EXPECT_TRUE(back.on);
  EXPECT_EQ(back.count, -123456);
  EXPECT_EQ(back.small, 65535);
  // Compared exactly, not within a tolerance: the text must carry enough digits to give back the
  // same float.
  EXPECT_EQ(back.ratio, 0.1f);
  EXPECT_EQ(back.exact, 1.0 / 3.0);
  EXPECT_EQ(back.text, e.text);
  EXPECT_EQ(back.weather, Weather::Stormy);
  EXPECT_EQ(static_cast<unsigned>(back.sides), 3u);
  EXPECT_EQ(back.v2, e.v2);
  EXPECT_EQ(back.v3, e.v3);
  EXPECT_EQ(back.v4, e.v4);
  // Rotations are compared by the angle between them, which allows small rounding differences in
  // the four components.
  EXPECT_LT(QuatAngle(back.turn, e.turn), 1e-2f);
  EXPECT_EQ(back.tint, e.tint);
  ASSERT_EQ(back.list.size(), 2u);
  EXPECT_EQ(back.list[1].tag, "b");
  EXPECT_EQ(back.inner.depth, 7);
  EXPECT_FALSE(back.object);
  EXPECT_EQ(JsonUtility::ToJson(back), text) << "a second trip writes the same text";
}

// Reading works as an overlay on the existing value. Of the filled value, count changes from
// -123456 to 5 and inner.tag from "deep" to "new", while inner.depth keeps its 7; an empty object
// is valid and changes nothing.
TEST(JsonUtility, OnlyFieldsPresentAreOverwritten) {
  Everything e = Filled();
  ASSERT_TRUE(JsonUtility::FromJson(R"({"count": 5, "inner": {"tag": "new"}, "tint": "#00FF00"})", e));
  EXPECT_EQ(e.count, 5);
  EXPECT_EQ(e.inner.tag, "new");
  EXPECT_EQ(e.inner.depth, 7) << "nested fields not named keep their value";
  // A colour of six hex digits carries no alpha, which is then taken as 1.
  EXPECT_EQ(e.tint, Color(0, 1, 0, 1));
  EXPECT_EQ(e.text, Filled().text);
  EXPECT_TRUE(JsonUtility::FromJson("{}", e));
  EXPECT_EQ(e.count, 5);
}

TEST(JsonUtility, ToJsonOfInvalidUtf8TextDoesNotThrow) {
  Everything e;
  // The bytes 0xFF and 0xFE never occur in valid UTF-8, so the writer has to put something else in
  // their place for the result to be readable again.
  e.text = "bad \xff\xfe byte";
  std::string text;
  ASSERT_NO_THROW(text = JsonUtility::ToJson(e));
  Everything back;
  EXPECT_TRUE(JsonUtility::FromJson(text, back));
  EXPECT_NE(back.text, e.text) << "replaced, not kept";
}

// An empty message means that the wording is not pinned for that case; the general checks in the
// loop still apply. The text is a std::string because one case is built at run time from 300
// brackets.
struct FailCase {
  const char* name;
  std::string text;
  std::string message;  // the whole message
};

TEST(JsonUtility, AFailedReadLeavesTheValueUnchanged) {
  // Columns count from one and point at the place where reading stopped. In the line with tru, two
  // spaces, "on", the colon and a space fill columns 1 to 8 and tru fills 9 to 11, so the line
  // break that ends the bad literal is column 12. Likewise 200 open brackets are accepted and the
  // next one, at column 201, is refused.
  const std::vector<FailCase> cases = {
      {"empty text", "", "JSON: line 1, column 1: syntax error while parsing value - unexpected end of input; expected "
                         "'[', '{', or a literal"},
      {"syntax error on line 3", "{\n  \"count\": 1,\n  \"on\": tru\n}",
       "JSON: line 3, column 12: syntax error while parsing value - invalid literal; last read: '\"on\": tru<U+000A>'"},
      {"trailing comma", R"({"count": 1,})", ""},
      {"a list, not an object", "[1, 2]", "JSON: expected an object of fields, got a list"},
      {"wrong type", R"({"count": 2, "on": "yes"})", "JSON: field 'on': expected true or false, got the text \"yes\""},
      {"out of range", R"({"small": 65536})", "JSON: field 'small': number 65536 is out of range"},
      {"negative for unsigned", R"({"small": -1})", "JSON: field 'small': number -1 is out of range"},
      {"unknown field", R"({"count": 2, "cuont": 3})", ""},
      {"nested unknown field", R"({"list": [{"depth": 1}, {"nope": 1}]})", ""},
      {"unknown field with a line break in its name", R"({"a\nb": 1})",
       "JSON: field 'a\\nb': unknown field (known: on, count, small, ratio, exact, text, weather, sides, v2, v3, v4, "
       "turn, tint, list, inner, object)"},
      {"unknown enum name", R"({"weather": "Foggy"})",
       "JSON: field 'weather': unknown value 'Foggy' (one of: Sunny, Cloudy, Stormy)"},
      {"bad colour", R"({"tint": "#GG0000"})", ""},
      {"short vector", R"({"v3": [1, 2]})", "JSON: field 'v3': expected a list of 3 numbers, got a list"},
      {"zero quaternion", R"({"turn": [0, 0, 0, 0]})", "JSON: field 'turn': a rotation quaternion must not be zero"},
      {"reference", R"({"object": {"ref": "Somewhere"}})",
       "JSON: field 'object': references to objects cannot be read from plain JSON"},
      {"too deep", std::string(300, '[') + std::string(300, ']'),
       "JSON: line 1, column 201: nested deeper than 200 levels"},
      {"invalid UTF-8", "{\"text\": \"\xff\"}", ""},
      {"number too big", R"({"exact": 1e400})", ""},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    Everything e = Filled();
    // Everything has no equality operator, so its written text stands in for the value. In the
    // "wrong type" case a valid count of 2 comes before the bad field, and a reader that stored
    // fields as it went would be caught here.
    const std::string before = JsonUtility::ToJson(e);
    std::string error;
    EXPECT_FALSE(JsonUtility::FromJson(c.text, e, &error));
    EXPECT_EQ(JsonUtility::ToJson(e), before) << "unchanged";
    // Holds even when a field name contains a line break, which the message must show escaped as
    // \n.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(error.rfind("JSON: ", 0), 0u) << error;
    if (!c.message.empty()) { EXPECT_EQ(error, c.message); }
    EXPECT_FALSE(JsonUtility::FromJson(c.text, e)) << "no error string needed";
  }
}

TEST(JsonUtility, PositionsCountLinesAndColumnsFromOne) {
  const std::string text = "ab\ncd\n\nxyz";
  const std::vector<std::pair<size_t, std::string>> cases = {
      {0, "line 1, column 1"}, {1, "line 1, column 2"}, {2, "line 1, column 3"}, {3, "line 2, column 1"},
      {6, "line 3, column 1"}, {9, "line 4, column 3"}, {99, "line 4, column 4"},
  };
  for (auto& [offset, expected] : cases) EXPECT_EQ(JsonUtility::Position(text, offset), expected) << offset;
}

// Mutations of valid documents and plain random bytes: each read either succeeds or fails cleanly, and a
// failure never touches the value. The same inputs go through the object-tree builder.
TEST(JsonUtility, ArbitraryBytesNeverCrash) {
  const std::string valid = JsonUtility::ToJson(Filled());
  const std::string scene =
      R"({"name": "x", "objects": [{"name": "A", "position": [1, 2, 3], "rotation": [0, 0, 0, 1], "scale": 2,
          "components": [{"type": "Transform", "fields": {"localScale": [1, 1, 1]}}],
          "children": [{"name": "B", "active": false}]}]})";
  // The seed is fixed and this generator's sequence is set by the standard, so a failing input
  // comes up again on the next run.
  std::mt19937 rng(20240611);
  auto mutate = [&rng](std::string s) {
    int edits = 1 + static_cast<int>(rng() % 4);
    // A cut at position 0 can leave the string empty, and the remainder by a size of zero below
    // would then be undefined, so the edits stop.
    for (int i = 0; i < edits && !s.empty(); ++i) {
      size_t at = rng() % s.size();
      // The edits are a random byte in place of one, an inserted character from twelve that matter
      // to JSON, a removal of up to 8 bytes, a cut at that position, and a repeat of up to 15
      // bytes. Erasing and copying past the end just stop at the end.
      switch (rng() % 5) {
        case 0: s[at] = static_cast<char>(rng()); break;
        case 1: s.insert(at, 1, "{}[]\",:0\\e-."[rng() % 12]); break;
        case 2: s.erase(at, 1 + rng() % 8); break;
        case 3: s.resize(at); break;
        default: s.insert(at, s.substr(at, rng() % 16)); break;
      }
    }
    return s;
  };
  int accepted = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string input;
    // Of the 3000 rounds a third each start from the written value, from the scene document and
    // from 0 to 63 random bytes.
    if (i % 3 == 2) {
      input.resize(rng() % 64);
      for (char& ch : input) ch = static_cast<char>(rng());
    } else {
      input = mutate(i % 3 == 0 ? valid : scene);
    }
    Everything e = Filled();
    const std::string before = JsonUtility::ToJson(e);
    std::string error;
    if (JsonUtility::FromJson(input, e, &error)) {
      ++accepted;
    } else {
      ASSERT_EQ(JsonUtility::ToJson(e), before) << input;
      ASSERT_FALSE(error.empty());
      ASSERT_EQ(error.find('\n'), std::string::npos) << error;
    }
    std::vector<std::unique_ptr<SceneObject>> roots;
    // Every input goes to the tree builder, whether or not the first reader took it. The file name
    // only labels the messages, as the text is passed directly.
    if (!LoadObjectText(input, "fuzz.json", roots, error)) {
      ASSERT_TRUE(roots.empty());
      ASSERT_EQ(error.find('\n'), std::string::npos) << error;
    }
  }
  EXPECT_GT(accepted, 0) << "some mutations stay valid, so the success path is exercised too";
}

}  // namespace
}  // namespace sk::jsontest

namespace sk {
namespace {

// Texts the JSON library itself takes, or refuses in its own jargon without a place: each is refused here,
// with the line and column of the fault.
TEST(JsonUtility, ParseRefusesDuplicateKeysZeroBytesAndHugeNumbersWithTheirPlace) {
  // The column is that of the second key's opening quote: in {"a": 1, "a": 2} it is the tenth
  // character. Texts with a zero byte are joined as std::string, since a plain C string would end
  // at that byte.
  const struct {
    const char* name;
    std::string text;
    std::string error;  // empty: the text is good
  } cases[] = {
      {"a key twice", R"({"a": 1, "a": 2})", R"(doc.json: line 1, column 10: the key "a" appears twice in one object)"},
      {"twice deep inside, on line 2", "[{\"a\": 1},\n {\"b\": {\"a\": 1, \"c\": [], \"a\": 2}}]",
       R"(doc.json: line 2, column 26: the key "a" appears twice in one object)"},
      {"a key and its escaped spelling", R"({"ab": 1, "a\u0062": 2})",
       R"(doc.json: line 1, column 11: the key "ab" appears twice in one object)"},
      {"one key in sibling objects", R"([{"a": 1}, {"a": 2, "b": {"a": 3}}])", ""},
      {"a key that is also a text value", R"({"a": "b", "b": "a"})", ""},
      {"text after a zero byte", std::string("{}") + '\0' + "{}", "doc.json: line 1, column 3: a zero byte in the text"},
      {"a zero byte in a text", std::string("{\"a\": \"x") + '\0' + "\"}", "doc.json: line 1, column 9: a zero byte in the text"},
      {"a number too large", "[1,\n 1e999]", "doc.json: line 2, column 2: the number 1e999 is too large"},
      {"a negative number too large", "{\"x\": -2e400}", "doc.json: line 1, column 7: the number -2e400 is too large"},
      {"a number too small to hold is zero", "[1e-999]", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json j;
    std::string error;
    const bool ok = JsonUtility::Parse(c.text, "doc.json", j, error);
    // Both directions are checked at once: a case without an expected error must parse, and a case
    // with one must not.
    EXPECT_EQ(ok, c.error.empty());
    if (!c.error.empty()) { EXPECT_EQ(JsonUtility::OneLine(error), c.error); }
  }
}

TEST(JsonUtility, AFileThatCannotBeOpenedSaysWhyAndNamesItsPathOnce) {
  // The directory does not exist either, so opening fails with the system's "No such file or
  // directory".
  const std::string missing = (std::filesystem::temp_directory_path() / "sunkiss_no_such_dir" / "level.json").string();
  // Without a source name the path itself leads the message. With one, the source name leads and
  // the real path follows in brackets, so a reader can still find the file on disk.
  const struct {
    std::string source;
    std::string error;
  } cases[] = {
      {"", missing + ": the file cannot be opened: No such file or directory"},
      {"levels/level.json", "levels/level.json: the file cannot be opened (" + missing + "): No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    Json out;
    std::string error;
    EXPECT_FALSE(JsonUtility::ReadFile(missing, out, error, c.source));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace sk
