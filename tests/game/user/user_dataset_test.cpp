// The player forms over the program as built: the data set's forms hold
// the gadgets the code works with, and a new player typed on the form's
// own keyboard is created by the application and saved.
#include <filesystem>
#include <string>

#include "game/core/app_preferences.h"
#include "game/forms/user/app_user_form.h"
#include "game/forms/user/app_user_setup.h"
#include "krf/gadgets/krf_gadget_list.h"
#include "krf/gadgets/krf_gadget_spinner.h"
#include "krf/gadgets/krf_gadget_text_entry.h"
#include "support/app_started.h"

namespace {

// Starts the whole program for each test and drives its player forms through the form handler, so
// the data set's resources are checked together with the code that reads them. Setup steps a few
// frames first, because the first player and the user form are looked up only after those. One
// test opens the select, create, rename and delete forms in turn and checks their gadgets and
// texts. The other goes from a button press through typed keys to a stored player and its save
// file.
class UserForms : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(started.start(), 0);
    app = started.app();
    forms = started.forms();
    // The first start makes its first player on the next frame steps.
    for (int i = 0; i < 3; ++i) app->tick();
    user = AppFindUserForm(forms);
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(app->preferences()->getUserCount(), 1);
  }
  template <class F>
  F* open(uint16_t id, uint32_t parameter = 0) {
    auto* f = new F;
    if (forms->openForm(id, f, parameter) != 0) return nullptr;
    return f;
  }
  // Hands the form a control event directly, so no pointer position or gadget drawing is involved.
  static void press(CKRFForm* f, uint16_t id) {
    KRFGadgetEvent e;
    e.gadgetId = id;
    e.type = 1;
    f->handleControlEvent(&e);
  }

  // The pointers below are taken from this object in SetUp and are null until its start has
  // succeeded.
  AppStarted started;
  CAppApplication* app = nullptr;
  CKRFFormHandler* forms = nullptr;
  CAppUserForm* user = nullptr;
};

TEST_F(UserForms, TheDataSetsFormsHoldWhatTheCodeNeeds) {
  auto* select = open<CAppSelectUserForm>(appsetup::kSelectFormId);
  ASSERT_NE(select, nullptr);
  // The cast gives null both for a missing gadget and for one of another kind, so one check covers
  // both.
  auto* list = dynamic_cast<CKRFGadgetList*>(select->getGadget(appsetup::kUserList));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->itemCount(), 1);
  // A leftover "#a" would mean the message's placeholder was never filled in.
  EXPECT_EQ(std::u16string(select->getGadgetText(appsetup::kMessage)).find(u"#a"), std::u16string::npos);
  for (uint16_t id : {appsetup::kChoose, appsetup::kNewUser, appsetup::kRename, appsetup::kDelete})
    EXPECT_NE(select->getGadget(id), nullptr) << id;

  auto* create = open<CAppCreateUserForm>(appsetup::kCreateFormId);
  ASSERT_NE(create, nullptr);
  EXPECT_NE(dynamic_cast<CKRFGadgetTextEntry*>(create->getGadget(appsetup::kCreateField)), nullptr);
  auto* gender = dynamic_cast<CKRFGadgetSpinner*>(create->getGadget(appsetup::kGenderSpinner));
  ASSERT_NE(gender, nullptr);
  EXPECT_EQ(gender->itemCount(), 2u);
  for (uint16_t id : {appsetup::kDoCreate, appsetup::kCancel}) EXPECT_NE(create->getGadget(id), nullptr) << id;

  // Parameter 0 picks the first player, whose name the message must then contain.
  auto* rename = open<CAppRenameUserForm>(appsetup::kRenameFormId, 0);
  ASSERT_NE(rename, nullptr);
  EXPECT_NE(dynamic_cast<CKRFGadgetTextEntry*>(rename->getGadget(appsetup::kRenameField)), nullptr);
  EXPECT_NE(std::u16string(rename->getGadgetText(appsetup::kMessage)).find(u"Ruvanto"), std::u16string::npos);
  for (uint16_t id : {appsetup::kDoRename, appsetup::kCancel}) EXPECT_NE(rename->getGadget(id), nullptr) << id;

  auto* del = open<CAppDeleteUserForm>(appsetup::kDeleteFormId, 0);
  ASSERT_NE(del, nullptr);
  EXPECT_NE(std::u16string(del->getGadgetText(appsetup::kMessage)).find(u"Ruvanto"), std::u16string::npos);
  for (uint16_t id : {appsetup::kDoDelete, appsetup::kCancel}) EXPECT_NE(del->getGadget(id), nullptr) << id;
}

TEST_F(UserForms, ANewPlayerTypedOnTheFormIsCreatedAndSaved) {
  auto* select = open<CAppSelectUserForm>(appsetup::kSelectFormId);
  ASSERT_NE(select, nullptr);
  press(select, appsetup::kNewUser);
  // The button has to put the create form on top of the stack; any other form there makes the cast
  // null.
  auto* create = dynamic_cast<CAppCreateUserForm*>(forms->getTopForm());
  ASSERT_NE(create, nullptr);
  // Typed as the device's keys type: the form starts shifted, and the
  // keyboard's shift key lets go.
  app->handleKey(u'z', 0);
  app->handleKey(appsetup::kShiftKey, 0);
  // Only the first letter was shifted, so "z" followed by "oe 2" reads "Zoe 2".
  for (char16_t c : std::u16string(u"oe 2")) app->handleKey(c, 0);
  EXPECT_EQ(std::u16string(create->getGadgetText(appsetup::kCreateField)), u"Zoe 2");
  press(create, appsetup::kDoCreate);
  for (int i = 0; i < 3; ++i) app->tick();
  EXPECT_EQ(app->preferences()->getUserCount(), 2);
  const int16_t zoe = app->preferences()->findUser(u"Zoe 2");
  // Without this check, a failed lookup could still equal a negative current user below.
  EXPECT_GE(zoe, 0);
  EXPECT_EQ(app->preferences()->getCurrentUser(), zoe);
  // The file is named after the player, so finding it shows that creation reached the disk.
  EXPECT_TRUE(std::filesystem::exists(started.saveFolder() + "/Zoe 2Dorn-Save.pdb"));
  EXPECT_NE(AppFindUserForm(forms), nullptr);
}

}  // namespace
