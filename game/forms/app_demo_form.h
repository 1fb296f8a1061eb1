// The form demonstration the program opens until the game's own screens
// exist: form 9000 of data/forms/demo.toml (a label, a divider, a button, a
// pair of radio buttons, a slider and two buttons opening the other forms)
// over the full-screen backdrop 9001; form 9010 (a table, a list, a
// spinner, a scrolling text, a timer and a link); and form 9020 (a text
// entry with the on-screen keyboard). Every control event is told in the
// form's label, so pen and keys can be seen to work.
#pragma once

#include <cstdint>
#include <string>

#include "krf/forms/krf_form.h"

class CKRFApplication;

class CAppDemoForm : public CKRFForm {
 public:
  static constexpr uint16_t kFormId = 9000;
  static constexpr uint16_t kBackdropId = 9001;
  // The gadget ids the form's source gives.
  static constexpr uint16_t kStatus = 1, kPress = 3, kOptionA = 4, kOptionB = 5, kSlider = 6, kMore = 7, kTyping = 8;
  static constexpr uint16_t kOptionGroup = 1;
  static constexpr uint32_t kStartValue = 40;
  // The menus of its source: the soft keys and the right key's menu, and
  // their commands.
  static constexpr uint16_t kSoftKeys = 9030, kChoices = 9031;
  static constexpr uint16_t kHello = 1, kFirst = 2, kSecond = 3, kThird = 4, kClose = 5;

  CAppDemoForm();
  // Opened: option A chosen and the slider at its start value.
  int handleFormEvent(KRFFormEvent* event) override;
  int handleControlEvent(KRFGadgetEvent* event) override;
  // The soft keys' and the full-screen menu's commands, told in the label.
  int handleCommandEvent(KRFMenuCommandEvent* event) override;

  uint32_t presses() const { return presses_; }

 private:
  void tell(const std::u16string& text);

  uint32_t presses_ = 0;
};

class CAppDemoMoreForm : public CKRFForm {
 public:
  static constexpr uint16_t kFormId = 9010;
  static constexpr uint16_t kStatus = 1, kTable = 2, kList = 3, kSpinner = 4, kScroll = 5, kTimer = 6, kLink = 7,
                            kBack = 8;
  static constexpr uint16_t kTableRows = 12;
  static constexpr uint16_t kListItems = 6;
  // The list's items take ids from here.
  static constexpr uint16_t kFirstItem = 100;

  CAppDemoMoreForm();
  // Opened: the table, the list and the spinner filled, the timer counting
  // down from 30 seconds (its end is told in the label).
  int handleFormEvent(KRFFormEvent* event) override;
  int handleControlEvent(KRFGadgetEvent* event) override;

 private:
  void tell(const std::u16string& text);
};

class CAppDemoTypingForm : public CKRFForm {
 public:
  static constexpr uint16_t kFormId = 9020;
  static constexpr uint16_t kStatus = 1, kEntry = 2, kKeyboard = 3, kBack = 4;

  CAppDemoTypingForm();
  // Typed changes are told in the label; Back closes the form.
  int handleControlEvent(KRFGadgetEvent* event) override;
};

// Opens the demonstration over a started application: its sprite and glyph
// sets, the backdrop form and the demo form; AppCloseDemo closes the forms
// and releases the sets.
KRStatus AppOpenDemo(CKRFApplication* application);
void AppCloseDemo(CKRFApplication* application);
