// The form demonstration over the started program: the backdrop and the
// demo form open, and pen and keys reach its gadgets and its label.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/core/app_application.h"
#include "support/app_started.h"
#include "game/forms/app_demo_form.h"
#include "host/headless/headless_backend.h"
#include "host/host.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/gadgets/krf_gadget_list.h"
#include "krf/gadgets/krf_gadget_scroll_text.h"
#include "krf/gadgets/krf_gadget_spinner.h"
#include "krf/gadgets/krf_gadget_table.h"
#include "krf/gadgets/krf_gadget_timer.h"
#include "krf/gadgets/krf_gadget_url.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/services/krf_ui.h"
#include "layout/app_layout_index.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/kr_db_test_folders.h"
#include "platform/shell/kr_app_hooks.h"
#include "platform/shell/kr_startup.h"
#include "platform/storage/kr_resource.h"

namespace {

class DemoForm : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(started.start(), 0);
    app = started.app();
    forms = app->userInterface()->formHandler();
    ASSERT_EQ(AppOpenDemo(app), 0);
    demo = dynamic_cast<CAppDemoForm*>(forms->getTopForm());
    ASSERT_NE(demo, nullptr);
  }
  void TearDown() override {
    if (app) AppCloseDemo(app);
  }

  std::u16string status(CKRFForm* form = nullptr) const {
    const char16_t* t = (form ? form : demo)->getGadgetText(CAppDemoForm::kStatus);
    return t ? t : u"";
  }
  // A tap at the centre of a gadget, in screen coordinates.
  void tap(uint16_t id, CKRFForm* form = nullptr) {
    CKRFGadget* g = (form ? form : demo)->getGadget(id);
    ASSERT_NE(g, nullptr);
    const KRRect r = g->absoluteRect();
    const int16_t x = int16_t(r.x + r.width / 2), y = int16_t(r.y + r.height / 2);
    app->handlePen(1, x, y);
    app->handlePen(0, x, y);
  }
  void key(uint16_t code) { app->handleKey(code, 0); }
  // A soft key pressed and released, as the window tells it.
  void softKey(uint16_t code) {
    for (uint32_t message : {krui::kMsgKeyDown, krui::kMsgKeyUp}) {
      KRFWindowMessage m;
      m.message = message;
      m.wParam = code;
      app->userInterface()->handleSystemEvent(&m);
    }
  }

  AppStarted started;
  CAppApplication* app = nullptr;
  CKRFFormHandler* forms = nullptr;
  CAppDemoForm* demo = nullptr;
};

TEST_F(DemoForm, OpensOverTheBackdropInTheModesTable) {
  EXPECT_EQ(app->graphics()->getModeCode(), 68);
  EXPECT_EQ(forms->getTopFormId(), CAppDemoForm::kFormId);
  EXPECT_NE(forms->findForm(CAppDemoForm::kBackdropId), nullptr);
  EXPECT_TRUE(forms->findForm(CAppDemoForm::kBackdropId)->isFullScreen());
  // The content is as wide as the layout table says, centred on the screen.
  EXPECT_EQ(demo->contentRect.width, gKRFLayoutTable->values[applayout::kDemoFormWidth]);
  EXPECT_EQ(demo->contentRect.x, (240 - demo->contentRect.width) / 2);
  EXPECT_EQ(status(), u"Tap, drag or use the keys");
  EXPECT_EQ(demo->getGadgetValue(CAppDemoForm::kSlider), CAppDemoForm::kStartValue);
  EXPECT_EQ(demo->getGadgetValue(CAppDemoForm::kOptionA), 1u);
  EXPECT_EQ(demo->getGadgetValue(CAppDemoForm::kOptionB), 0u);
  // The font manager draws the data set's glyphs with the table's metrics.
  EXPECT_EQ(app->fontManager()->getLineHeight(3950), 10);
  EXPECT_EQ(app->graphics()->getImageHeight(3950), 10);
  EXPECT_GT(app->fontManager()->getTextWidth(u"Press me", 3950), 0);
}

TEST_F(DemoForm, KeysAndPenShowInTheLabel) {
  // From the button, down to option A, Enter chooses it; right to B; down
  // to the slider, whose arrows step by the record's key step.
  ASSERT_TRUE(demo->getGadget(CAppDemoForm::kPress)->isFocused());
  key(13);
  EXPECT_EQ(status(), u"Pressed 1 time");
  key(40);
  key(39);
  EXPECT_TRUE(demo->getGadget(CAppDemoForm::kOptionB)->isFocused());
  key(13);
  EXPECT_EQ(status(), u"Option B");
  EXPECT_EQ(demo->getGadgetValue(CAppDemoForm::kOptionA), 0u);
  key(40);
  key(39);
  EXPECT_EQ(status(), u"Slider: 50");
  key(37);
  key(37);
  EXPECT_EQ(status(), u"Slider: 30");

  tap(CAppDemoForm::kPress);
  EXPECT_EQ(status(), u"Pressed 2 times");
  tap(CAppDemoForm::kOptionA);
  EXPECT_EQ(status(), u"Option A");
  EXPECT_EQ(demo->getGadgetValue(CAppDemoForm::kOptionB), 0u);
}

TEST_F(DemoForm, MoreOpensTheSecondFormWhoseGadgetsTellTheirEvents) {
  tap(CAppDemoForm::kMore);
  ASSERT_EQ(forms->getTopFormId(), CAppDemoMoreForm::kFormId) << "status: " << host::toUtf8(status());
  CKRFForm* more = forms->getTopForm();
  ASSERT_NE(dynamic_cast<CAppDemoMoreForm*>(more), nullptr);
  EXPECT_EQ(status(more), u"Pick a row, an item or a color");
  // The whole form lies on the 240x320 screen.
  for (uint16_t id = CAppDemoMoreForm::kStatus; id <= CAppDemoMoreForm::kBack; ++id) {
    ASSERT_NE(more->getGadget(id), nullptr) << id;
    const KRRect r = more->getGadget(id)->absoluteRect();
    EXPECT_GE(r.x, 0) << id;
    EXPECT_GE(r.y, 0) << id;
    EXPECT_LE(r.x + r.width, 240) << id;
    EXPECT_LE(r.y + r.height, 320) << id;
  }

  // The table holds its dozen rows; Enter on the focused first row picks it,
  // and a step down picks the second.
  auto* table = dynamic_cast<CKRFGadgetTable*>(more->getGadget(CAppDemoMoreForm::kTable));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount(), CAppDemoMoreForm::kTableRows);
  ASSERT_TRUE(table->isFocused());
  key(13);
  EXPECT_EQ(status(more), u"Table: row 1");
  key(40);
  key(13);
  EXPECT_EQ(status(more), u"Table: row 2");

  // A tap on the list picks its first item.
  auto* list = dynamic_cast<CKRFGadgetList*>(more->getGadget(CAppDemoMoreForm::kList));
  ASSERT_NE(list, nullptr);
  const KRRect lr = list->absoluteRect();
  app->handlePen(1, int16_t(lr.x + lr.width / 3), int16_t(lr.y + 4));
  app->handlePen(0, int16_t(lr.x + lr.width / 3), int16_t(lr.y + 4));
  EXPECT_EQ(status(more), u"List: Apple");

  // The spinner's right half steps to the next colour.
  auto* spinner = dynamic_cast<CKRFGadgetSpinner*>(more->getGadget(CAppDemoMoreForm::kSpinner));
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->itemCount(), 5u);
  const KRRect sr = spinner->absoluteRect();
  app->handlePen(1, int16_t(sr.x + sr.width - 3), int16_t(sr.y + sr.height / 2));
  app->handlePen(0, int16_t(sr.x + sr.width - 3), int16_t(sr.y + sr.height / 2));
  EXPECT_EQ(status(more), u"Spinner: Gold");

  // The text is longer than its box; the timer runs; the link goes to the
  // safe address.
  auto* scroll = dynamic_cast<CKRFGadgetScrollText*>(more->getGadget(CAppDemoMoreForm::kScroll));
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->topLine(), 0u);
  auto* timer = dynamic_cast<CKRFGadgetTimer*>(more->getGadget(CAppDemoMoreForm::kTimer));
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isRunning());
  auto* link = dynamic_cast<CKRFGadgetURL*>(more->getGadget(CAppDemoMoreForm::kLink));
  ASSERT_NE(link, nullptr);
  ASSERT_NE(link->url(), nullptr);
  EXPECT_EQ(std::u16string(link->url()), u"https://example.org");

  // Back closes it (at the end of the frame) over the first form.
  tap(CAppDemoMoreForm::kBack, more);
  forms->processClosedForms();
  EXPECT_EQ(forms->getTopFormId(), CAppDemoForm::kFormId);
}

TEST_F(DemoForm, SoftKeysSayHelloAndOpenTheFullScreenMenu) {
  ASSERT_NE(demo->menuHandler(), nullptr);
  softKey(112);  // F1: the left key's command
  EXPECT_EQ(status(), u"Menu: Hello");
  softKey(113);  // F2: the right key's full-screen menu; down to the second
  key(40);
  key(13);
  EXPECT_EQ(status(), u"Menu: second choice");
  // The menu closed with the choice: F1 reaches its command again.
  softKey(112);
  EXPECT_EQ(status(), u"Menu: Hello");
}

TEST_F(DemoForm, TheKeyboardTypesIntoTheEntryOfTheTypingForm) {
  tap(CAppDemoForm::kTyping);
  ASSERT_EQ(forms->getTopFormId(), CAppDemoTypingForm::kFormId) << "status: " << host::toUtf8(status());
  CKRFForm* typing = forms->getTopForm();
  EXPECT_TRUE(typing->getGadget(CAppDemoTypingForm::kEntry)->isFocused());
  // Taps on cells of the 10 x 3 grid (18-pixel cells in this mode): shift
  // on, h (row 1), shift off, i (row 0); the backspace takes the i again.
  const KRRect k = typing->getGadget(CAppDemoTypingForm::kKeyboard)->absoluteRect();
  // The grid stands inside the gadget's padding.
  const int inX = (k.width - 10 * 18) / 2, inY = (k.height - 3 * 18) / 2;
  ASSERT_GE(inX, 0);
  ASSERT_GE(inY, 0);
  auto cell = [&](int column, int row) {
    const int16_t x = int16_t(k.x + inX + column * 18 + 9), y = int16_t(k.y + inY + row * 18 + 9);
    app->handlePen(1, x, y);
    app->handlePen(0, x, y);
  };
  cell(0, 2);
  cell(5, 1);
  cell(0, 2);
  cell(7, 0);
  EXPECT_EQ(status(typing), u"Typed: Hi");
  cell(9, 2);
  EXPECT_EQ(status(typing), u"Typed: H");
  EXPECT_EQ(std::u16string(typing->getGadgetText(CAppDemoTypingForm::kEntry)), u"H");
  tap(CAppDemoTypingForm::kBack, typing);
  forms->processClosedForms();
  EXPECT_EQ(forms->getTopFormId(), CAppDemoForm::kFormId);
}

}  // namespace
