#include "game/forms/app_demo_form.h"

#include <string>

#include "krf/gadgets/krf_gadget.h"

namespace {
std::u16string number(uint32_t v) {
  std::u16string s;
  do {
    s.insert(s.begin(), char16_t(u'0' + v % 10));
    v /= 10;
  } while (v);
  return s;
}
}  // namespace

CAppDemoForm::CAppDemoForm() { setName("frmdemo"); }

int CAppDemoForm::handleFormEvent(KRFFormEvent* event) {
  if (event->kind == kKRFFormOpened) {
    selectInGroup(kOptionGroup, kOptionA);
    setGadgetValue(kSlider, kStartValue);
  }
  return 2;
}

int CAppDemoForm::handleControlEvent(KRFGadgetEvent* event) {
  switch (event->type) {
    case 1:  // button pressed
      if (event->gadgetId != kPress) return 2;
      ++presses_;
      tell(u"Pressed " + number(presses_) + (presses_ == 1 ? u" time" : u" times"));
      return 1;
    case 2:  // slider changed
      tell(u"Slider: " + number(event->sliderValue));
      return 1;
    case 4:  // check box changed: the chosen option's caption
      if (const char16_t* caption = getGadgetText(event->gadgetId)) tell(caption);
      return 1;
    default:
      return 2;
  }
}

void CAppDemoForm::tell(const std::u16string& text) { setGadgetText(kStatus, text.c_str()); }
