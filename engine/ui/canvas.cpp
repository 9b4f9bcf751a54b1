/*
 * Derives the safe area and the canvas scale factor from the current engine's input on every call,
 * so a changed screen size needs no notification or stored state.
 */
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

ScreenRect SafeRectOf(Vec2 screen, SafeAreaInsets insets) {
  // Non-positive and non-finite insets count as 0. On a side of 1000, insets of 600 and 200 take
  // 800, so both are scaled by 500 / 800 to 375 and 125.
  auto side = [](float size, float& low, float& high) {
    for (float* inset : {&low, &high})
      if (!(*inset > 0.0f) || !std::isfinite(*inset)) *inset = 0.0f;
    const float taken = low + high;
    if (taken > size * 0.5f) {
      low *= size * 0.5f / taken;
      high *= size * 0.5f / taken;
    }
  };
  side(screen.x, insets.left, insets.right);
  side(screen.y, insets.bottom, insets.top);
  return {{insets.left, insets.bottom}, {screen.x - insets.right, screen.y - insets.top}};
}

ScreenRect Canvas::SafeRect() {
  if (Engine* e = Engine::CurrentOrNull()) return SafeRectOf(e->GetInput().ScreenSize(), e->GetInput().SafeArea());
  return {Vec2(0.0f), ScreenSize()};
}

float Canvas::GetScaleFactor() const {
  const Vec2 screen = SafeRect().Size();
  auto log2Ratio = [](float screenSide, float referenceSide) {
    if (!(referenceSide > 0.0f) || !std::isfinite(referenceSide)) return 0.0f;
    return std::log2(screenSide / referenceSide);
  };
  const float w = log2Ratio(screen.x, referenceResolution_.x);
  const float h = log2Ratio(screen.y, referenceResolution_.y);
  if (scaleMode_ == CanvasScaleMode::Expand) return std::exp2(std::min(w, h));
  // The setter stores whatever it is given, so the blend is made valid on reading.
  const float match = std::isfinite(match_) ? Clamp01(match_) : 0.5f;
  // Blending logarithms makes opposite ratios cancel: 2 and 0.5 give 1 and -1, so a match of 0.5
  // yields a factor of 1, where a plain average would give 1.25.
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
