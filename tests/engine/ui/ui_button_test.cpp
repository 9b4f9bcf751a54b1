// Buttons and tap areas driven by the engine's input, frame by frame: clicks inside and outside, presses
// that leave, non-interactable and inactive controls, controls covered by others, scene-configured calls.
#include "engine/core/scene_event.h"
#include "engine/input/input.h"
#include "engine/serial/scene_file.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_group.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_raycast.h"
#include "engine/ui/ui_tap_area.h"
#include "engine/ui/ui_text.h"
#include "tests/engine/ui/ui_test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sk {
namespace {

// Pointer input is scripted as a list of Steps, and PointerRig::Run turns each Step into raw input
// calls followed by one engine frame. The rig owns the engine and the tree that most checks work
// on, and its listener counts the button's clicks. Tables vary either the tree before the press or
// what changes while the press is held. UiTestController gives event calls a method to find by
// name, so the tests can see the order in which calls and listeners run. The scene-file test takes
// its tree from data and drives the input directly.
class UiTestController : public Behaviour {
  SK_COMPONENT(UiTestController)
 public:
  int continues = 0;
  void Continue() { ++continues; }
  // Event calls find Continue by this string, both those pushed in the tests and those in the
  // page's data, so renaming it here breaks them.
  void Reflect(FieldVisitor& v) override { v.Method("Continue", &UiTestController::Continue); }
};
SK_REGISTER_COMPONENT(UiTestController)

// One frame's worth of raw pointer events.
struct Step {
  // Up carries no position: the release happens where the last Down or Move left the pointer.
  // DownUp puts both events ahead of a single frame, which is a tap shorter than a frame. Nothing
  // lets a frame pass with the pointer as it is.
  enum Kind { Down, Move, Up, DownUp, Nothing } kind;
  Vec2 at{0, 0};
};

// The centre of the screen and of the button, which spans (440, 910) to (640, 1010).
constexpr Vec2 kInside{540, 960};
// Off the button but still within the full-screen panel.
constexpr Vec2 kOutside{100, 100};

// A 1080 x 1920 screen (one pixel per unit); the button is 200 x 100 in the middle, on a full-screen panel.
class PointerRig {
 public:
  // The group sits on the panel, above the button, so a test can switch the button off through its
  // parent.
  PointerRig() {
    test::ApplyScreen(engine, 1080, 1920);
    canvas = test::MakeCanvas(engine);
    panel = test::MakeRect(engine, canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, "Panel");
    group = panel->AddComponent<UiGroup>();
    buttonObject = test::MakeRect(engine, panel, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}}, "Button");
    // Gives the button a graphic for the pointer to hit.
    buttonObject->AddComponent<UiImage>();
    button = buttonObject->AddComponent<UiButton>();
    // The listener keeps the rig's address, so the rig has to stay where it was built; a copy
    // would leave the clicks counted in the old object.
    button->OnClick.AddListener([this] { ++clicks; });
  }

  // Consecutive steps fall in separate frames. It is pointer 0 throughout, and its state carries
  // over between calls, so a test can press in one Run, change something and release in the next.
  void Run(const std::vector<Step>& steps) {
    InputState& in = engine.GetInput();
    for (const Step& s : steps) {
      switch (s.kind) {
        case Step::Down: in.PointerDown(0, s.at); break;
        case Step::Move: in.PointerMove(0, s.at); break;
        case Step::Up: in.PointerUp(0); break;
        case Step::DownUp:
          in.PointerDown(0, s.at);
          in.PointerUp(0);
          break;
        case Step::Nothing: break;
      }
      engine.Frame(1.0 / 60.0);
    }
  }

  // The objects behind the pointers below live in this engine, so none of them may be used once it
  // is gone.
  Engine engine;
  SceneObject* canvas = nullptr;
  SceneObject* panel = nullptr;
  UiGroup* group = nullptr;
  SceneObject* buttonObject = nullptr;
  UiButton* button = nullptr;
  int clicks = 0;
};

// A click needs the press to begin on the button and the pointer to be on it at the release;
// leaving and coming back in between does no harm. Each case builds a new rig, so neither clicks
// nor pointer state pass from one row to the next.
TEST(UiButtonTest, ClicksOnlyForAWholePressOnIt) {
  struct Case {
    const char* name;
    // Runs on the new rig before the first step; null leaves the rig as built.
    std::function<void(PointerRig&)> setup;
    std::vector<Step> steps;
    int expected;
  };
  using S = Step;
  // The far edge does not belong to the button: x = 540 + 100 = 640 already misses. Covers use the
  // default layout, 100 x 100 about the centre of the panel, so they span (490, 910) to (590,
  // 1010) and lie over kInside without hiding the whole button.
  const std::vector<Case> cases = {
      {"down and up inside", nullptr, {{S::Down, kInside}, {S::Up}}, 1},
      {"held over several frames", nullptr, {{S::Down, kInside}, {S::Nothing}, {S::Move, {541, 961}}, {S::Up}}, 1},
      {"down and up within one frame", nullptr, {{S::DownUp, kInside}}, 1},
      {"down and up outside", nullptr, {{S::Down, kOutside}, {S::Up}}, 0},
      {"just outside the edge", nullptr, {{S::Down, {640, 960}}, {S::Up}}, 0},
      {"down inside, up outside", nullptr, {{S::Down, kInside}, {S::Move, kOutside}, {S::Up}}, 0},
      {"down outside, up inside", nullptr, {{S::Down, kOutside}, {S::Move, kInside}, {S::Up}}, 0},
      {"leaves and comes back before the release", nullptr,
       {{S::Down, kInside}, {S::Move, kOutside}, {S::Move, kInside}, {S::Up}}, 1},
      {"two taps", nullptr, {{S::Down, kInside}, {S::Up}, {S::Down, kInside}, {S::Up}}, 2},
      {"button not interactable", [](PointerRig& t) { t.button->SetInteractable(false); },
       {{S::Down, kInside}, {S::Up}}, 0},
      {"parent group not interactable", [](PointerRig& t) { t.group->SetInteractable(false); },
       {{S::Down, kInside}, {S::Up}}, 0},
      {"disabled group does not count", [](PointerRig& t) {
         // The flag stays off, but a disabled group is left out when the flags are gathered, so
         // the click goes through.
         t.group->SetInteractable(false);
         t.group->SetEnabled(false);
       },
       {{S::Down, kInside}, {S::Up}}, 1},
      {"object inactive", [](PointerRig& t) { t.buttonObject->SetActive(false); },
       {{S::Down, kInside}, {S::Up}}, 0},
      {"page hidden", [](PointerRig& t) { t.panel->SetActive(false); }, {{S::Down, kInside}, {S::Up}}, 0},
      {"button behaviour disabled", [](PointerRig& t) { t.button->SetEnabled(false); },
       {{S::Down, kInside}, {S::Up}}, 0},
      {"covered by a later sibling", [](PointerRig& t) {
         // Created after the button under the same panel, so it is the later sibling and gets the
         // hit.
         test::MakeRect(t.engine, t.panel, {}, "Cover")->AddComponent<UiImage>();
       },
       {{S::Down, kInside}, {S::Up}}, 0},
      {"covered by a sibling that is not a raycast target", [](PointerRig& t) {
         test::MakeRect(t.engine, t.panel, {}, "Cover")->AddComponent<UiImage>()->SetRaycastTarget(false);
       },
       {{S::Down, kInside}, {S::Up}}, 1},
      {"covered by a group that lets the pointer through", [](PointerRig& t) {
         // The image is left as a raycast target; it is the group on the same object that opens it
         // to the pointer.
         SceneObject* cover = test::MakeRect(t.engine, t.panel, {}, "Cover");
         cover->AddComponent<UiImage>();
         cover->AddComponent<UiGroup>()->SetBlocksRaycasts(false);
       },
       {{S::Down, kInside}, {S::Up}}, 1},
      {"an earlier sibling lies below", [](PointerRig& t) {
         SceneObject* under = test::MakeRect(t.engine, t.panel, {}, "Under");
         under->AddComponent<UiImage>();
         // Without this the new object would be the last sibling and take the press, as in the
         // covered case.
         under->GetTransform().SetAsFirstSibling();
       },
       {{S::Down, kInside}, {S::Up}}, 1},
      {"a label on the button passes the press to it", [](PointerRig& t) {
         // As a child the label lies above the button. It has no press handler of its own, so the
         // press goes up to its parent.
         test::MakeRect(t.engine, t.buttonObject, {}, "Label")->AddComponent<UiText>()->SetText("Continue");
       },
       {{S::Down, kInside}, {S::Up}}, 1},
      {"a canvas sorted above covers it", [](PointerRig& t) {
         SceneObject* top = test::MakeCanvas(t.engine, 0.5f, "Overlay");
         top->GetComponent<Canvas>()->SetSortOrder(5);
         test::MakeRect(t.engine, top, {}, "Blocker")->AddComponent<UiImage>();
         t.canvas->GetTransform().SetAsLastSibling();  // scene order alone would put the first canvas on top
       },
       {{S::Down, kInside}, {S::Up}}, 0},
      {"a canvas sorted below does not", [](PointerRig& t) {
         SceneObject* low = test::MakeCanvas(t.engine, 0.5f, "Backdrop");
         // This canvas is created last and would win by scene order; the lower sort order is what
         // keeps it beneath.
         low->GetComponent<Canvas>()->SetSortOrder(-1);
         test::MakeRect(t.engine, low, {}, "Blocker")->AddComponent<UiImage>();
       },
       {{S::Down, kInside}, {S::Up}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PointerRig t;
    // Calling an empty std::function throws, hence the test.
    if (c.setup) c.setup(t);
    t.Run(c.steps);
    EXPECT_EQ(t.clicks, c.expected);
    // Holds for every row, also where the release came elsewhere or the press was refused: no case
    // may leave the button held.
    EXPECT_FALSE(t.button->IsPressed());
  }
}

// The press and the release are two separate Runs, with the change made between them, so the
// button has already accepted the press when the change comes.
TEST(UiButtonTest, ChangesDuringAPressCancelIt) {
  struct Case {
    const char* name;
    std::function<void(PointerRig&)> whileHeld;
    int expected;
  };
  const std::vector<Case> cases = {
      {"nothing changes", [](PointerRig&) {}, 1},
      {"made non-interactable", [](PointerRig& t) { t.button->SetInteractable(false); }, 0},
      {"deactivated and activated again", [](PointerRig& t) {
         // The object is active again before another frame runs, so at the release it looks just
         // as it did at the press. The click must still be lost: the press is dropped by the
         // deactivation and not by a look at the state on release.
         t.buttonObject->SetActive(false);
         t.buttonObject->SetActive(true);
       },
       0},
      {"group switched off", [](PointerRig& t) { t.group->SetInteractable(false); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PointerRig t;
    t.Run({{Step::Down, kInside}});
    // Without a press under way, a count of 0 at the end would prove nothing.
    EXPECT_TRUE(t.button->IsPressed());
    c.whileHeld(t);
    t.Run({{Step::Up}});
    EXPECT_EQ(t.clicks, c.expected);
  }
}

// The rig's own listener stays registered next to the one added here, so t.clicks shows that the
// listeners do not displace one another.
TEST(UiButtonTest, SceneCallsRunFirstThenListenersWhichCanBeRemoved) {
  PointerRig t;
  Engine& engine = t.engine;
  UiButton* button = t.button;
  auto* controller = engine.CreateObject("GameController")->AddComponent<UiTestController>();
  button->OnClick.calls.push_back({controller, "Continue", nullptr});
  std::vector<std::string> order;
  // An equal second entry is not merged with the first: each click runs Continue twice, and the
  // counter goes 2, 4, 6 over the three clicks.
  button->OnClick.calls.push_back({controller, "Continue", nullptr});
  // Records the counter as the listener finds it. "listener 2" means both calls had already run;
  // had the listeners gone first, it would read "listener 0".
  EventToken token = button->OnClick.AddListener([&] { order.push_back("listener " + std::to_string(controller->continues)); });
  t.Run({{Step::Down, kInside}, {Step::Up}});
  EXPECT_EQ(controller->continues, 2);
  EXPECT_EQ(order, std::vector<std::string>{"listener 2"});
  EXPECT_EQ(t.clicks, 1);

  // The token removes this one listener only. The entries in calls stay, so the next tap still
  // adds 2 while order keeps its single entry.
  EXPECT_TRUE(button->OnClick.RemoveListener(token));
  t.Run({{Step::DownUp, kInside}});
  EXPECT_EQ(controller->continues, 4);
  EXPECT_EQ(order.size(), 1u);

  button->Click();  // the same as a tap
  EXPECT_EQ(controller->continues, 6);
  button->SetInteractable(false);
  // Click obeys the interactable flag too, so the counter stays at 6.
  button->Click();
  EXPECT_EQ(controller->continues, 6);
}

// A tap area answers the press itself, where a button waits for the release. It must be topmost
// under the pointer, interactable and active at that moment.
TEST(UiTapAreaTest, FiresOnTheDownFrameWhereNothingCoversIt) {
  PointerRig t;
  // A full-screen start control under the button.
  SceneObject* areaObject = test::MakeRect(t.engine, t.panel, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, "TapToStart");
  // The area is made after the button and would otherwise lie over it and take its presses.
  areaObject->GetTransform().SetAsFirstSibling();
  auto* area = areaObject->AddComponent<UiTapArea>();
  int downs = 0;
  area->OnPointerDown.AddListener([&] { ++downs; });

  t.Run({{Step::Down, kOutside}});
  EXPECT_EQ(downs, 1);  // at once, before any release
  // Holding and releasing add nothing: one press gives one event.
  t.Run({{Step::Nothing}, {Step::Up}});
  EXPECT_EQ(downs, 1);

  t.Run({{Step::Down, kInside}, {Step::Up}});  // the button is on top there
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(t.clicks, 1);

  area->SetInteractable(false);
  t.Run({{Step::DownUp, kOutside}});
  EXPECT_EQ(downs, 1);
  area->SetInteractable(true);
  areaObject->SetActive(false);
  t.Run({{Step::DownUp, kOutside}});
  EXPECT_EQ(downs, 1);
  areaObject->SetActive(true);
  // The two taps made while the area was switched off are lost, not kept for later: the count goes
  // from 1 to 2, not to 4.
  t.Run({{Step::DownUp, kOutside}});
  EXPECT_EQ(downs, 2);
}

// A child comes before its parent in the list, since it lies above it.
TEST(UiRaycastTest, ListsTargetsTopmostFirst) {
  PointerRig t;
  SceneObject* buttonObject = t.buttonObject;
  SceneObject* label = test::MakeRect(t.engine, buttonObject, {}, "Label");
  label->AddComponent<UiText>();
  const auto hits = UiRaycastAll(kInside);
  ASSERT_EQ(hits.size(), 2u);  // the panel has no graphic, so it is no target
  EXPECT_EQ(hits[0], label);
  EXPECT_EQ(hits[1], buttonObject);
  // The search starts at the object hit and goes up to the nearest one that handles presses, here
  // from the label to its parent.
  EXPECT_EQ(UiPressHandlerOf(hits[0]), buttonObject);
  // The point is on the panel, yet the result is null and not the panel.
  EXPECT_EQ(UiRaycast(kOutside), nullptr);
}

}  // namespace
}  // namespace sk

namespace sk {
namespace {

// A page as a scene file: its button calls the controller's Continue by name, its group halves the opacity.
TEST(UiSceneFileTest, APageFromDataClicksThroughToItsBoundMethod) {
  Engine engine;
  test::ApplyScreen(engine, 540, 960);
  std::vector<std::unique_ptr<SceneObject>> roots;
  std::string error;
  ASSERT_TRUE(LoadObjectFile(std::string(SK_TEST_FIXTURES_DIR) + "/ui/result_page.json", roots, error)) << error;
  // Ownership of each tree passes to the engine here, so roots must not be used to reach the
  // objects afterwards. The lookups by type and by path depend on this step.
  for (auto& r : roots) engine.Adopt(std::move(r));

  auto* controller = FindAnyObjectOfType<UiTestController>();
  SceneObject* button = engine.FindObject("Canvas/WinPage/ContinueButton");
  // Stops the test here, as the lines below dereference both.
  ASSERT_TRUE(controller && button);
  // Bottom centre, 200 canvas units up, 400 x 120 units, at half a pixel per unit.
  EXPECT_EQ(button->GetComponent<UiRect>()->GetScreenRect(), (ScreenRect{{170, 100}, {370, 160}}));
  EXPECT_FLOAT_EQ(button->GetComponent<UiImage>()->GetEffectiveColor().a, 0.5f);
  auto* meter = engine.FindObject("Canvas/WinPage/TanMeter")->GetComponent<UiImage>();
  EXPECT_EQ(meter->GetFilledScreenRect(), (ScreenRect{{20, 280}, {50, 380}}));

  InputState& in = engine.GetInput();
  // The middle of the button: (170 + 370) / 2 = 270 and (100 + 160) / 2 = 130.
  in.PointerDown(0, {270, 130});  // on the label, which passes the press to the button
  engine.Frame(1.0 / 60);
  in.PointerUp(0);
  engine.Frame(1.0 / 60);
  EXPECT_EQ(controller->continues, 1);
  // Inside the filled part checked above, x from 20 to 50 and y from 280 to 380, so a miss cannot
  // be blamed on the position.
  in.PointerDown(0, {45, 300});  // on the meter, which is no target: nothing
  in.PointerUp(0);
  engine.Frame(1.0 / 60);
  EXPECT_EQ(controller->continues, 1);
}

}  // namespace
}  // namespace sk
