// The root of an interface tree drawn over the screen. Its rectangle is the whole screen, but its children
// lay out in its safe area: the screen less the insets a phone's notch, rounded corners and home bar take
// (InputState::SafeArea), so nothing anchored to an edge sits under them. Canvas units are turned into pixels
// by one scale factor that fits the reference resolution (1080 x 1920) to the safe area: the blend, in
// powers of two, of the width ratio and the height ratio by `matchWidthOrHeight` (0: width only, 1: height
// only, default 0.5). A portrait 540 x 960 screen gets 0.5 whatever the blend. With the scale mode Expand
// the factor is instead the smaller of the two ratios, so the whole reference area shows on any screen (a
// landscape window or a taller phone gets room to spare on one side, never a cut-off side). Without insets
// the safe area is the whole screen. Canvases draw in ascending sortOrder, equal orders in scene order;
// later ones are on top.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/input/input.h"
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
  // The safe area of that screen (the whole screen without an engine).
  static ScreenRect SafeRect();
  // Pixels per canvas unit for the current safe area. A reference side that is not positive counts as
  // matching the safe area on that side.
  float GetScaleFactor() const;
  ScreenRect GetScreenRect() const;

  void Reflect(FieldVisitor& v) override;

 private:
  Vec2 referenceResolution_ = kDefaultReferenceResolution;
  float match_ = 0.5f;
  CanvasScaleMode scaleMode_ = CanvasScaleMode::MatchWidthOrHeight;
  int sortOrder_ = 0;
};

// The part of a screen of that size left by the insets. Insets that together would take more than half of a
// side are scaled down to take half, so a wrong value never squeezes the interface away.
ScreenRect SafeRectOf(Vec2 screen, SafeAreaInsets insets);

}  // namespace sk

SK_ENUM(sk::CanvasScaleMode, MatchWidthOrHeight, Expand)
