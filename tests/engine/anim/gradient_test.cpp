// Gradient values at, between and outside keys in both modes, and its JSON form.
#include "engine/anim/gradient.h"
#include "engine/core/log.h"
#include "engine/serial/data_json.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sk {
namespace {

// Compares channel by channel with a small tolerance, because blended values carry float rounding.
// The text identifies the failing row when called from a loop.
void ExpectColor(Color actual, Color expected, const std::string& what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-5f) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-5f) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-5f) << what;
  EXPECT_NEAR(actual.a, expected.a, 1e-5f) << what;
}

// Colour and alpha have separate key lists with different times, so one t can fall between two
// colour keys and beyond the last alpha key. The rows check the four channels together for that
// reason.
TEST(Gradient, EvaluatesAtBetweenAndOutsideKeys) {
  // Keys inside 0..1 so that "before the first" and "after the last" are real stretches.
  Gradient blend({{Color::Red, 0.2f}, {Color::Blue, 0.6f}, {Color::Green, 0.8f}}, {{1.f, 0.f}, {0.f, 0.5f}});
  // A copy with the same keys, so differences between the two sets of rows come from the mode
  // alone.
  Gradient fixed = blend;
  fixed.SetMode(GradientMode::Fixed);
  struct Case {
    const Gradient* g;
    float t;
    Color expected;
    const char* what;
  };
  // Alpha falls from 1 at 0 to 0 at 0.5, so blending at 0.4 gives 1 - 0.4 / 0.5 = 0.2, while the
  // colour is half way between its keys at 0.2 and 0.6. In fixed mode, t = 0.1 lies before the
  // first colour key and takes red, but its next alpha key is the one at 0.5, hence alpha 0. NaN
  // needs its own row because it fails ordered comparisons, which a plain clamp relies on.
  const Case cases[] = {
      {&blend, 0.2f, {1, 0, 0, 0.6f}, "blend at the first key"},
      {&blend, 0.4f, {0.5f, 0, 0.5f, 0.2f}, "blend half way between red and blue"},
      {&blend, 0.6f, {0, 0, 1, 0}, "blend at a middle key"},
      {&blend, 0.7f, {0, 0.5f, 0.5f, 0}, "blend between blue and green"},
      {&blend, 0.0f, {1, 0, 0, 1}, "blend before the first colour key: the first colour"},
      {&blend, 0.95f, {0, 1, 0, 0}, "blend after the last key: the last values"},
      {&blend, -3.f, {1, 0, 0, 1}, "t below 0 is clamped"},
      {&blend, 7.f, {0, 1, 0, 0}, "t above 1 is clamped"},
      {&blend, NAN, {1, 0, 0, 1}, "NaN reads as 0"},
      {&fixed, 0.1f, {1, 0, 0, 0}, "fixed before the first colour key; alpha takes the next alpha key"},
      {&fixed, 0.4f, {0, 0, 1, 0}, "fixed between keys: the next key's value (alpha too)"},
      {&fixed, 0.6f, {0, 0, 1, 0}, "fixed exactly at a key: that key"},
      {&fixed, 0.61f, {0, 1, 0, 0}, "fixed just after a key: the next key"},
      {&fixed, 0.9f, {0, 1, 0, 0}, "fixed after the last key"},
  };
  for (const Case& c : cases) ExpectColor(c.g->Evaluate(c.t), c.expected, c.what);
}

TEST(Gradient, KeysAreSortedClampedAndCappedAtEight) {
  Gradient def;
  ExpectColor(def.Evaluate(0.3f), Color::White, "default is opaque white");

  std::vector<GradientColorKey> many;
  // Ten keys with times running down from 1.0 to 0.1, so the list is both too long and in reverse
  // order.
  for (int i = 0; i < 10; ++i) many.push_back({Color(i / 10.f, 0, 0), 1.f - i / 10.f});
  LogCapture log;
  Gradient g(many, {{0.5f, 2.f}});
  EXPECT_TRUE(log.Contains("at most 8 colour keys", LogLevel::Warning));
  // Asserted rather than expected, since the order check below is only worth reading for the right
  // number of keys. Which two keys are dropped is left open.
  ASSERT_EQ(g.ColorKeys().size(), 8u);
  for (size_t i = 1; i < g.ColorKeys().size(); ++i) EXPECT_LE(g.ColorKeys()[i - 1].time, g.ColorKeys()[i].time);
  EXPECT_EQ(g.AlphaKeys()[0].time, 1.f);  // 2 clamped into 0..1

  // Empty lists are accepted by the constructor, unlike an empty "colorKeys" list in JSON, which
  // is refused below.
  Gradient empty({}, {});
  ExpectColor(empty.Evaluate(0.5f), Color::White, "no keys reads as opaque white");
}

TEST(Gradient, LoadsSavesAndRefusesBadJson) {
  LoadContext ctx;
  Gradient g;
  FieldCodec<Gradient>::Load(g,
                             ViewOf(Json::parse(R"({"colorKeys": [{"color": "#FF0000", "time": 0}, {"color": [0, 0, 1], "time": 1}],
                                             "alphaKeys": [{"alpha": 0.5, "time": 0}], "mode": "Blend"})")),
                             ctx);
  // The two colours are written in different forms, hex text and a list of three numbers, and must
  // blend alike. The single alpha key at time 0 holds its 0.5 over the whole range.
  ExpectColor(g.Evaluate(0.5f), {0.5f, 0, 0.5f, 0.5f}, "loaded gradient");

  SaveContext save;
  Gradient back;
  // Saving and loading again has to give an equal gradient, not just similar colours.
  FieldCodec<Gradient>::Load(back, FieldCodec<Gradient>::Save(g, save), ctx);
  EXPECT_EQ(back, g);

  Gradient partial;
  FieldCodec<Gradient>::Load(partial, ViewOf(Json::parse(R"({"mode": "Fixed"})")), ctx);
  EXPECT_EQ(partial.Mode(), GradientMode::Fixed);
  ExpectColor(partial.Evaluate(0.5f), Color::White, "missing key lists keep the default");

  struct Bad {
    const char* json;
    const char* message;
  };
  // Each row breaks one rule and expects a fragment of its message. The last has nine alpha keys:
  // loading refuses what the constructor merely cuts to eight with a warning.
  const Bad bad[] = {
      {R"({"colorKeys": []})", "at least one key"},
      {R"({"colorKeys": [{"color": "#FF0000", "time": 1.5}]})", "outside 0..1"},
      {R"({"colorKeys": [{"color": "#FF0000"}]})", "missing 'time'"},
      {R"({"alphaKeys": [{"alpha": "high", "time": 0}]})", "expected a number"},
      {R"({"colorKeys": [{"color": "#FF0000", "time": 0, "weight": 2}]})", "unknown member 'weight'"},
      {R"({"mode": "Smooth"})", "unknown value 'Smooth'"},
      {R"({"colours": []})", "unknown member 'colours'"},
      {R"([1, 2])", "expected a gradient object"},
      {R"({"alphaKeys": [{"alpha":1,"time":0},{"alpha":1,"time":0.1},{"alpha":1,"time":0.2},{"alpha":1,"time":0.3},
           {"alpha":1,"time":0.4},{"alpha":1,"time":0.5},{"alpha":1,"time":0.6},{"alpha":1,"time":0.7},
           {"alpha":1,"time":0.8}]})", "at most 8 keys"},
  };
  for (const Bad& b : bad) {
    Gradient x;
    LoadContext c;
    try {
      FieldCodec<Gradient>::Load(x, ViewOf(Json::parse(b.json)), c);
      // Reached only when Load did not throw, which turns silent acceptance into a failure.
      ADD_FAILURE() << "accepted " << b.json;
    } catch (const FieldError& e) {
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace sk
