#include "engine/ui/canvas.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>

namespace sk {

Vec2 Canvas::ScreenSize() {
  if (Engine* e = Engine::CurrentOrNull()) return e->GetInput().ScreenSize();
  return {static_cast<float>(InputState::kDefaultScreenWidth), static_cast<float>(InputState::kDefaultScreenHeight)};
}

float Canvas::GetScaleFactor() const {
  const Vec2 screen = ScreenSize();
  auto log2Ratio = [](float screenSide, float referenceSide) {
    if (!(referenceSide > 0.0f) || !std::isfinite(referenceSide)) return 0.0f;
    return std::log2(screenSide / referenceSide);
  };
  const float w = log2Ratio(screen.x, referenceResolution_.x);
  const float h = log2Ratio(screen.y, referenceResolution_.y);
  if (scaleMode_ == CanvasScaleMode::Expand) return std::exp2(std::min(w, h));
  const float match = std::isfinite(match_) ? Clamp01(match_) : 0.5f;
  return std::exp2(LerpUnclamped(w, h, match));
}

ScreenRect Canvas::GetScreenRect() const { return {Vec2(0.0f), ScreenSize()}; }

void Canvas::Reflect(FieldVisitor& v) {
  v.Field("referenceResolution", referenceResolution_);
  v.Field("matchWidthOrHeight", match_);
  v.Field("scaleMode", scaleMode_);
  v.Field("sortOrder", sortOrder_);
}

SK_REGISTER_COMPONENT(Canvas)

}  // namespace sk
