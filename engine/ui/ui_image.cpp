/*
 * Cuts an image's rectangle and its texture coordinates by the same fill rule, so the shown part
 * is cropped and not squeezed.
 */
#include "engine/ui/ui_image.h"

#include "engine/core/math.h"

#include <cmath>

namespace sk {
namespace {

float Clean(float a) { return std::isnan(a) ? 0.0f : Clamp01(a); }

// The filled part of a rectangle given as fractions of it.
ScreenRect FilledPart(const ScreenRect& r, float amount, UiFillMethod method, UiFillOrigin origin) {
  // Only one edge moves. From x 100 to 300 with amount 0.25 the length is 50: Start keeps 100 to
  // 150, End keeps 250 to 300.
  ScreenRect out = r;
  const int axis = method == UiFillMethod::Horizontal ? 0 : 1;
  const float length = (r.max[axis] - r.min[axis]) * amount;
  if (origin == UiFillOrigin::Start) out.max[axis] = r.min[axis] + length;
  else out.min[axis] = r.max[axis] - length;
  return out;
}

}  // namespace

// Cleaned again here because Reflect exposes the raw field.
float UiImage::GetFillAmount() const { return Clean(fillAmount_); }
void UiImage::SetFillAmount(float amount) { fillAmount_ = Clean(amount); }

ScreenRect UiImage::GetFilledScreenRect() const {
  const UiRect* r = GetRect();
  if (!r) return {};
  return FilledPartOf(r->GetScreenRect());
}

ScreenRect UiImage::FilledPartOf(const ScreenRect& whole) const {
  return FilledPart(whole, GetFillAmount(), fillMethod_, fillOrigin_);
}

ScreenRect UiImage::GetFilledUv() const {
  return FilledPartOf({Vec2(0.0f), Vec2(1.0f)});
}

void UiImage::Reflect(FieldVisitor& v) {
  ReflectGraphic(v);
  v.Field("texture", texture_);
  v.Field("fillAmount", fillAmount_);
  v.Field("fillMethod", fillMethod_);
  v.Field("fillOrigin", fillOrigin_);
}

SK_REGISTER_COMPONENT(UiImage)

}  // namespace sk
