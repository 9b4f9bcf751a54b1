// Haptics: each kind reaches the vibration service as its haptic kind with the plain-vibration fallback;
// the settings' switch is read at every request; without a manager or a back-end nothing happens; a
// control's tap plays its kind; a second manager leaves the first in place.
#include "app_core/haptics/package_taptic_client.h"
#include "app_core/haptics/taptic_manager.h"
#include "app_core/settings/app_core_settings.h"
#include "engine/core/engine.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_tap_area.h"

#include <gtest/gtest.h>

#include <memory>

namespace sk {
namespace {

// The fixture installs a recording vibration service and a settings object as the global
// instances, so a haptic request can be followed from its source to the service. Requests start in
// TapticManager::Call or in a TapticButton beside a tappable control, pass through the back-end
// named in the settings, and end in vibration.Requests(), which the tests compare. The settings
// have to be installed before a manager is made, and the recorder is cleared between table rows
// because it collects across calls. TearDown takes both globals away again before the members they
// point to are destroyed.
class TapticTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Vibration::SetInstance(&vibration);
    settings = std::make_shared<AppCoreSettings>();
    settings->tapticEnabled = true;
    clientTemplate = SceneObject::CreateDetached("TapticClient");
    // The settings refer to a component on a detached object that no scene holds, so
    // clientTemplate has to own that object for the length of the test.
    settings->tapticClient = TemplateComponent<TapticClient>(clientTemplate->AddComponent<PackageTapticClient>());
    AppCoreSettings::SetInstance(settings);
  }
  void TearDown() override {
    AppCoreSettings::SetInstance(nullptr);
    Vibration::SetInstance(nullptr);
  }
  TapticManager* MakeManager() { return engine.CreateObject("TapticManager")->AddComponent<TapticManager>(); }

  // Members are destroyed in reverse order, so the engine goes last, after the template, the
  // settings and the recorder.
  Engine engine;
  DesktopVibration vibration;
  std::shared_ptr<AppCoreSettings> settings;
  std::unique_ptr<SceneObject> clientTemplate;
};

TEST_F(TapticTest, EveryKindReachesTheServiceAsItsHapticKind) {
  struct Case {
    TapticType type;
    HapticKind kind;
  };
  // The last two rows lie just outside the known types, at 8 and -1. They still produce one
  // request, of kind None, so an unknown value is passed on and not dropped.
  const Case cases[] = {
      {TapticType::ImpactLight, HapticKind::LightImpact},
      {TapticType::ImpactMedium, HapticKind::MediumImpact},
      {TapticType::ImpactHeavy, HapticKind::HeavyImpact},
      {TapticType::NotificationSuccess, HapticKind::Success},
      {TapticType::NotificationWarning, HapticKind::Warning},
      {TapticType::NotificationError, HapticKind::Failure},
      {TapticType::Selection, HapticKind::Selection},
      {TapticType::Soft, HapticKind::SoftImpact},
      {static_cast<TapticType>(8), HapticKind::None},
      {static_cast<TapticType>(-1), HapticKind::None},
  };
  TapticManager* manager = MakeManager();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // The comparison below is with a list of exactly one request, so the previous row's request
    // has to go first.
    vibration.Clear();
    manager->Call(c.type);
    EXPECT_EQ(vibration.Requests(), (std::vector<VibrationRequest>{{c.kind, true}}));
  }
}

TEST_F(TapticTest, NothingIsPlayedWhenSwitchedOffOrWithoutABackEnd) {
  struct Case {
    const char* name;
    bool enabledAtCall;
    bool clientSet;
    size_t requests;
  };
  const Case cases[] = {
      {"on, with a back-end", true, true, 1},
      {"switched off at run time", false, true, 0},
      {"no back-end in the settings", true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh engine per row takes its manager with it at the end of the loop body, so the next
    // row's manager is again the first one.
    Engine local;
    vibration.Clear();
    // The switch is on while the manager is made and takes the row's value afterwards. The second
    // row therefore gives 0 requests only if the switch is read inside Call.
    settings->tapticEnabled = true;
    settings->tapticClient = c.clientSet ? TemplateComponent<TapticClient>(clientTemplate->GetComponent<TapticClient>())
                                         : TemplateComponent<TapticClient>();
    auto* manager = local.CreateObject("TapticManager")->AddComponent<TapticManager>();
    settings->tapticEnabled = c.enabledAtCall;
    manager->Call(TapticType::ImpactHeavy);
    EXPECT_EQ(vibration.Requests().size(), c.requests);
  }
}

TEST_F(TapticTest, AControlPlaysItsKindWhenTappedAndNothingWithoutAManager) {
  auto* control = engine.CreateObject("Button");
  auto* button = control->AddComponent<UiButton>();
  auto* taptic = control->AddComponent<TapticButton>();
  EXPECT_EQ(taptic->GetTapticType(), TapticType::Selection);
  button->Click();  // no manager: dropped without a failure
  EXPECT_TRUE(vibration.Requests().empty());

  MakeManager();
  button->Click();
  // The new type applies to later taps. The click above has already played Selection, and
  // LightImpact first appears in the click after the control is re-enabled.
  taptic->SetTapticType(TapticType::ImpactLight);
  auto* area = engine.CreateObject("TapArea");
  area->AddComponent<UiTapArea>();
  auto* areaTaptic = area->AddComponent<TapticButton>();
  areaTaptic->SetTapticType(TapticType::Soft);
  // A tap area plays on pointer down, where the button plays on a click.
  area->GetComponent<UiTapArea>()->OnPointerDown.Invoke();
  EXPECT_EQ(vibration.Requests(),
            (std::vector<VibrationRequest>{{HapticKind::Selection, true}, {HapticKind::SoftImpact, true}}));

  // Two requests are recorded so far. Switching off has to drop the click subscription, since a
  // leftover one would make the next click add two and give 4 instead of 3.
  control->SetActive(false);
  control->SetActive(true);
  button->Click();  // listens once again after being re-enabled, not twice
  EXPECT_EQ(vibration.Requests().size(), 3u);
  EXPECT_EQ(vibration.Requests().back(), (VibrationRequest{HapticKind::LightImpact, true}));
}

TEST_F(TapticTest, ASecondManagerLeavesTheFirstInPlace) {
  TapticManager* first = MakeManager();
  auto* secondObject = engine.CreateObject("Second");
  // The Ref turns false once the component is destroyed, which lets the test tell switched off
  // from gone.
  Ref<TapticManager> second = secondObject->AddComponent<TapticManager>();
  EXPECT_EQ(TapticManager::Instance(), first);
  EXPECT_FALSE(secondObject->ActiveSelf());
  EXPECT_TRUE(second) << "removed at the end of the frame, not at once";
  engine.Frame(1.0 / 60);
  EXPECT_FALSE(second);
  EXPECT_EQ(TapticManager::Instance(), first);
  // The client is the very component in the settings, not a copy made from it.
  EXPECT_EQ(first->GetTapticClient(), clientTemplate->GetComponent<TapticClient>());
}

TEST(PackageTapticClient, WorksOnAndroidThenIos) {
  PackageTapticClient client;
  EXPECT_EQ(client.AvailablePlatforms(),
            (std::vector<RuntimePlatform>{RuntimePlatform::Android, RuntimePlatform::IPhonePlayer}));
}

}  // namespace
}  // namespace sk
