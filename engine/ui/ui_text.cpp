/*
 * Maps a label's alignment to a point in its rectangle and lists its stored fields.
 */
#include "engine/ui/ui_text.h"

namespace sk {

Vec2 UiText::GetAlignmentPoint() const {
  const int i = static_cast<int>(alignment_);
  if (i < 0 || i > 8) return {0.5f, 0.5f};
  // Three values to a row, top row first: Right is 5, so column 2, row 1 gives (1, 0.5).
  return {static_cast<float>(i % 3) * 0.5f, 1.0f - static_cast<float>(i / 3) * 0.5f};
}

void UiText::Reflect(FieldVisitor& v) {
  ReflectGraphic(v);
  v.Field("text", text_);
  v.Field("fontSize", fontSize_);
  v.Field("alignment", alignment_);
  v.Field("bestFit", bestFit_);
  v.Field("minFontSize", minFontSize_);
  v.Field("wrap", wrap_);
}

SK_REGISTER_COMPONENT(UiText)

}  // namespace sk
