// A text label: the text, its size in canvas units, colour and where it sits inside its rectangle, whether
// it may shrink to fit that rectangle and whether its lines wrap to the rectangle's width. Laying out glyphs is the renderer's business; this only
// describes what to show.
#pragma once

#include "engine/ui/ui_graphic.h"

#include <string>

namespace sk {

enum class UiTextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class UiText final : public UiGraphic {
  SK_COMPONENT(UiText)
 public:
  const std::string& GetText() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  // Below 1 reads as 1.
  float GetFontSize() const { return fontSize_ >= 1.0f ? fontSize_ : 1.0f; }
  void SetFontSize(float size) { fontSize_ = size; }
  UiTextAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(UiTextAlignment a) { alignment_ = a; }
  // Best fit: the text is drawn at the largest size, up to its font size, at which its lines fit inside its
  // rectangle (before any scale), but never below the smallest size; a text that fits keeps its font size.
  // Off, a text too large for its rectangle overflows it.
  bool GetBestFit() const { return bestFit_; }
  void SetBestFit(bool on) { bestFit_ = on; }
  // Below 1 reads as 1; above the font size the font size wins.
  float GetMinFontSize() const { return minFontSize_ >= 1.0f ? minFontSize_ : 1.0f; }
  void SetMinFontSize(float size) { minFontSize_ = size; }
  // Wrap: a line wider than the rectangle breaks between words (a word wider than it, between characters),
  // at the size it is drawn, so best fit shrinks a wrapped text until its lines fit the rectangle's height.
  // Off, lines break only at '\n'.
  bool GetWrap() const { return wrap_; }
  void SetWrap(bool on) { wrap_ = on; }
  // Where the text's box is anchored inside the rectangle: (0, 0) bottom-left to (1, 1) top-right.
  Vec2 GetAlignmentPoint() const;

  void Reflect(FieldVisitor& v) override;

 private:
  std::string text_;
  float fontSize_ = 36.0f;
  bool bestFit_ = false;
  float minFontSize_ = 10.0f;
  bool wrap_ = false;
  UiTextAlignment alignment_ = UiTextAlignment::Center;
};

}  // namespace sk

SK_ENUM(sk::UiTextAlignment, TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight)
