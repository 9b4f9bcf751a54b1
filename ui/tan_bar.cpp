#include "ui/tan_bar.h"

namespace sk {

SK_REGISTER_COMPONENT(TanBar)

void TanBar::SetTan(float) {}
void TanBar::OnCreate() {}
void TanBar::Reflect(FieldVisitor&) {}

}  // namespace sk
