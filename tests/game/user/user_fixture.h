// The rig of the user form and setup form tests: a started headless game
// application (240 x 320, the layout table's entry i holding 2 * i) whose
// save folder is a fresh temporary folder, the user form registered as
// "frmuser" over preferences the test owns, and the form resources of the
// user forms: plain forms holding the gadgets the code looks for (the name
// fields are labels, so that any text reaches the code unfiltered).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/avatars/app_avatar.h"
#include "game/core/app_application.h"
#include "game/core/app_preferences.h"
#include "game/forms/user/app_user_form.h"
#include "game/forms/user/app_user_setup.h"
#include "host/headless/headless_backend.h"
#include "krf/core/krf_class_registry.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/forms/form_builder.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/services/krf_ui.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/kr_db_test_folders.h"
#include "platform/shell/kr_device.h"
#include "platform/shell/kr_startup.h"
#include "platform/storage/kr_resource_format.h"
#include "support/gadget_record.h"
#include "support/krf_form_fixture.h"

namespace usertest {

using krftest::Bytes;

// The preferences every test user form works on.
inline CAppPreferences* gPrefs = nullptr;

class TestUserForm : public CAppUserForm {
 protected:
  CAppPreferences* findPreferences() const override { return gPrefs; }
};
inline CKRFObject* makeUserForm() { return new (std::nothrow) TestUserForm; }

// The game application with only the framework's start: the tests build
// the game's pieces they need themselves.
class UserTestApp : public CAppApplication {
 public:
  UserTestApp() {
    for (uint16_t i = 0; i < 868; ++i) table.values[i] = krftest::layoutValueOf(i);
  }
  int getScreenModes(const KRScreenModeEntry** modes) override {
    *modes = krftest::kFormModes;
    return 1;
  }
  const KRFLayoutTable* selectScreenMode(uint16_t code) override { return code == 68 ? &table : nullptr; }
  KRStatus registerClasses() override {
    if (!registry_.add(appuser::kClassName, makeUserForm)) return kKRErrNoMemory;
    KRStatus st = AppRegisterAvatarClasses(registry_);
    return st < 0 ? st : CKRFApplication::registerClasses();
  }
  KRStatus start() override { return CKRFApplication::start(); }
  KRStatus stop() override { return CKRFApplication::stop(); }
  void reportError(const char* file, int line, KRStatus status) override {
    reports.push_back(std::string(file ? file : "?") + ":" + std::to_string(line) + ":" + std::to_string(status));
  }
  KRFLayoutTable table;
  std::vector<std::string> reports;
};

// Resource ids of the rig.
inline constexpr uint16_t kNameMessageString = 5000;  // "#a"
inline constexpr uint32_t kCreator = KRFourCC("KRZP");

inline Bytes labelRecord(uint16_t id, uint16_t caption) {
  namespace r = krf_record;
  Bytes b = krftest::gadgetRecordHeader(id, kKRFGadgetKindLabel, 5, 5);
  krftest::put16(b, r::label::kCaption, caption);
  krftest::put16(b, r::label::kWidth, 40);
  krftest::put16(b, r::label::kHeight, 8);
  krftest::put16(b, r::label::kFont, 0xFFFF);
  return b;
}

inline Bytes listRecord(uint16_t id) {
  namespace r = krf_record;
  Bytes b = krftest::gadgetRecordHeader(id, kKRFGadgetKindList, 5, 20);
  krftest::put16(b, r::list::kWidth, 50);
  krftest::put16(b, r::list::kHeight, 50);
  for (uint32_t i = 0; i < 4; ++i) krftest::put16(b, r::list::kImages + 2 * i, 0xFFFF);
  return b;
}

inline Bytes formWith(const std::vector<Bytes>& records) {
  formtest::FormDesc d;
  d.count = uint16_t(records.size());
  for (const Bytes& r : records) krftest::append(d.records, r);
  return d.bytes();
}

class UserFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    saveDir = folders.use("SaveDir");
    auto b = std::make_unique<host::HeadlessBackend>();
    b->setClientSize(krftest::kScreenWidth, krftest::kScreenHeight);
    host::setBackend(std::move(b));
    KRResetShell();
    KRGetStartupRecord().creatorCode = kCreator;
    KRSetModeAvailableFunction([](int16_t) { return 1; });
    ASSERT_EQ(KRStartGraphics(), 0);
    source = std::make_unique<krtest::ScopedSource>();
    putResources();
    prefs = std::make_unique<CAppPreferences>(nullptr);
    gPrefs = prefs.get();
    app = std::make_unique<UserTestApp>();
    ASSERT_EQ(app->start(), 0);
    forms = app->userInterface()->formHandler();
  }
  void TearDown() override {
    if (forms) {
      forms->closeAllForms();
      forms->removeClosedForms();
    }
    if (app) app->stop();
    app.reset();
    gPrefs = nullptr;
    prefs.reset();
    source.reset();
    KRStopGraphics();
    KRSetModeAvailableFunction(nullptr);
    KRSetRandomSource(nullptr);
    host::setBackend(nullptr);
    KRResetShell();
  }

  void putString(uint16_t id, const std::string& text) {
    Bytes b(text.begin(), text.end());
    b.push_back(0);
    source->put(krres::kTypeText, id, std::move(b));
  }
  void putForm(uint16_t id, Bytes data) { source->put(krftest::kTypeForm, id, std::move(data)); }
  void putResources() {
    putString(appuser::kComputerNameString, "Rival");
    putString(appuser::kUnknownAvatarString, "Stranger");
    putString(appsetup::kNoNameString, "Nobody");
    putString(kNameMessageString, "#a");
    putForm(appuser::kFormId, formWith({}));
    putForm(appsetup::kSelectFormId,
            formWith({labelRecord(appsetup::kMessage, kNameMessageString), listRecord(appsetup::kUserList)}));
    putForm(appsetup::kRenameFormId, formWith({labelRecord(appsetup::kMessage, kNameMessageString),
                                               labelRecord(appsetup::kRenameField, 0xFFFF)}));
    putForm(appsetup::kDeleteFormId, formWith({labelRecord(appsetup::kMessage, kNameMessageString)}));
    putForm(appsetup::kCreateFormId, formWith({labelRecord(appsetup::kCreateField, 0xFFFF),
                                               labelRecord(appsetup::kCancel, 0xFFFF)}));
  }

  // The user form at the bottom of the stack.
  CAppUserForm* openUserForm() {
    auto* f = new TestUserForm;
    if (forms->openForm(appuser::kFormId, f, 0) < 0) return nullptr;
    return f;
  }
  // Users named in order; the current one given.
  void addUsers(const std::vector<std::u16string>& names, int16_t current) {
    for (const auto& n : names) {
      int16_t i = -1;
      ASSERT_TRUE(prefs->addUser(n, &i));
    }
    prefs->setCurrentUser(current);
  }
  std::string savePath(const std::u16string& user) const {
    std::u16string n = AppUserSaveDatabaseName(user);
    return saveDir + "/" + std::string(n.begin(), n.end()) + ".pdb";
  }
  // A button press on a form.
  static int press(CKRFForm* f, uint16_t id) {
    KRFGadgetEvent e;
    e.gadgetId = id;
    e.type = 1;
    return f->handleControlEvent(&e);
  }
  void clearStack() {
    forms->closeAllForms();
    forms->removeClosedForms();
  }

  kr_test::TestFolders folders;
  std::string saveDir;
  std::unique_ptr<krtest::ScopedSource> source;
  std::unique_ptr<CAppPreferences> prefs;
  std::unique_ptr<UserTestApp> app;
  CKRFFormHandler* forms = nullptr;
};

}  // namespace usertest
