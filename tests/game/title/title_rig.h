// The game started headless over the built data set with its first player
// made, the title on top: helpers that press entries and buttons, send
// soft-key commands, finish a frame's closing and read the form stack.
#pragma once

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "game/forms/title/app_alert_form.h"
#include "game/forms/user/app_user_form.h"
#include "krf/forms/krf_form.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/menus/krf_menu.h"
#include "support/app_started.h"

namespace titletest {

class TitleRig : public ::testing::Test {
 protected:
  explicit TitleRig(int width = 240, int height = 320) : started(width, height) {}
  void SetUp() override {
    ASSERT_EQ(started.start(), 0);
    // The first player's creation and the switch to it.
    app()->tick();
    app()->tick();
    settle();
    ASSERT_NE(user(), nullptr);
    ASSERT_EQ(top(), app_forms::kTitle);
  }

  CAppApplication* app() const { return started.app(); }
  CKRFFormHandler* forms() const { return started.forms(); }
  CAppUserForm* user() const { return static_cast<CAppUserForm*>(forms()->findForm(app_forms::kUser)); }
  CKRFForm* topForm() const { return forms()->getTopForm(); }
  uint16_t top() const { return forms()->getTopFormId(); }
  template <class T>
  T* find(uint16_t id) const {
    return static_cast<T*>(forms()->findForm(id));
  }

  // The forms marked closing go, as at the end of a frame.
  void settle() { forms()->processClosedForms(); }

  // The form ids from the bottom of the stack up.
  std::vector<uint16_t> stack() const {
    std::vector<uint16_t> ids;
    const uint32_t n = forms()->formCount();
    for (CKRFForm* f = forms()->getBottomForm(); f && ids.size() < n; f = forms()->getFormAbove(f->id()))
      ids.push_back(f->id());
    return ids;
  }

  // A button (or entry) of the top form pressed.
  int press(uint16_t id) {
    KRFGadgetEvent e;
    e.type = 1;
    e.gadgetId = id;
    const int answer = topForm()->handleControlEvent(&e);
    settle();
    return answer;
  }
  // A soft-key command to the top form.
  int command(uint16_t id) {
    KRFMenuCommandEvent e;
    e.kind = kKRFMenuCommand;
    e.commandId = id;
    const int answer = topForm()->handleCommandEvent(&e);
    settle();
    return answer;
  }

  template <class T>
  T* open(uint16_t id) {
    T* form = new (std::nothrow) T;
    if (forms()->openForm(id, form, 0) < 0) return nullptr;
    return form;
  }

  // Back to the title with a profile ready to play: an avatar made, no
  // journey under way.
  void backToTitle() {
    forms()->closeFormsAbove(app_forms::kTitle, 0);
    settle();
  }
  void readyToPlay() {
    user()->needsAvatar = 0;
    user()->stopIndex = 0;
    user()->stopRound = 0;
    user()->freeSavedForm(0);
  }
  // Any form's state will do as a saved game.
  void storeSomeGame() { ASSERT_GE(user()->storeForm(0, forms()->findForm(app_forms::kTitle)), 0); }

  AppStarted started;
};

inline std::vector<uint16_t> ids(std::initializer_list<uint16_t> l) { return std::vector<uint16_t>(l); }

}  // namespace titletest
