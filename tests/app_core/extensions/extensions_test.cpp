// The extension helpers: descendant-first component search, roots and children, single-component moves,
// the fraction and corner-order clamp, the colour text forms with their failures, list picks and shuffle on
// the shared generator, flag tests, stopping only a playing tween, and an element placed over a world point.
#include "app_core/extensions/canvas_extensions.h"
#include "app_core/extensions/color_extensions.h"
#include "app_core/extensions/list_extensions.h"
#include "app_core/extensions/math_extensions.h"
#include "app_core/extensions/transform_extensions.h"
#include "app_core/extensions/tween_extensions.h"
#include "app_core/extensions/type_utility.h"
#include "app_core/extensions/value_extensions.h"
#include "app_core/settings/taptic_type.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "engine/tween/tweens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

namespace sk {
namespace {

// Checks the helpers family by family, with no objects passed from one test to the next: tests
// that need a scene build their own Engine, the others work on plain values. Several tests are
// tables of input (or a lambda) and expected result, run by one loop. The random generator is
// shared state, so a test that needs repeatable draws seeds it, and snapshots of Random::State()
// show that empty input draws nothing. Refusals are pinned by exception type, and for lists and
// canvas elements by the message too. The marker component carries no data; it gives the component
// search something to find and the type lookup a name.
class ExtensionMarker : public Behaviour {
  SK_COMPONENT(ExtensionMarker)
};
SK_REGISTER_COMPONENT(ExtensionMarker)

TEST(TransformExtensions, ComponentsBelowComeBeforeTheirAncestorsAndTheStartComesFirst) {
  // A has B and C; B has D; every one carries a ExtensionMarker.
  Engine engine;
  SceneObject* a = engine.CreateObject("A");
  SceneObject* b = engine.CreateObject("B", &a->GetTransform());
  SceneObject* c = engine.CreateObject("C", &a->GetTransform());
  SceneObject* d = engine.CreateObject("D", &b->GetTransform());
  for (SceneObject* o : {a, b, c, d}) o->AddComponent<ExtensionMarker>();
  // C is switched off yet appears in both results below, so the search does not filter out
  // inactive objects.
  c->SetActive(false);
  // Joins the owners' names in the order found, so one string comparison checks both the members
  // and their order.
  auto names = [](const std::vector<ExtensionMarker*>& found) {
    std::string s;
    for (ExtensionMarker* m : found) s += m->GetObject().Name();
    return s;
  };
  // The flag asks for the start object's own component, which goes first; after it each branch is
  // emptied bottom up, D before its parent B, then the sibling C. Without the flag A is left out
  // and the rest keeps its order.
  EXPECT_EQ(names(TransformExtensions::GetComponentsInChildrenRecursively<ExtensionMarker>(*a, true)), "ADBC");
  EXPECT_EQ(names(TransformExtensions::GetComponentsInChildrenRecursively<ExtensionMarker>(*a)), "DBC");
  EXPECT_EQ(&TransformExtensions::GetRoot(d->GetTransform()), &a->GetTransform());
  // An object with no parent is its own root, so the result is a reference that needs no null
  // check.
  EXPECT_EQ(&TransformExtensions::GetRoot(a->GetTransform()), &a->GetTransform());
  EXPECT_EQ(TransformExtensions::GetChildren(a->GetTransform()),
            (std::vector<Transform*>{&b->GetTransform(), &c->GetTransform()}));

  // The snapshot is taken right before the call on childless D, so equality afterwards proves the
  // generator was not advanced and later random results do not shift.
  RandomState before = Random::State();
  EXPECT_EQ(TransformExtensions::GetRandomChild(d->GetTransform()), nullptr);
  EXPECT_EQ(Random::State(), before) << "no children, no random number drawn";
  Transform* picked = TransformExtensions::GetRandomChild(a->GetTransform());
  // The generator is not seeded here, so either direct child is accepted; the grandchild D would
  // be wrong.
  EXPECT_TRUE(picked == &b->GetTransform() || picked == &c->GetTransform());
}

TEST(TransformExtensions, OneComponentSetOrMovedWorldAndLocal) {
  using Op = std::function<void(Transform&)>;
  struct Case {
    const char* name;
    Op op;
    // The start is world (13, 4, 5). The parent is offset along x only, so the x rows are the ones
    // that tell world from local: SetX to 1 gives world x 1, SetLocalX to 1 gives 11. Moves agree
    // in both forms because the parent has no rotation or scale set.
    Vec3 world;  // under a parent at (10, 0, 0), from a local (3, 4, 5)
  };
  namespace T = TransformExtensions;
  const Case cases[] = {
      {"SetX", [](Transform& t) { T::SetX(t, 1); }, {1, 4, 5}},
      {"SetY", [](Transform& t) { T::SetY(t, 1); }, {13, 1, 5}},
      {"SetZ", [](Transform& t) { T::SetZ(t, 1); }, {13, 4, 1}},
      {"SetXY", [](Transform& t) { T::SetXY(t, {1, 2}); }, {1, 2, 5}},
      {"MoveX", [](Transform& t) { T::MoveX(t, 1); }, {14, 4, 5}},
      {"MoveY", [](Transform& t) { T::MoveY(t, 1); }, {13, 5, 5}},
      {"MoveZ", [](Transform& t) { T::MoveZ(t, 1); }, {13, 4, 6}},
      {"MoveXY", [](Transform& t) { T::MoveXY(t, {1, 2}); }, {14, 6, 5}},
      {"SetLocalX", [](Transform& t) { T::SetLocalX(t, 1); }, {11, 4, 5}},
      {"SetLocalY", [](Transform& t) { T::SetLocalY(t, 1); }, {13, 1, 5}},
      {"SetLocalZ", [](Transform& t) { T::SetLocalZ(t, 1); }, {13, 4, 1}},
      {"SetLocalXY", [](Transform& t) { T::SetLocalXY(t, {1, 2}); }, {11, 2, 5}},
      {"MoveLocalX", [](Transform& t) { T::MoveLocalX(t, 1); }, {14, 4, 5}},
      {"MoveLocalY", [](Transform& t) { T::MoveLocalY(t, 1); }, {13, 5, 5}},
      {"MoveLocalZ", [](Transform& t) { T::MoveLocalZ(t, 1); }, {13, 4, 6}},
      {"MoveLocalXY", [](Transform& t) { T::MoveLocalXY(t, {1, 2}); }, {14, 6, 5}},
  };
  Engine engine;
  SceneObject* parent = engine.CreateObject("Parent");
  parent->GetTransform().SetPosition({10, 0, 0});
  SceneObject* child = engine.CreateObject("Child", &parent->GetTransform());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One child serves all rows, so it is put back first; otherwise each operation would start
    // from the previous row's result.
    child->GetTransform().SetLocalPosition({3, 4, 5});
    c.op(child->GetTransform());
    Vec3 p = child->GetTransform().Position();
    EXPECT_NEAR(p.x, c.world.x, 1e-5f);
    EXPECT_NEAR(p.y, c.world.y, 1e-5f);
    EXPECT_NEAR(p.z, c.world.z, 1e-5f);
  }
}

TEST(MathExtensions, FractionAlwaysInUnitRangeAndClampTakesCornersInEitherOrder) {
  struct FracCase {
    float in, out;
  };
  // The fraction is measured up from the next lower whole number, not towards zero: -0.25 lies
  // 0.75 above -1, and -3 gives 0.
  for (FracCase c : {FracCase{2.75f, 0.75f}, {-0.25f, 0.75f}, {3.0f, 0.0f}, {0.0f, 0.0f}, {-3.0f, 0.0f}}) {
    EXPECT_FLOAT_EQ(MathExtensions::Frac(c.in), c.out) << c.in;
  }
  // Adding 1 to -1e-10 in float rounds to exactly 1, since floats just below 1 are about 6e-8
  // apart. The plain subtraction of the floor would therefore leave the range, and this input pins
  // the handling of that case.
  float tiny = MathExtensions::Frac(-1e-10f);
  EXPECT_GE(tiny, 0.0f);
  EXPECT_LT(tiny, 1.0f) << "a fraction is never 1";

  Vec3 hi{1, 1, 1}, lo{-1, -1, -1};
  EXPECT_EQ(MathExtensions::Clamp({5, -5, 0}, hi, lo), Vec3(1, -1, 0));
  EXPECT_EQ(MathExtensions::Clamp({5, -5, 0}, lo, hi), Vec3(1, -1, 0));
  // The bounds are sorted per component: x runs -1 to 1 although the first corner holds the 1, y
  // likewise although it holds the -1. Comparing the corners as wholes would fail here.
  EXPECT_EQ(MathExtensions::Clamp({5, -5, 0}, {1, -1, 1}, {-1, 1, -1}), Vec3(1, -1, 0)) << "mixed corners";
}

TEST(ColorExtensions, HexTextBothWays) {
  EXPECT_EQ(ColorExtensions::ToHex(Color32{255, 128, 0, 7}), "FF8000") << "alpha is not written";
  // 2.0 becomes 255 and -1.0 becomes 0 instead of wrapping round, while 128/255 comes back as
  // exactly 128.
  EXPECT_EQ(ColorExtensions::ToHex(Color{2.0f, 128 / 255.0f, -1.0f, 1}), "FF8000") << "channels clamped first";
  // Values below 16 keep their leading zero, so the text is six digits long and each channel stays
  // in its place.
  EXPECT_EQ(ColorExtensions::ToHex(Color32{10, 11, 12, 0}), "0A0B0C");

  struct Case {
    const char* text;
    Color32 color;
  };
  // Prefixes are dropped even when repeated. Alpha is read only when exactly eight digits remain:
  // with seven or nine the extra digits are ignored and alpha is 255, so "FF8000801" does not give
  // 128.
  const Case cases[] = {
      {"FF8000", {255, 128, 0, 255}},   {"#FF8000", {255, 128, 0, 255}},  {"0xFF8000", {255, 128, 0, 255}},
      {"ff8000", {255, 128, 0, 255}},   {"FF800080", {255, 128, 0, 128}}, {"#FF800080", {255, 128, 0, 128}},
      {"FF80001", {255, 128, 0, 255}},  {"FF8000801", {255, 128, 0, 255}}, {"#0x#FF8000", {255, 128, 0, 255}},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorExtensions::ToColor(c.text), c.color) << c.text;
  // The length is judged after the prefixes are gone: "0x#FF80" has eight characters but only four
  // digits, too few for three channels.
  for (const char* shortText : {"", "#", "FF80", "0x#FF80"})
    EXPECT_THROW(ColorExtensions::ToColor(shortText), std::out_of_range) << shortText;
  // A space or a sign is refused although common number parsers accept them in front of digits. In
  // "FF8000zz" the colour part is good, but the eight-character length makes "zz" the alpha, so it
  // fails too.
  for (const char* notHex : {"GG8000", "FF 800", "+F8000", "FF80ZZ", "FF8000zz"})
    EXPECT_THROW(ColorExtensions::ToColor(notHex), std::invalid_argument) << notHex;

  Color c{0.1f, 0.2f, 0.3f, 1.0f};
  EXPECT_EQ(ColorExtensions::GetWithAlpha(c, 0.5f), (Color{0.1f, 0.2f, 0.3f, 0.5f}));
  // GetWithAlpha returns a changed copy and leaves its argument alone; SetAlpha below writes into
  // the colour it is given.
  EXPECT_EQ(c.a, 1.0f);
  ColorExtensions::SetAlpha(c, 0.25f);
  EXPECT_EQ(c.a, 0.25f);
}

TEST(ListExtensions, PicksAndTheirFailures) {
  using List = std::vector<int>;
  struct Case {
    const char* name;
    std::function<int(List&)> pick;
  };
  const Case empties[] = {
      {"GetLastAndRemove", [](List& l) { return ListExtensions::GetLastAndRemove(l); }},
      {"GetRandom", [](List& l) { return ListExtensions::GetRandom(l); }},
      {"GetRandomAndRemove", [](List& l) { return ListExtensions::GetRandomAndRemove(l); }},
  };
  for (const Case& c : empties) {
    List empty;
    // The try block is used in place of EXPECT_THROW because the message is checked as well as the
    // type.
    try {
      c.pick(empty);
      ADD_FAILURE() << c.name << " did not fail";
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "List is empty") << c.name;
    }
  }
  List l{1, 2, 3};
  EXPECT_THROW(ListExtensions::GetAndRemove(l, 3), std::out_of_range);
  EXPECT_THROW(ListExtensions::GetAndRemove(l, -1), std::out_of_range);
  // A refused index, one past the end or negative, must leave the list as it was; the removals
  // below rely on that, going from {1, 2, 3} to {1, 3} and then {1}.
  EXPECT_EQ(l, (List{1, 2, 3}));
  EXPECT_EQ(ListExtensions::GetAndRemove(l, 1), 2);
  EXPECT_EQ(ListExtensions::GetLastAndRemove(l), 3);
  EXPECT_EQ(l, (List{1}));
  // With one element left the random pick has a single possible answer, so no seed is needed. The
  // size check shows that this form does not remove what it returns.
  EXPECT_EQ(ListExtensions::GetRandom(l), 1);
  EXPECT_EQ(l.size(), 1u);
  EXPECT_EQ(ListExtensions::GetRandomAndRemove(l), 1);
  EXPECT_TRUE(l.empty());
}

TEST(ListExtensions, ShuffleKeepsTheElementsAndReachesEveryOrderAlike) {
  // A fixed seed makes the counts below the same on each run, so the tolerance cannot fail by
  // chance now and then.
  Random::Seed(42);

  std::vector<int> empty;
  RandomState before = Random::State();
  ListExtensions::Shuffle(empty);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(Random::State(), before) << "an empty list draws nothing";

  std::map<std::vector<int>, int> seen;
  for (int i = 0; i < 6000; ++i) {
    // Each round starts from the same order, so the counts measure the shuffle itself and not a
    // chain of earlier ones.
    std::vector<int> l{1, 2, 3};
    ListExtensions::Shuffle(l);
    ++seen[l];
  }
  // Three elements have 3! = 6 orders, so 6000 rounds should give about 1000 each. The standard
  // deviation is near 29, which makes 150 roughly five deviations.
  ASSERT_EQ(seen.size(), 6u);
  for (auto& [order, count] : seen) EXPECT_NEAR(count, 1000, 150);
}

TEST(ValueExtensions, FlagsConversionsAndEnumerations) {
  struct Case {
    long long val, check;
    bool has;
  };
  // A check passes only when all its bits are set: 6 is 110 in binary and 3 is 011, so one shared
  // bit is not enough. A check of 0 asks for nothing and passes even on 0. As an 8-bit unsigned
  // value -1 turns into 255, which still has the 0x40 bit.
  const Case cases[] = {{6, 2, true}, {6, 3, false}, {6, 0, true}, {0, 0, true}, {0, 1, false}, {-1, 0x40, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(FlagExtensions::HasFlag(static_cast<std::uint8_t>(c.val), static_cast<std::uint8_t>(c.check)), c.has);
    EXPECT_EQ(FlagExtensions::HasFlag(static_cast<std::int16_t>(c.val), static_cast<std::int16_t>(c.check)), c.has);
    EXPECT_EQ(FlagExtensions::HasFlag(static_cast<std::int32_t>(c.val), static_cast<std::int32_t>(c.check)), c.has);
    EXPECT_EQ(FlagExtensions::HasFlag(static_cast<std::int64_t>(c.val), static_cast<std::int64_t>(c.check)), c.has);
  }
  EXPECT_TRUE(FlagExtensions::HasFlag(std::int64_t{1} << 62 | 1, std::int64_t{1} << 62));
  EXPECT_EQ(ConvertExtensions::ToInt(true), 1);
  EXPECT_EQ(ConvertExtensions::ToInt(false), 0);
  EXPECT_TRUE(ConvertExtensions::ToBool(-7));
  EXPECT_FALSE(ConvertExtensions::ToBool(0));
  EXPECT_EQ(EnumExtensions::GetEnumElementsCount<TapticType>(), 8);
  EXPECT_EQ(EnumExtensions::GetEnumElementsCount(TapticType::Soft), 8);
  EXPECT_EQ(ConvertExtensions::StringToEnum<TapticType>("Soft"), TapticType::Soft);
  // Names match by exact case, and a number as text is not taken as an enumerator's value; both
  // give an empty optional, not an exception.
  EXPECT_EQ(ConvertExtensions::StringToEnum<TapticType>("soft"), std::nullopt);
  EXPECT_EQ(ConvertExtensions::StringToEnum<TapticType>("7"), std::nullopt);
  // The lookup key is the bare class name, so adding the namespace finds nothing.
  EXPECT_NE(TypeUtility::GetTypeByName("ExtensionMarker"), nullptr);
  EXPECT_EQ(TypeUtility::GetTypeByName("sk::ExtensionMarker"), nullptr);
}

TEST(TweenExtensions, OnlyAPlayingTweenIsStopped) {
  Engine engine;
  float value = 0;
  int completed = 0;
  // The tweens made here share value and completed by reference, so the counter tells across the
  // whole test which way of ending ran the callback. The engine is never stepped, so no tween
  // finishes by itself.
  auto make = [&] {
    return TweenFloatFromTo(nullptr, 0.f, 1.f, 1.f, [&](float v) { value = v; }).OnComplete([&] { ++completed; });
  };
  EXPECT_FALSE(TweenExtensions::KillIfPlaying(Tween{}));

  Tween paused = make();
  paused.Pause();
  EXPECT_FALSE(TweenExtensions::KillIfPlaying(paused));
  EXPECT_TRUE(paused.IsActive()) << "a paused tween is left alone";
  paused.Kill();

  Tween plain = make();
  EXPECT_TRUE(TweenExtensions::KillIfPlaying(plain));
  EXPECT_FALSE(plain.IsActive());
  // Stopping without the second argument does not run the completion callback; the count of 1
  // further down therefore comes from the last tween alone.
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(TweenExtensions::KillIfPlaying(plain)) << "an ended tween is not playing";

  Tween completing = make();
  // Passing true finishes the tween before it ends: value jumps to its end of 1 and the callback
  // runs once.
  EXPECT_TRUE(TweenExtensions::KillIfPlaying(completing, true));
  EXPECT_EQ(completed, 1);
  EXPECT_FLOAT_EQ(value, 1.f);
}

}  // namespace
}  // namespace sk

// Placing an element over a point of the world: where the main camera shows it, and the failure when the
// element's parent is not an interface rectangle.
namespace sk {
namespace {

TEST(CanvasExtensions, AnElementOverAWorldPointGoesWhereTheMainCameraShowsIt) {
  Engine engine;
  // The expected positions depend on this size, both for the centre at (270, 480) and for the
  // aspect ratio that sets the camera's width of view.
  engine.GetInput().SetScreenSize(540, 960);
  SceneObject* canvas = engine.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<UiRect>();
  UiRect* label = engine.CreateObject("Label", &canvas->GetTransform())->AddComponent<UiRect>();
  // This has to run before the camera is created below; with none to project through, the result
  // is the zero vector and no exception.
  EXPECT_EQ(CanvasExtensions::GetRectPositionFromWorldPosition({0, 0, 5}, *label), Vec3(0.0f)) << "no camera";

  SceneObject* eye = engine.CreateObject("Camera");
  eye->AddComponent<Camera>()->SetFieldOfView(90);
  // At 90 degrees the view's half height equals the depth, so at depth 10 a y of 10 lands on the
  // top edge, 960. Half the width is 10 * 540 / 960 = 5.625, so x = -5.625 lands on 0. The z
  // result is the depth from the camera, and stays negative for a point behind it.
  const struct { Vec3 world; Vec3 expected; } cases[] = {
      {{0, 0, 10}, {270, 480, 10}},
      {{0, 10, 10}, {270, 960, 10}},
      {{-10 * 540.0f / 960.0f, 0, 10}, {0, 480, 10}},
      {{0, 0, -3}, {270, 480, -3}},
  };
  for (const auto& c : cases) {
    const Vec3 at = CanvasExtensions::GetRectPositionFromWorldPosition(c.world, *label);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(at[i], c.expected[i], 1e-2f) << i;
  }

  // On the canvas itself (no rectangle above it) and on a child of a plain object: refused with the name.
  UiRect* stray = engine.CreateObject("Stray", &engine.CreateObject("Plain")->GetTransform())->AddComponent<UiRect>();
  // Both elements have a rectangle of their own; what they lack is one on the parent, the canvas
  // because it has no parent and the stray because its parent is plain.
  for (UiRect* bad : {canvas->GetComponent<UiRect>(), stray}) {
    try {
      CanvasExtensions::GetRectPositionFromWorldPosition({0, 0, 5}, *bad);
      ADD_FAILURE() << "accepted " << bad->GetObject().Name();
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(bad->GetObject().Name()), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace sk
