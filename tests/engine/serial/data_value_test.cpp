// Data values as codecs see them: numbers keep the kind they were written or saved with (range checks depend
// on it), a missing member reads as nothing, and a saved value is independent of the one it was copied from.
#include "engine/serial/data_json.h"
#include "engine/serial/data_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace sk {
namespace {

// The table rows fill these flags by position, so their order matters. They are not exclusive: a
// whole number from zero up that is read from text is both integer and unsigned.
struct Kinds {
  bool isBool, isInteger, isUnsigned, isFloat, isString, isNull;
};

void ExpectKinds(DataView v, Kinds k, const std::string& what) {
  EXPECT_EQ(v.IsBool(), k.isBool) << what;
  EXPECT_EQ(v.IsInteger(), k.isInteger) << what;
  EXPECT_EQ(v.IsUnsigned(), k.isUnsigned) << what;
  EXPECT_EQ(v.IsFloat(), k.isFloat) << what;
  // Derived rather than listed: a number is an integer or a float, and unsigned values already
  // count as integers.
  EXPECT_EQ(v.IsNumber(), k.isInteger || k.isFloat) << what;
  EXPECT_EQ(v.IsString(), k.isString) << what;
  EXPECT_EQ(v.IsNull(), k.isNull) << what;
}

TEST(DataValue, NumbersKeepTheKindTheyWereWrittenWith) {
  struct Case {
    const char* text;
    Kinds kinds;
    std::string dump;
  };
  // "3.0" stays a float although its value is whole. 18446744073709551615 is 2^64 - 1, the largest
  // unsigned 64-bit value: it does not fit a signed integer, and a trip through double would round
  // it up to 18446744073709551616.
  const Case cases[] = {
      {"3", {false, true, true, false, false, false}, "3"},
      {"-3", {false, true, false, false, false, false}, "-3"},
      {"3.0", {false, false, false, true, false, false}, "3.0"},
      {"18446744073709551615", {false, true, true, false, false, false}, "18446744073709551615"},
      {"true", {true, false, false, false, false, false}, "true"},
      {"\"a\"", {false, false, false, false, true, false}, "\"a\""},
      {"null", {false, false, false, false, false, true}, "null"},
  };
  for (const Case& c : cases) {
    const Json j = Json::parse(c.text);
    ExpectKinds(ViewOf(j), c.kinds, c.text);
    EXPECT_EQ(ViewOf(j).Dump(), c.dump) << c.text;
    // The copy has to keep the kind as well; if 3.0 became an integer, it would print as "3".
    EXPECT_EQ(DataValue(ViewOf(j)).Dump(), c.dump) << c.text << " copied";
  }
}

TEST(DataValue, SavedValuesTakeTheKindOfTheirCppType) {
  struct Case {
    DataValue value;
    Kinds kinds;
    std::string dump;
  };
  // Here the C++ type decides and not the value: an int 7 is not unsigned, while a 3 read from
  // text is. The uint8_t must come out as the number 7 and not as a character, and 0.5 is exact in
  // binary, so its text has no rounding tail.
  const Case cases[] = {
      {DataValue(7), {false, true, false, false, false, false}, "7"},
      {DataValue(std::uint8_t{7}), {false, true, true, false, false, false}, "7"},
      {DataValue(7u), {false, true, true, false, false, false}, "7"},
      {DataValue(0.5f), {false, false, false, true, false, false}, "0.5"},
      {DataValue(false), {true, false, false, false, false, false}, "false"},
      {DataValue("text"), {false, false, false, false, true, false}, "\"text\""},
      {DataValue(), {false, false, false, false, false, true}, "null"},
  };
  for (const Case& c : cases) {
    ExpectKinds(c.value, c.kinds, c.dump);
    EXPECT_EQ(c.value.Dump(), c.dump);
    // The change to JSON must not alter the kind either, so the text stays the same.
    EXPECT_EQ(ToJsonValue(c.value).dump(), c.dump) << "as JSON";
  }
}

TEST(DataValue, MembersListsAndMissingValues) {
  const Json j = Json::parse(R"({"b": [1, "x"], "a": {"c": null}})");
  const DataView v = ViewOf(j);
  EXPECT_TRUE(v.IsObject());
  EXPECT_EQ(v.Size(), 2u);
  // IsNull alone cannot tell a missing member from one that holds null; Exists can.
  EXPECT_FALSE(v.Find("missing").Exists());
  EXPECT_TRUE(v.Find("missing").IsNull()) << "nothing reads as null";
  EXPECT_FALSE(v.Find("b").At(1).IsNumber());
  EXPECT_TRUE(v.Find("a").Find("c").Exists()) << "a member that holds null is there";
  // Asking a list for a member gives a missing value, so a chain of Find calls needs no check at
  // each step.
  EXPECT_FALSE(v.Find("b").Find("c").Exists()) << "a list has no members";
  std::string order;
  v.ForEachMember([&](const std::string& key, DataView) { order += key; });
  // The text writes b before a, yet a comes first: members are visited in the order the parsed
  // object keeps them, by key, not as they were written.
  EXPECT_EQ(order, "ab") << "the document's own order";
  EXPECT_EQ(v.Find("b").TypeName(), "a list");
  // For a text the description includes the value itself, for a list only the kind.
  EXPECT_EQ(v.Find("b").At(1).TypeName(), "the text \"x\"");
}

TEST(DataValue, BuiltValuesAreIndependentCopies) {
  DataValue list = DataValue::Array();
  list.PushBack(1);
  DataValue object;  // null becomes an object when a member is set
  // Set stores a copy, so the 2 added to list afterwards does not appear in object.
  object.Set("list", list);
  list.PushBack(2);
  // Taken before "more" is set, so it must keep the single member.
  DataValue copy = object;
  object.Set("more", true);
  EXPECT_EQ(copy.Dump(), R"({"list":[1]})");
  EXPECT_EQ(object.Dump(), R"({"list":[1],"more":true})");
  EXPECT_EQ(list.Dump(), "[1,2]");
  // One side is built from a C++ int and the other parsed from text; they must still compare
  // equal.
  EXPECT_TRUE(copy == ToDataValue(Json::parse(R"({"list": [1]})")));
  DataValue moved = std::move(copy);
  EXPECT_EQ(moved.Dump(), R"({"list":[1]})");
}

}  // namespace
}  // namespace sk
