// Easing curves for tweens, from the tweeny library's easing functions. Every curve maps 0 to exactly 0 and 1
// to exactly 1; in between some overshoot (Back, Elastic). The default ease of a tween is OutQuad.
#pragma once

#include "engine/serial/reflect.h"

#include <cstdint>

namespace sk {

enum class Ease : uint8_t {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased value of a fraction t. Outside 0..1 t is clamped; an unknown ease counts as Linear.
float EaseValue(Ease ease, float t);
const char* EaseName(Ease ease);

}  // namespace sk

SK_ENUM(sk::Ease, Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
        InQuart, OutQuart, InOutQuart, InQuint, OutQuint, InOutQuint, InExpo, OutExpo, InOutExpo, InCirc, OutCirc,
        InOutCirc, InBack, OutBack, InOutBack, InElastic, OutElastic, InOutElastic, InBounce, OutBounce,
        InOutBounce)
