// The form demonstration the program opens until the game's own screens
// exist: form 9000 of data/forms/demo.toml (a label, a divider, a button, a
// pair of radio buttons and a slider) over the full-screen backdrop 9001.
// Every control event is told in the label, so pen and keys can be seen to
// work.
#pragma once

#include <cstdint>
#include <string>

#include "krf/forms/krf_form.h"

class CAppDemoForm : public CKRFForm {
 public:
  static constexpr uint16_t kFormId = 9000;
  static constexpr uint16_t kBackdropId = 9001;
  // The gadget ids the form's source gives.
  static constexpr uint16_t kStatus = 1, kPress = 3, kOptionA = 4, kOptionB = 5, kSlider = 6;
  static constexpr uint16_t kOptionGroup = 1;
  static constexpr uint32_t kStartValue = 40;

  CAppDemoForm();
  // Opened: option A chosen and the slider at its start value.
  int handleFormEvent(KRFFormEvent* event) override;
  int handleControlEvent(KRFGadgetEvent* event) override;

  uint32_t presses() const { return presses_; }

 private:
  void tell(const std::u16string& text);

  uint32_t presses_ = 0;
};
