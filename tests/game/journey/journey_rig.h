// The journey forms' rig: the framework started headless over the data set
// the build wrote (its journey forms, texts, layout and pictures), and a
// stack of a user form with the test's forms on top. The game
// form and the title are stand-ins registered ahead of the game's own, so a
// test sees which screens the journey opens without playing a game.
#pragma once

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "game/core/app_application.h"
#include "game/forms/game/app_game_form.h"
#include "game/forms/journey/app_map_form.h"
#include "game/forms/user/app_user_form.h"
#include "krf/core/krf_metrics.h"
#include "krf/core/krf_stream.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/menus/krf_menu.h"
#include "support/app_started.h"

namespace journeytest {

// A form that stands in for a screen of another part of the game: on the
// stack under its id, built from nothing.
class StandInForm : public CKRFForm {
 public:
  KRStatus open(uint16_t id, uint32_t parameter) override {
    id_ = id;
    parameter_ = parameter;
    return kKROk;
  }
};

// The game form unbuilt: enough for the journey to restore a saved game
// into it or to start its roadside round.
class BareGameForm : public CAppGameForm {
 public:
  KRStatus open(uint16_t id, uint32_t parameter) override {
    id_ = id;
    parameter_ = parameter;
    return kKROk;
  }
  // Saved state: one byte of its own, so a stored game reads back.
  int16_t serialise(KRStream* stream) override { return KRStreamSerialiseByte(stream, marker, 1); }
  uint8_t marker = 0;
};

// The game's application with the framework's start only (the journey's
// forms need no more), so the test does not hang on the rest of the game.
class JourneyApp : public CAppApplication {
 public:
  KRStatus start() override {
    KRStatus st = CKRFApplication::start();
    if (st >= 0) st = graphics()->loadBlobSet(124);  // the journey's pieces
    return st;
  }
  KRStatus stop() override { return CKRFApplication::stop(); }
  KRStatus registerClasses() override {
    if (!registry_.add("frmgame", [] { return static_cast<CKRFObject*>(new (std::nothrow) BareGameForm); }) ||
        !registry_.add("frmtitle", [] { return static_cast<CKRFObject*>(new (std::nothrow) StandInForm); }))
      return kKRErrNoMemory;
    return CAppApplication::registerClasses();
  }
};

// The user form, also where the data set has no form of its own for it.
class JourneyUserForm : public CAppUserForm {
 public:
  KRStatus open(uint16_t id, uint32_t parameter) override {
    KRStatus st = CAppUserForm::open(id, parameter);
    if (st != kKRErrNotFound) return st;
    id_ = id;
    parameter_ = parameter;
    return kKROk;
  }
};

class JourneyRig : public ::testing::Test {
 protected:
  explicit JourneyRig(int width = 240, int height = 320) : started(width, height) {}

  void SetUp() override {
    ASSERT_EQ(started.start(), 0);
    app = started.app();
    forms = started.forms();
    user = new JourneyUserForm;
    ASSERT_EQ(forms->openForm(appuser::kFormId, user, 0), 0);
  }
  void TearDown() override {
    if (forms) {
      forms->closeAllForms();
      forms->removeClosedForms();
    }
  }

  template <class T>
  T* open(uint16_t id, uint32_t parameter = 0) {
    T* form = new T;
    return forms->openForm(id, form, parameter) == 0 ? form : nullptr;
  }
  // Closing forms gone, as the next frame step would leave the stack.
  void settle() { forms->removeClosedForms(); }
  uint16_t top() {
    settle();
    return forms->getTopFormId();
  }
  static KRFMenuCommandEvent command(uint16_t id) {
    KRFMenuCommandEvent e;
    e.kind = kKRFMenuCommand;
    e.commandId = id;
    return e;
  }
  int send(CKRFForm* form, uint16_t commandId) {
    KRFMenuCommandEvent e = command(commandId);
    return form->handleCommandEvent(&e);
  }
  // One frame of `ms` for the forms' own clocks.
  void frame(uint32_t ms) {
    started.backend()->advanceMs(ms);
    app->metrics()->step();
  }
  std::u16string text(CKRFForm* form, uint16_t gadget) {
    const char16_t* t = form->getGadgetText(gadget);
    return t ? t : u"";
  }
  std::u16string string(uint16_t id) {
    char16_t buffer[256] = {};
    return app->resourceManager()->getString(id, buffer, 256) ? std::u16string(buffer) : std::u16string();
  }
  std::u16string stopName(int stop) { return string(uint16_t(2393 + stop)); }

  AppStartedWith<JourneyApp> started;
  JourneyApp* app = nullptr;
  CKRFFormHandler* forms = nullptr;
  JourneyUserForm* user = nullptr;
};

}  // namespace journeytest
