#include "app_core/haptics/taptic_manager.h"

#include "app_core/data/data_container.h"
#include "app_core/data/data_manager.h"
#include "app_core/settings/app_core_settings.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_tap_area.h"

namespace sk {

SK_REGISTER_COMPONENT(TapticManager)
SK_REGISTER_COMPONENT(TapticButton)

void TapticManager::OnCreate() {
  if (!PersistentSingleton<TapticManager>::Claim(*this)) return;
  _tapticClient = AppCoreSettings::Instance().tapticClient.Get();
}

void TapticManager::Call(TapticType tapticType) {
  // Read at every call, so switching haptics off in the settings silences the very next request.
  if (!AppCoreSettings::Instance().tapticEnabled) return;
  // The player's vibration switch, read the same way: off sends nothing at all.
  if (IDataManager* data = DataManager::Instance())
    if (DataContainer* values = data->GetDataContainer(); values && !values->GetVibrationOn()) return;
  if (TapticClient* client = _tapticClient.Get()) client->Call(tapticType);
}

void TapticButton::Play() {
  if (TapticManager* manager = TapticManager::Instance()) manager->Call(_tapticType);
}

void TapticButton::Listen() {
  if (auto* button = GetComponent<UiButton>(); button && !buttonToken_)
    buttonToken_ = button->OnClick.AddListener([this] { Play(); });
  if (auto* tap = GetComponent<UiTapArea>(); tap && !tapToken_)
    tapToken_ = tap->OnPointerDown.AddListener([this] { Play(); });
}

void TapticButton::OnEnable() { Listen(); }

// A control listed after this component in its object's data did not exist yet at OnEnable.
void TapticButton::OnStart() { Listen(); }

// Kept while disabled (an inactive control raises no tap): a tap whose own call hides the control, as a
// page's "resume" or a result screen's "continue" does, is felt all the same.
void TapticButton::OnDestroy() {
  if (auto* button = GetComponent<UiButton>(); button && buttonToken_) button->OnClick.RemoveListener(buttonToken_);
  if (auto* tap = GetComponent<UiTapArea>(); tap && tapToken_) tap->OnPointerDown.RemoveListener(tapToken_);
  buttonToken_ = {};
  tapToken_ = {};
}

}  // namespace sk
