#include "engine/tween/ease.h"

#include "engine/tween/ease_eval.h"

namespace sk {

float EaseValue(Ease ease, float t) { return detail::EaseValueInline(ease, t); }

const char* EaseName(Ease ease) {
  const char* name = EnumInfo<Ease>::Table().NameOf(static_cast<long long>(ease));
  return name ? name : "?";
}

}  // namespace sk
