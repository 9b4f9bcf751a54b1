/*
 * Turns showing and hiding into the active state of the scene object that carries the page.
 */
#include "ui/page.h"

#include "engine/core/scene_object.h"

namespace sk {

SK_REGISTER_COMPONENT(Page)

void Page::Show(bool value) { GetObject().SetActive(value); }

void Page::Reflect(FieldVisitor& v) { v.Field("_pageType", _pageType); }

}  // namespace sk
