/*
 * Shows one value three ways: as the fill amount, the arrow's height and the arrow's colour. The
 * arrow moves over the height of the bar's own rect, looked up on creation, and a part that is not
 * set is skipped.
 */
#include "ui/tan_bar.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

namespace sk {

SK_REGISTER_COMPONENT(TanBar)

void TanBar::OnCreate() {
  if (TanBar* live = instance_.Get(); live && live != this) {
    Destroy(&GetObject());
    return;
  }
  instance_ = this;
  _rt = GetComponent<UiRect>();
}

void TanBar::SetTan(float value) {
  if (UiImage* fill = _tanImage.Get()) fill->SetFillAmount(value);
  if (UiRect* arrow = _arrowRt.Get()) {
    const float h = _rt ? _rt->GetSize().y : 0.f;
    const Vec2 at = arrow->GetAnchoredPosition();
    // Comes to (value - 0.5) * h: with h 200, value 0 gives -100, 0.5 gives 0 and 1 gives 100.
    // Without a rect h is 0, so the arrow sits at 0.
    arrow->SetAnchoredPosition({at.x, h - (1.f - value) * h - 0.5f * h});
  }
  if (UiImage* arrowImage = _arrowImage.Get()) arrowImage->SetColor(_arrowGradient.Evaluate(value));
}

void TanBar::Reflect(FieldVisitor& v) {
  v.Field("_tanImage", _tanImage);
  v.Field("_arrowImage", _arrowImage);
  v.Field("_arrowGradient", _arrowGradient);
  v.Field("_arrowRt", _arrowRt);
}

}  // namespace sk
