// One page of the game screen. Showing a page activates its scene object (which starts what sits on it, such
// as a result screen); hiding deactivates it.
#pragma once

#include "engine/core/component.h"
#include "ui/page_type.h"

namespace sk {

class Page : public Behaviour {
  SK_COMPONENT(Page)

 public:
  PageType GetPageType() const { return _pageType; }
  void SetPageType(PageType type) { _pageType = type; }

  void Show(bool value);
  void Show(bool value, float duration) { ShowAnimation(value, duration); }
  // The base page has no animation: it shows or hides at once, whatever the duration.
  virtual void ShowAnimation(bool value, float duration) { Show(value); }

  void Reflect(FieldVisitor& v) override;

 private:
  PageType _pageType = PageType::WaitingForInput;
};

}  // namespace sk
