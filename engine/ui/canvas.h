// The root of an interface tree drawn over the screen. Its rectangle is the whole screen; canvas units are
// turned into pixels by one scale factor that fits the reference resolution (1080 x 1920) to the screen:
// the blend, in powers of two, of the width ratio and the height ratio by `matchWidthOrHeight` (0: width
// only, 1: height only, default 0.5). A portrait 540 x 960 screen gets 0.5 whatever the blend. With the
// scale mode Expand the factor is instead the smaller of the two ratios, so the whole reference area shows
// on any screen (a landscape window or a taller phone gets room to spare on one side, never a cut-off
// side). Canvases draw in ascending sortOrder, equal orders in scene order; later ones are on top.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/ui_rect.h"

namespace sk {

enum class CanvasScaleMode { MatchWidthOrHeight, Expand };

class Canvas final : public Behaviour {
  SK_COMPONENT(Canvas)
 public:
  static constexpr Vec2 kDefaultReferenceResolution{1080.0f, 1920.0f};

  Vec2 GetReferenceResolution() const { return referenceResolution_; }
  void SetReferenceResolution(Vec2 v) { referenceResolution_ = v; }
  float GetMatchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float v) { match_ = v; }
  CanvasScaleMode GetScaleMode() const { return scaleMode_; }
  void SetScaleMode(CanvasScaleMode m) { scaleMode_ = m; }
  int GetSortOrder() const { return sortOrder_; }
  void SetSortOrder(int v) { sortOrder_ = v; }

  // The screen of the current engine's input (the default size without an engine).
  static Vec2 ScreenSize();
  // Pixels per canvas unit for the current screen. A reference side that is not positive counts as
  // matching the screen on that side.
  float GetScaleFactor() const;
  ScreenRect GetScreenRect() const;

  void Reflect(FieldVisitor& v) override;

 private:
  Vec2 referenceResolution_ = kDefaultReferenceResolution;
  float match_ = 0.5f;
  CanvasScaleMode scaleMode_ = CanvasScaleMode::MatchWidthOrHeight;
  int sortOrder_ = 0;
};

}  // namespace sk

SK_ENUM(sk::CanvasScaleMode, MatchWidthOrHeight, Expand)
