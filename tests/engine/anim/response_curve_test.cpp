// Response curve values at, between and outside keys, the helpers, and the JSON forms.
#include "engine/anim/response_curve.h"
#include "engine/serial/data_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sk {
namespace {

// The curves cover the helper constructors, explicit tangents, an infinite tangent and unsorted
// keys. Outside the keys the end values are held, never extrapolated.
TEST(ResponseCurve, EvaluatesHermiteBetweenKeysAndClampsOutside) {
  const float inf = std::numeric_limits<float>::infinity();
  ResponseCurve linear = ResponseCurve::Linear(1, 10, 3, 20);
  ResponseCurve ease = ResponseCurve::EaseInOut(0, 0, 1, 1);
  ResponseCurve constant = ResponseCurve::Constant(0, 1, 4);
  // Hermite with v0 = 0, v1 = 1, out0 = 2, in1 = 0 over [0, 2] at s = 0.5:
  // h00 = 0.5, h10 = 0.125, h01 = 0.5, h11 = -0.125 -> 0.125 * 2 * 2 + 0.5 = 1.0
  ResponseCurve tangents({{0, 0, 0, 2}, {2, 1, 0, 0}});
  // The infinite outgoing tangent makes the first segment a step: it stays at 1 up to the key at
  // time 1. The next segment has flat tangents, so its middle is the mean of 5 and 9, which is 7.
  ResponseCurve step({{0, 1, 0, inf}, {1, 5, 0, 0}, {2, 9, 0, 0}});
  ResponseCurve unsorted({{1, 1, 0, 0}, {0, 0, 0, 0}});
  struct Case {
    const ResponseCurve* c;
    float t, expected;
    const char* what;
  };
  // Linear rises by 5 per unit of time, so 2.5 gives 10 + 1.5 * 5 = 17.5. Ease at 0.25 gives 3 *
  // 0.0625 - 2 * 0.015625 = 0.15625.
  const Case cases[] = {
      {&linear, 1, 10, "linear at the first key"},
      {&linear, 2, 15, "linear half way"},
      {&linear, 2.5f, 17.5f, "linear three quarters"},
      {&linear, 3, 20, "linear at the last key"},
      {&linear, -100, 10, "before the first key: its value"},
      {&linear, 100, 20, "after the last key: its value"},
      {&ease, 0.5f, 0.5f, "ease in-out is symmetric"},
      {&ease, 0.25f, 0.15625f, "ease in-out with flat tangents (3s^2 - 2s^3)"},
      {&constant, 0.7f, 4, "constant"},
      {&tangents, 1, 1.0f, "tangents shape the segment"},
      {&step, 0.99f, 1, "an infinite tangent holds the left key"},
      {&step, 1.5f, 7, "the next segment is unaffected"},
      {&unsorted, 0.5f, 0.5f, "keys given out of order are sorted"},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.c->Evaluate(c.t), c.expected, 1e-5f) << c.what;

  // The degenerate inputs: no keys read as 0, a single key gives its value at other times too, and
  // NaN reads as the first key's value.
  EXPECT_EQ(ResponseCurve().Evaluate(0.3f), 0.f);
  EXPECT_EQ(ResponseCurve({{0.5f, 3, 0, 0}}).Evaluate(-1), 3.f);
  EXPECT_EQ(linear.Evaluate(NAN), 10.f);
  ResponseCurve added;
  // Added in reverse order, so the later key must be placed in front: AddKey keeps the list
  // sorted, as the constructor does.
  added.AddKey({1, 1, 0, 0});
  added.AddKey({0, 0, 0, 0});
  EXPECT_EQ(added.Keys().front().time, 0.f);
}

TEST(ResponseCurve, LoadsEveryKeyFormAndRoundTrips) {
  struct Case {
    const char* json;
    float t, expected;
  };
  // A key may be a list of two, four or six numbers or an object, and the outer "keys" object may
  // be left out. A list of two means flat tangents, which is why it gives 0.15625 at 0.25 where
  // tangents of 1 give 0.25. Infinity is written as text because JSON has no number for it.
  const Case cases[] = {
      {R"({"keys": [[0, 0, 1, 1], [1, 1, 1, 1]]})", 0.25f, 0.25f},
      {R"({"keys": [[0, 0], [1, 1]]})", 0.25f, 0.15625f},
      {R"({"keys": [[0, 0, 1, 1, 0.3, 0.3], [1, 1, 1, 1, 0.3, 0.3]]})", 0.5f, 0.5f},
      {R"({"keys": [{"time": 0, "value": 2, "inTangent": 0, "outTangent": 0, "inWeight": 0.3, "weightedMode": 0},
                    {"time": 1, "value": 2}]})", 0.5f, 2},
      {R"([[0, 0, 0, "Infinity"], [1, 8, 0, 0]])", 0.9f, 0},
  };
  for (const Case& c : cases) {
    ResponseCurve curve;
    LoadContext ctx;
    FieldCodec<ResponseCurve>::Load(curve, ViewOf(Json::parse(c.json)), ctx);
    EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f) << c.json;
    SaveContext save;
    ResponseCurve back;
    // The curve is saved and loaded again for each input form. For the last row this means an
    // infinite tangent has to survive saving too.
    FieldCodec<ResponseCurve>::Load(back, FieldCodec<ResponseCurve>::Save(curve, save), ctx);
    EXPECT_EQ(back, curve) << c.json;
  }
}

TEST(ResponseCurve, RefusesBadJsonWithTheReason) {
  struct Bad {
    const char* json;
    const char* message;
  };
  // A list of three fits none of the accepted lengths. 1e300 is a valid JSON number and fits a
  // double but not a float, so it must be refused instead of turning into infinity.
  const Bad bad[] = {
      {R"({"keys": [[0, 0, 1]]})", "a list of 3"},
      {R"({"keys": [["a", 0]]})", "expected a number for time"},
      {R"({"keys": [{"time": 0}]})", "missing 'value'"},
      {R"({"keys": [{"time": 0, "value": 1, "slope": 2}]})", "unknown member 'slope'"},
      {R"({"points": []})", "unknown member 'points'"},
      {R"({})", "missing 'keys'"},
      {R"(3)", "expected a list of curve keys"},
      {R"({"keys": [[0, 1e300]]})", "out of range"},
  };
  for (const Bad& b : bad) {
    // A new curve and context per row, so nothing left by a refused load reaches the next one.
    ResponseCurve c;
    LoadContext ctx;
    try {
      FieldCodec<ResponseCurve>::Load(c, ViewOf(Json::parse(b.json)), ctx);
      ADD_FAILURE() << "accepted " << b.json;
    } catch (const FieldError& e) {
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace sk
