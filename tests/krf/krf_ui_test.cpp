// The user interface's key rules, the input method text and the close
// button.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/headless/headless_backend.h"
#include "krf/core/krf_application.h"
#include "krf/forms/krf_form.h"
#include "platform/shell/kr_app_hooks.h"
#include "platform/shell/kr_device.h"
#include "platform/shell/kr_startup.h"
#include "platform/sound/kr_wave_volume.h"

namespace {

struct Call {
  uint16_t key;
  int navigation;
  bool operator==(const Call& o) const { return key == o.key && navigation == o.navigation; }
};

class RecordingForms : public CKRFFormHandler {
 public:
  explicit RecordingForms(CKRFObject* parent) : CKRFFormHandler(parent) {}
  int handleKey(uint16_t key, uint16_t, int navigation) override {
    keys.push_back({key, navigation});
    return 1;
  }
  int handleText(const char16_t* text) override {
    texts.push_back(text ? std::u16string(text) : u"<null>");
    return 1;
  }
  std::vector<Call> keys;
  std::vector<std::u16string> texts;
};

class TestUI : public CKRFUI {
 public:
  explicit TestUI(CKRFObject* parent) : CKRFUI(parent) {}
  RecordingForms* forms() const { return static_cast<RecordingForms*>(formHandler()); }
  std::u16string composition;

 protected:
  CKRFFormHandler* createFormHandler() override { return new RecordingForms(this); }
  bool getCompositionString(std::u16string& text) override {
    text = composition;
    return true;
  }
};

class UITest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_unique<host::HeadlessBackend>();
    headless = b.get();
    host::setBackend(std::move(b));
    KRResetShell();
    KRClearExitRequest();
  }
  void TearDown() override {
    KRClearExitRequest();
    KRSetWaveVolume(0xFFFFFFFFu);
    host::setBackend(nullptr);
    KRResetShell();
  }
  static int send(CKRFUI& ui, uint32_t message, uint32_t wParam, uint32_t lParam = 0) {
    KRFWindowMessage m{host::kMainWindow, message, wParam, lParam};
    return ui.handleSystemEvent(&m);
  }
  host::HeadlessBackend* headless = nullptr;
};

TEST_F(UITest, EscapeAndF4CloseTheProgram) {
  for (uint16_t key : {uint16_t(27), uint16_t(115)}) {
    SCOPED_TRACE(key);
    KRClearExitRequest();
    TestUI ui(nullptr);
    ASSERT_EQ(ui.init(), 0);
    EXPECT_EQ(send(ui, krui::kMsgKeyUp, key), 2);  // only a key-down closes
    EXPECT_FALSE(KRExitRequested());
    EXPECT_EQ(send(ui, krui::kMsgKeyDown, key), 1);
    EXPECT_TRUE(KRExitRequested());
    EXPECT_TRUE(ui.forms()->keys.empty());
  }
}

TEST_F(UITest, KeysReachTheTopForm) {
  TestUI ui(nullptr);
  ASSERT_EQ(ui.init(), 0);
  EXPECT_EQ(send(ui, krui::kMsgKeyDown, 38), 1);
  EXPECT_EQ(send(ui, krui::kMsgKeyDown, 13), 1);
  EXPECT_EQ(send(ui, krui::kMsgKeyDown, 112), 2);  // F1 down only notes the soft key
  EXPECT_EQ(send(ui, krui::kMsgKeyUp, 112), 1);
  EXPECT_EQ(send(ui, krui::kMsgKeyDown, 65), 2);
  EXPECT_EQ(send(ui, krui::kMsgKeyUp, 65), 2);
  EXPECT_EQ(send(ui, 300, 65), 2);
  EXPECT_EQ(ui.forms()->keys, (std::vector<Call>{{38, 1}, {13, 1}, {112, 1}}));
}

// A form that needs no resource to open.
class BareForm : public CKRFForm {
 public:
  KRStatus open(uint16_t, uint32_t) override { return 0; }
};

// A soft key acts on the form it was pressed over: when another form is on
// top at its release (the box it was pressed on closed by itself and the
// game beneath shows other soft keys), the release does nothing.
TEST_F(UITest, ASoftKeyReleasedOverAnotherFormDoesNothing) {
  TestUI ui(nullptr);
  ASSERT_EQ(ui.init(), 0);
  send(ui, krui::kMsgKeyDown, 113);
  ASSERT_EQ(ui.forms()->openForm(1, new BareForm, 0), 0);
  EXPECT_EQ(send(ui, krui::kMsgKeyUp, 113), 1);
  EXPECT_TRUE(ui.forms()->keys.empty());
  // A release with no press.
  EXPECT_EQ(send(ui, krui::kMsgKeyUp, 112), 1);
  EXPECT_TRUE(ui.forms()->keys.empty());
  // The form's soft keys changed between press and release (the game
  // moved on from "Skip" to "Buzz"): the release does nothing either.
  send(ui, krui::kMsgKeyDown, 113);
  ui.forms()->getTopForm()->setMenuId(12);
  EXPECT_EQ(send(ui, krui::kMsgKeyUp, 113), 1);
  EXPECT_TRUE(ui.forms()->keys.empty());
  // Pressed and released over the same form and soft keys.
  send(ui, krui::kMsgKeyDown, 113);
  EXPECT_EQ(send(ui, krui::kMsgKeyUp, 113), 1);
  EXPECT_EQ(ui.forms()->keys, (std::vector<Call>{{113, 1}}));
}

TEST_F(UITest, DesktopFocusAndMenuKeysAreNavigationKeys) {
  TestUI ui(nullptr);
  ASSERT_EQ(ui.init(), 0);
  EXPECT_EQ(send(ui, krui::kMsgKeyDown, krui::kKeyTab), 1);
  EXPECT_EQ(send(ui, krui::kMsgChar, 9), 2);  // the character the Tab also typed
  EXPECT_EQ(send(ui, krui::kMsgChar, 9), 1);  // a later one passes
  EXPECT_EQ(send(ui, krui::kMsgKeyDown, krui::kKeyReverseTab), 1);
  EXPECT_EQ(send(ui, krui::kMsgKeyDown, krui::kKeyMenu), 1);
  EXPECT_EQ(send(ui, krui::kMsgKeyUp, krui::kKeyMenu), 2);  // only the press counts
  EXPECT_EQ(ui.forms()->keys, (std::vector<Call>{{9, 1}, {9, 0}, {0xA003, 1}, {261, 1}}));
}

TEST_F(UITest, EnterIsDeliveredOnceOnAPocketPC) {
  headless->setDeviceType(0x305);
  TestUI ui(nullptr);
  ASSERT_EQ(ui.init(), 0);
  send(ui, krui::kMsgKeyDown, 13);
  EXPECT_EQ(send(ui, krui::kMsgChar, 'a'), 1);   // other characters pass
  EXPECT_EQ(send(ui, krui::kMsgChar, 13), 2);    // the character of the Enter press
  EXPECT_EQ(send(ui, krui::kMsgChar, 13), 1);    // a later one passes
  // A soft key types no character: a "p" (112) typed while F1 is held is
  // the letter, not the soft key's character.
  send(ui, krui::kMsgKeyDown, 112);
  EXPECT_EQ(send(ui, krui::kMsgChar, 112), 1);
  // The action key only notes Enter, so its character is swallowed too.
  EXPECT_EQ(send(ui, krui::kMsgKeyDown, 134), 2);
  EXPECT_EQ(send(ui, krui::kMsgChar, 13), 2);
  EXPECT_EQ(ui.forms()->keys, (std::vector<Call>{{13, 1}, {'a', 0}, {13, 0}, {112, 0}}));
}

TEST_F(UITest, OnASmartPhoneAnyCharacterAfterEnterIsSwallowedOnce) {
  headless->setDeviceType(0x405);
  TestUI ui(nullptr);
  ASSERT_EQ(ui.init(), 0);
  send(ui, krui::kMsgKeyDown, 13);
  EXPECT_EQ(send(ui, krui::kMsgChar, 'a'), 2);
  EXPECT_EQ(send(ui, krui::kMsgChar, 'b'), 1);
  EXPECT_EQ(ui.forms()->keys, (std::vector<Call>{{13, 1}, {'b', 0}}));
}

TEST_F(UITest, F6AndF7StepTheLowHalfOfTheVolumeAndClamp) {
  struct Case {
    uint32_t before;
    uint16_t key;
    uint32_t after;
  } cases[] = {
      {0x1234FFFF, 117, 0x1234FFFF},  // full stays full
      {0xABCD0000, 117, 0xABCD4000},
      {0x0000F000, 117, 0x0000FFFF},  // past full: full, not wrapped
      {0x00002710, 118, 0x00000000},  // 10000 down: silence, not wrapped
      {0xFFFF8000, 118, 0xFFFF4000},  // the right channel is left alone
  };
  TestUI ui(nullptr);
  ASSERT_EQ(ui.init(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    KRSetWaveVolume(c.before);
    EXPECT_EQ(send(ui, krui::kMsgKeyDown, c.key), 1);
    EXPECT_EQ(KRGetWaveVolume(), c.before);  // only the key-up changes it
    EXPECT_EQ(send(ui, krui::kMsgKeyUp, c.key), 1);
    EXPECT_EQ(KRGetWaveVolume(), c.after);
  }
}

TEST_F(UITest, InputMethodText) {
  TestUI ui(nullptr);
  ASSERT_EQ(ui.init(), 0);
  ui.composition = u"ab";
  EXPECT_EQ(send(ui, krui::kMsgComposition, 0, 0), 2);  // no composition string: nothing
  EXPECT_TRUE(ui.forms()->texts.empty());
  EXPECT_EQ(send(ui, krui::kMsgComposition, 0, krui::kCompositionString), 2);
  EXPECT_TRUE(ui.composing());
  ui.composition = u"abc";
  send(ui, krui::kMsgComposition, 0, krui::kCompositionString);
  EXPECT_EQ(ui.forms()->keys, (std::vector<Call>{{32, 0}}));  // one space at the start
  EXPECT_EQ(send(ui, krui::kMsgEndComposition, 0), 2);
  EXPECT_EQ(ui.forms()->texts, (std::vector<std::u16string>{u"ab", u"abc", u"<null>", u"abc"}));
  EXPECT_FALSE(ui.composing());
  // A long composition is cut to the 99 characters of the buffer.
  ui.composition = std::u16string(150, u'x');
  send(ui, krui::kMsgComposition, 0, krui::kCompositionString);
  EXPECT_EQ(std::u16string(ui.compositionText()).size(), 99u);
}

TEST_F(UITest, WithoutAFormHandlerNothingIsRouted) {
  CKRFUI ui(nullptr);  // not initialised
  EXPECT_EQ(send(ui, krui::kMsgKeyDown, 13), 2);
  EXPECT_EQ(ui.handlePen(1, 0, 0), 2);
  EXPECT_EQ(ui.handleKey(13, 0, 1), 2);
  ui.drawForms();
  ui.processClosedForms();
  ASSERT_EQ(ui.init(), 0);
  EXPECT_NE(ui.formHandler(), nullptr);
  ui.shutdown();
  EXPECT_EQ(ui.formHandler(), nullptr);
}

// The close button.
TEST_F(UITest, TheCloseButtonQuitsOnAPenLiftedOnIt) {
  CKRFApplication app;
  CKRFMinimise button(&app);
  button.setRect(10, 10, 20, 20);
  struct Step {
    uint32_t kind;
    int16_t x, y;
    int answer;
    bool pressed, quit;
  } steps[] = {
      {1, 0, 0, 2, false, false},    // down elsewhere
      {2, 15, 15, 1, false, false},  // moving over it
      {0, 30, 30, 1, false, true},   // up on its far corner: quits
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.x);
    EXPECT_EQ(button.handlePen(s.kind, s.x, s.y), s.answer);
    EXPECT_EQ(button.pressed(), s.pressed);
    EXPECT_EQ(app.quitRequested(), s.quit);
  }
}

TEST_F(UITest, TheCloseButtonKeepsThePenItTookUntilItIsLifted) {
  CKRFApplication app;
  CKRFMinimise button(&app);
  button.setRect(10, 10, 20, 20);
  EXPECT_EQ(button.handlePen(1, 10, 10), 1);
  EXPECT_TRUE(button.pressed());
  EXPECT_EQ(button.handlePen(2, 100, 100), 1);  // dragged off: still its pen
  EXPECT_TRUE(button.pressed());
  EXPECT_EQ(button.handlePen(0, 100, 100), 1);  // lifted off it: released, no quit
  EXPECT_FALSE(button.pressed());
  EXPECT_FALSE(app.quitRequested());
  EXPECT_EQ(button.handlePen(0, 100, 100), 2);
}

}  // namespace
