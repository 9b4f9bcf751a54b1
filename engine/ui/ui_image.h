// An image: a texture (or a plain colour without one) stretched over its rectangle, of which only the part
// given by the fill amount is shown: from the left or bottom edge (origin Start) or from the right or top edge
// (origin End), horizontally or vertically. The fill amount always reads within 0..1.
#pragma once

#include "engine/fx/texture.h"
#include "engine/ui/ui_graphic.h"

namespace sk {

enum class UiFillMethod { Horizontal, Vertical };
enum class UiFillOrigin { Start, End };  // Start: left or bottom; End: right or top

class UiImage final : public UiGraphic {
  SK_COMPONENT(UiImage)
 public:
  const Asset<Texture>& GetTexture() const { return texture_; }
  void SetTexture(Asset<Texture> t) { texture_ = std::move(t); }
  void SetTexture(std::shared_ptr<Texture> t) { texture_ = Asset<Texture>({}, std::move(t)); }

  // A value outside 0..1 is clamped into it; not a number counts as 0.
  float GetFillAmount() const;
  void SetFillAmount(float amount);
  UiFillMethod GetFillMethod() const { return fillMethod_; }
  void SetFillMethod(UiFillMethod m) { fillMethod_ = m; }
  UiFillOrigin GetFillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(UiFillOrigin o) { fillOrigin_ = o; }

  // The shown part on screen, in pixels, and the matching part of the texture (u right, v up, 0..1).
  ScreenRect GetFilledScreenRect() const;
  // The shown part of any rectangle standing for the image (the layout a renderer walked to).
  ScreenRect FilledPartOf(const ScreenRect& whole) const;
  ScreenRect GetFilledUv() const;

  void Reflect(FieldVisitor& v) override;

 private:
  Asset<Texture> texture_;
  float fillAmount_ = 1.0f;
  UiFillMethod fillMethod_ = UiFillMethod::Horizontal;
  UiFillOrigin fillOrigin_ = UiFillOrigin::Start;
};

}  // namespace sk

SK_ENUM(sk::UiFillMethod, Horizontal, Vertical)
SK_ENUM(sk::UiFillOrigin, Start, End)
