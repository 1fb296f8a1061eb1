// The user setup forms: the list, new user, rename and delete, each flow
// with the alerts and requests it leaves for the application, and the
// names the code itself refuses.
#include <filesystem>
#include <string>

#include "game/user/user_fixture.h"
#include "krf/gadgets/krf_gadget_list.h"

namespace {

using namespace usertest;

// Fixture for the setup form tests. Each test starts with the user form already open, opens the
// setup form it needs, and then reads the alert and the operation left pending on the application,
// because the forms only ask for a switch, create or rename.
class UserSetupTest : public UserFixture {
 protected:
  // The base set-up comes first, since openUserForm belongs to it. A failed assertion here makes
  // GoogleTest skip the test body, so tests may use the user pointer without checking it.
  void SetUp() override {
    UserFixture::SetUp();
    user = openUserForm();
    ASSERT_NE(user, nullptr);
  }
  // Answers null when openForm reports an error, so callers assert on the result before using it.
  // The parameter goes to openForm; the rename and delete tests pass a user's index in it, such as
  // 1 for Bo in a list of Ann and Bo.
  template <class F>
  F* open(uint16_t id, uint32_t parameter = 0) {
    auto* f = new F;
    if (forms->openForm(id, f, parameter) != 0) return nullptr;
    return f;
  }
  void resetRequests() {
    app->setPendingAlert(0);
    // Replaces the pending operation, so that a kOpCreate or kOpRename left by an earlier step
    // cannot satisfy, or spoil, a later check.
    app->requestSwitchUser(-1, 0);
  }
  bool saveExists(const std::u16string& name) const { return std::filesystem::exists(savePath(name)); }

  // After clearStack a test must fetch the form again rather than go on with this pointer, as
  // NewUserNamesAreChecked does at the end of each round.
  CAppUserForm* user = nullptr;
};

TEST(UserNames, CheckedInCode) {
  struct Case {
    const char16_t* name;
    bool ok;
  } cases[] = {
      {u"", false},
      {u"A", true},
      {u"Ten Chars!", true},  // exactly ten
      {u"Eleven Char", false},
      {u"   ", false},
      {u"Jo-Ann (2)", true},
      {u"\u00C9lodie", false},  // its save's name would differ from it
      {u"../x", false},
      {u"a/b", false},
      {u"a\\b", false},
      {u"a.b", false},
      {u"a:b", false},
      {u"a%b", false},
      {u"a\"b", false},
      {u"tab\tx", false},
      {u"\u4E2D", false},  // no glyph for it
      {u"\u00BF?", false},
      {u"xDorn-Save", false},  // would read back as another user
  };
  for (const Case& c : cases) {
    // Each UTF-16 unit is cut to one byte for the trace only: U+4E2D shows as 0x2D, a hyphen. The
    // check below gets the name whole.
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    EXPECT_EQ(AppIsValidUserName(c.name), c.ok);
  }
  // A terminator inside the name.
  EXPECT_FALSE(AppIsValidUserName(std::u16string_view(u"nul\0x", 5)));
}

// The names here include ones the name check refuses, because the save name has to stay harmless
// for whatever it is given, without relying on that check having run.
TEST(UserNames, SaveNamesStayInTheirFolder) {
  for (const char16_t* name : {u"../../etc", u"a/b", u".hidden", u"Mira"}) {
    const std::u16string escaped = AppUserSaveDatabaseName(name);
    EXPECT_EQ(escaped.find(u'/'), std::u16string::npos);
    EXPECT_NE(escaped.front(), u'.');
    EXPECT_NE(escaped.find(u"Dorn-Save"), std::u16string::npos);
  }
  EXPECT_EQ(AppUserSaveDatabaseName(u"Mira"), u"MiraDorn-Save");
  // Every valid name is its save's name unchanged.
  for (const char16_t* name : {u"Jo-Ann (2)", u"A!$'-,+=@&", u"{x} #1"}) {
    // Only valid names are promised to come through unchanged, so validity is asserted first. The
    // second name is exactly ten characters long, the longest allowed.
    ASSERT_TRUE(AppIsValidUserName(name));
    EXPECT_EQ(AppUserSaveDatabaseName(name), std::u16string(name) + u"Dorn-Save");
  }
}

// Bo, at index 1, is the current player. Finding a save for Bo and none for Ann shows that opening
// the list saves the current player and does not write a file for each user listed.
TEST_F(UserSetupTest, SelectListsTheUsersAndSavesTheCurrentFirst) {
  addUsers({u"Ann", u"Bo", u"Cy"}, 1);
  auto* select = open<CAppSelectUserForm>(appsetup::kSelectFormId);
  ASSERT_NE(select, nullptr);
  auto* list = dynamic_cast<CKRFGadgetList*>(select->getGadget(appsetup::kUserList));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->itemCount(), 3);
  // List items are identified by the user's index, so the selected id can be compared with the
  // current user directly.
  EXPECT_EQ(list->getSelectedId(), 1);
  EXPECT_EQ(std::u16string(select->getGadgetText(appsetup::kMessage)), u"Bo");
  EXPECT_TRUE(saveExists(u"Bo"));
  EXPECT_FALSE(saveExists(u"Ann"));

  // A picked item becomes the selection; choosing it asks for the switch.
  KRFGadgetEvent picked;
  picked.gadgetId = appsetup::kUserList;
  picked.type = 9;
  picked.listIndex = 2;
  EXPECT_EQ(select->handleControlEvent(&picked), 1);
  EXPECT_EQ(select->selectedUser(), 2);
  EXPECT_EQ(press(select, appsetup::kChoose), 1);
  // Choosing only leaves a request and closes the form; the switch itself is left to the
  // application.
  EXPECT_EQ(app->pendingOperation(), CAppApplication::kOpSwitch);
  EXPECT_TRUE(select->isClosing());
}

// The limit of eight is checked in two places: at the list's button, and in the preferences when a
// new user form is reached without it.
TEST_F(UserSetupTest, NinthPlayerIsRefused) {
  addUsers({u"U1", u"U2", u"U3", u"U4", u"U5", u"U6", u"U7"}, 0);
  auto* select = open<CAppSelectUserForm>(appsetup::kSelectFormId);
  ASSERT_NE(select, nullptr);
  // Seven users: the new user form opens.
  EXPECT_EQ(press(select, appsetup::kNewUser), 1);
  auto* create = dynamic_cast<CAppCreateUserForm*>(forms->getTopForm());
  ASSERT_NE(create, nullptr);
  create->setGadgetText(appsetup::kCreateField, u"U8");
  EXPECT_EQ(press(create, appsetup::kDoCreate), 1);
  EXPECT_EQ(app->pendingOperation(), CAppApplication::kOpCreate);
  // The new user is already in the preferences at this point, while the create operation is still
  // pending.
  EXPECT_EQ(prefs->getUserCount(), 8);
  // The finished form must leave the stack before the forms are counted below, or the count would
  // include a form that is about to go.
  forms->removeClosedForms();
  resetRequests();

  // Eight: the list's button raises alert 8 and opens nothing.
  const uint32_t before = forms->formCount();
  EXPECT_EQ(press(select, appsetup::kNewUser), 1);
  EXPECT_EQ(app->pendingAlert(), appsetup::kAlertListFull);
  EXPECT_EQ(forms->formCount(), before);
  // A new user form reached anyway: the preferences refuse the ninth.
  resetRequests();
  // Opened directly, not through the button, so that the refusal has to come from adding the name.
  auto* ninth = open<CAppCreateUserForm>(appsetup::kCreateFormId);
  ASSERT_NE(ninth, nullptr);
  ninth->setGadgetText(appsetup::kCreateField, u"U9");
  press(ninth, appsetup::kDoCreate);
  EXPECT_EQ(app->pendingAlert(), appsetup::kAlertNotAdded);
  EXPECT_EQ(prefs->getUserCount(), 8);
  EXPECT_NE(app->pendingOperation(), CAppApplication::kOpCreate);
}

TEST_F(UserSetupTest, NewUserNamesAreChecked) {
  addUsers({u"Mira"}, 0);
  struct Case {
    const char* what;
    const char16_t* name;
    uint32_t alert;
    bool created;
  } cases[] = {
      {"empty", u"", appsetup::kAlertBadName, false},
      {"eleven characters", u"Abcdefghijk", appsetup::kAlertBadName, false},
      {"a path", u"../evil", appsetup::kAlertBadName, false},
      {"only spaces", u"  ", appsetup::kAlertBadName, false},
      {"taken", u"Mira", appsetup::kAlertNameTaken, false},
      {"ten characters", u"Abcdefghij", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetRequests();
    auto* create = open<CAppCreateUserForm>(appsetup::kCreateFormId);
    ASSERT_NE(create, nullptr);
    create->setGadgetText(appsetup::kCreateField, c.name);
    EXPECT_EQ(press(create, appsetup::kDoCreate), 1);
    EXPECT_EQ(app->pendingAlert(), c.alert);
    EXPECT_EQ(app->pendingOperation() == CAppApplication::kOpCreate, c.created);
    // A refused name keeps the form for another try.
    EXPECT_EQ(create->isClosing(), c.created);
    // The list is not restored between cases, so the one that succeeds must stay last: a refused
    // case after it would find two users where one is expected.
    EXPECT_EQ(prefs->getUserCount(), c.created ? 2 : 1);
    clearStack();
    user = openUserForm();
  }
  // The spinner sets the gender of the avatar the new user takes.
  auto* create = open<CAppCreateUserForm>(appsetup::kCreateFormId);
  ASSERT_NE(create, nullptr);
  for (uint8_t v : {1, 0, 7}) {
    KRFGadgetEvent e;
    e.gadgetId = appsetup::kGenderSpinner;
    e.type = 13;
    e.spinnerValue = v;
    create->handleControlEvent(&e);
    // The avatar changes as soon as the spinner event is handled, before the create button is
    // pressed. Values 1 and 0 are taken as they are; 7 must leave 0.
    EXPECT_EQ(user->ownAvatar()->gender(), v == 7 ? 0 : v);
  }
}

// Unlike the new user form, this one closes even when the name is refused. The player's own
// present name counts as taken too.
TEST_F(UserSetupTest, RenameChecksTheNameAndClosesWhatever) {
  addUsers({u"Ann", u"Bo"}, 1);
  struct Case {
    const char* what;
    const char16_t* name;
    uint32_t alert;
    bool requested;
  } cases[] = {
      {"the current player's own name", u"Bo", appsetup::kAlertNameTaken, false},
      {"another user's name", u"Ann", appsetup::kAlertNameTaken, false},
      {"empty", u"", appsetup::kAlertBadName, false},
      {"a path", u"a/../b", appsetup::kAlertBadName, false},
      {"a new name", u"Bodil", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetRequests();
    auto* rename = open<CAppRenameUserForm>(appsetup::kRenameFormId, 1);
    ASSERT_NE(rename, nullptr);
    // Still Bo in each round, even after an accepted name, since the form only requests the
    // rename. The cases can therefore stand in any order.
    EXPECT_EQ(std::u16string(rename->getGadgetText(appsetup::kMessage)), u"Bo");
    rename->setGadgetText(appsetup::kRenameField, c.name);
    EXPECT_EQ(press(rename, appsetup::kDoRename), 1);
    EXPECT_EQ(app->pendingAlert(), c.alert);
    EXPECT_EQ(app->pendingOperation() == CAppApplication::kOpRename, c.requested);
    EXPECT_TRUE(rename->isClosing());
    forms->removeClosedForms();
  }
}

TEST_F(UserSetupTest, RenameOfTheCurrentPlayerMovesItsSave) {
  addUsers({u"Ann", u"Bo"}, 1);
  ASSERT_EQ(user->selectUser(1), 0);
  // Set after selectUser, which starts a fresh profile and would put the stop back to 0.
  user->stopIndex = 4;
  ASSERT_EQ(user->saveUser(1), 0);
  ASSERT_TRUE(saveExists(u"Bo"));
  // One call has to change four things together: the name in the form, the name in the
  // preferences, the new save file and the removal of the old one.
  ASSERT_EQ(user->renameUser(1, u"Bodil"), 0);
  EXPECT_EQ(std::u16string(user->userName), u"Bodil");
  std::u16string name;
  ASSERT_TRUE(prefs->getUserName(1, name));
  EXPECT_EQ(name, u"Bodil");
  EXPECT_TRUE(saveExists(u"Bodil"));
  EXPECT_FALSE(saveExists(u"Bo"));
  // Read back under the new name, with its progress.
  clearStack();
  ASSERT_EQ(forms->restoreFormStack(kCreator, AppUserSaveDatabaseName(u"Bodil"), 0, 0xFFFF), 0);
  CAppUserForm* back = AppFindUserForm(forms);
  ASSERT_NE(back, nullptr);
  // The stack was cleared before the restore, so the 4 can only have come from the file under the
  // new name.
  EXPECT_EQ(back->stopIndex, 4);
  // A refused name changes nothing.
  EXPECT_LT(back->renameUser(1, u"x/y"), 0);
  ASSERT_TRUE(prefs->getUserName(1, name));
  EXPECT_EQ(name, u"Bodil");
}

TEST_F(UserSetupTest, DeleteAnotherUserSwitchesBackToTheCurrent) {
  addUsers({u"Ann", u"Bo", u"Cy"}, 2);
  // Selecting a user writes its save, so this gives Ann and Cy files to tell apart and ends with
  // Cy, the current player, selected.
  for (int16_t i : {0, 2}) {
    ASSERT_EQ(user->selectUser(i), 0);
  }
  ASSERT_TRUE(saveExists(u"Ann"));
  auto* del = open<CAppDeleteUserForm>(appsetup::kDeleteFormId, 0);
  ASSERT_NE(del, nullptr);
  EXPECT_EQ(std::u16string(del->getGadgetText(appsetup::kMessage)), u"Ann");
  EXPECT_EQ(press(del, appsetup::kDoDelete), 1);
  EXPECT_TRUE(del->isClosing());
  EXPECT_FALSE(saveExists(u"Ann"));
  EXPECT_TRUE(saveExists(u"Cy"));
  EXPECT_EQ(prefs->getUserCount(), 2);
  EXPECT_EQ(prefs->getCurrentUser(), 1);  // Cy moved down one place
  // A switch is requested although the current player was not the one deleted.
  EXPECT_EQ(app->pendingOperation(), CAppApplication::kOpSwitch);
  EXPECT_EQ(app->pendingAlert(), 0u);
}

TEST_F(UserSetupTest, DeleteTheCurrentUserLeavesNoCurrentUntilTheSwitch) {
  addUsers({u"Ann", u"Bo"}, 0);
  ASSERT_EQ(user->selectUser(0), 0);
  auto* del = open<CAppDeleteUserForm>(appsetup::kDeleteFormId, 0);
  ASSERT_NE(del, nullptr);
  press(del, appsetup::kDoDelete);
  EXPECT_FALSE(saveExists(u"Ann"));
  EXPECT_EQ(prefs->getUserCount(), 1);
  // The user form still holds Ann's progress: nothing may save it as Bo's.
  EXPECT_EQ(prefs->getCurrentUser(), -1);
  // With the current index at -1 the save must fail, and the next line confirms that no file
  // appeared for Bo, who has moved into Ann's old place at index 0.
  EXPECT_LT(user->saveUser(prefs->getCurrentUser()), 0);
  EXPECT_FALSE(saveExists(u"Bo"));
  EXPECT_EQ(app->pendingOperation(), CAppApplication::kOpSwitch);
}

TEST_F(UserSetupTest, DeleteTheLastUserAsksForANewOneWithoutCancel) {
  addUsers({u"Solo"}, 0);
  ASSERT_EQ(user->selectUser(0), 0);
  ASSERT_TRUE(saveExists(u"Solo"));
  auto* del = open<CAppDeleteUserForm>(appsetup::kDeleteFormId, 0);
  ASSERT_NE(del, nullptr);
  press(del, appsetup::kDoDelete);
  EXPECT_FALSE(saveExists(u"Solo"));
  EXPECT_EQ(prefs->getUserCount(), 0);
  EXPECT_EQ(prefs->getCurrentUser(), -1);
  auto* create = dynamic_cast<CAppCreateUserForm*>(forms->findForm(appsetup::kCreateFormId));
  ASSERT_NE(create, nullptr);
  // With no users left there is nothing to go back to, so the form must come without its cancel
  // button.
  EXPECT_EQ(create->getGadget(appsetup::kCancel), nullptr);
  EXPECT_NE(app->pendingOperation(), CAppApplication::kOpSwitch);
  // And it makes the next user.
  create->setGadgetText(appsetup::kCreateField, u"Next");
  press(create, appsetup::kDoCreate);
  EXPECT_EQ(app->pendingOperation(), CAppApplication::kOpCreate);
}

TEST_F(UserSetupTest, SelectingAUserStartsAFreshProfileUnderItsName) {
  addUsers({u"Ann"}, 0);
  // Progress is set beforehand so that the zeros checked below prove a reset and not merely
  // untouched defaults.
  user->stopIndex = 5;
  user->totalWinnings = 900;
  user->setSouvenir(2, true);
  user->needsAvatar = 1;
  EXPECT_EQ(user->selectUser(3), kKRErrGeneral);  // no such user
  ASSERT_EQ(user->selectUser(0), 0);
  EXPECT_EQ(std::u16string(user->userName), u"Ann");
  EXPECT_EQ(std::u16string(user->ownAvatar()->name()), u"Ann");
  EXPECT_EQ(user->stopIndex, 0);
  EXPECT_EQ(user->totalWinnings, 0u);
  EXPECT_FALSE(user->souvenirAt(2));
  // This flag is the exception: resetting the profile leaves it as it was.
  EXPECT_EQ(user->needsAvatar, 1);
  EXPECT_TRUE(saveExists(u"Ann"));
  // The computer contestants get new avatars named after string 2330.
  EXPECT_EQ(std::u16string(user->slot(1).avatar->name()), u"Rival2");
  // The number in the name is the slot's index plus one: slot 1 gives Rival2 and slot 2 gives
  // Rival3.
  EXPECT_EQ(std::u16string(user->slot(2).avatar->name()), u"Rival3");
}

}  // namespace
