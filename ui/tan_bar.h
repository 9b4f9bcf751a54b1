// The tan meter: a vertical fill showing the tan 0..1 and an arrow riding at the fill level, coloured along a
// gradient. It shows nothing until the first SetTan.
#pragma once

#include "engine/anim/gradient.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace sk {

class UiImage;
class UiRect;

class TanBar final : public Behaviour {
  SK_COMPONENT(TanBar)

 public:
  static TanBar* Instance() { return instance_.Get(); }

  void SetTan(float value);

  void OnCreate() override;
  void Reflect(FieldVisitor& v) override;

 private:
  Ref<UiRect> _rt;
  Ref<UiImage> _tanImage;
  Ref<UiImage> _arrowImage;
  Gradient _arrowGradient;
  Ref<UiRect> _arrowRt;
  static inline Ref<TanBar> instance_;
};

}  // namespace sk
