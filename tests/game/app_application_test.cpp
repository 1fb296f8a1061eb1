// The game's application object: its screen modes and frame rate, the
// users it finds at start, and the user requests and alerts it carries out
// on the next frame step. Runs over the data set the build wrote.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/core/app_application.h"
#include "game/avatars/app_avatar.h"
#include "game/core/app_preferences.h"
#include "game/forms/game/app_game_form.h"
#include "game/forms/journey/app_game_over_form.h"
#include "game/forms/title/app_message_form.h"
#include "game/forms/journey/app_souvenir_form.h"
#include "game/forms/journey/app_stats_form.h"
#include "game/forms/title/app_title_form.h"
#include "game/gadgets/app_gadget_boardbutton.h"
#include "game/gadgets/app_gadget_marquee.h"
#include "game/gadgets/app_gadget_mybutton.h"
#include "game/forms/user/app_user_form.h"
#include "krf/core/krf_application.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/services/krf_database.h"
#include "layout/app_layout_index.h"
#include "platform/storage/kr_preferences.h"
#include "support/app_started.h"

namespace {

// Checks the application object in two ways. The first tests use a bare CAppApplication and look
// at error lines, screen modes, class tags, idle frames and the pending request. The AppUsers
// tests start the whole program through AppStarted and then drive it by hand: a request or alert
// is only stored, and tick() carries it out. That is why most of them call start(), then tick()
// twice to finish creating the first player, before they make requests of their own.
TEST(AppApplication, ReportedErrorsGoToStandardErrorOneLineEach) {
  CAppApplication app;
  testing::internal::CaptureStderr();
  KRFReportError(&app, ".\\krf_application", 123, -9);
  app.reportError(".\\krf_resource", 74, -1);
  app.reportError(nullptr, 5, -2);
  // The free function and the method give the same line format, and a null file name is printed as
  // a question mark.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vantelo: .\\krf_application:123: failed with status -9\n"
            "vantelo: .\\krf_resource:74: failed with status -1\n"
            "vantelo: ?:5: failed with status -2\n");
}

TEST(AppApplication, EachOfTheEightModesHasItsTableAndNoOtherCodeDoes) {
  CAppApplication app;
  const KRScreenModeEntry* modes = nullptr;
  // The call returns the number of entries and points modes at the table. The loop below also
  // fixes the order of the codes.
  ASSERT_EQ(app.getScreenModes(&modes), 8);
  const uint16_t codes[] = {67, 68, 69, 70, 74, 75, 90, 91};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(modes[i].modeCode, codes[i]);
    const KRFLayoutTable* t = app.selectScreenMode(codes[i]);
    ASSERT_NE(t, nullptr) << codes[i];
    EXPECT_EQ(t->values[applayout::kLogicalWidth], modes[i].width) << codes[i];
    EXPECT_EQ(t->values[applayout::kLogicalHeight], modes[i].height) << codes[i];
  }
  // These codes lie just below, between and above the valid ones: 66 comes before 67, 71 follows
  // 70 and 92 follows 91.
  for (uint16_t bad : {0, 66, 71, 81, 92, 0xFFFF}) EXPECT_EQ(app.selectScreenMode(bad), nullptr) << bad;
}

TEST(AppApplication, EveryGameClassIsMadeByItsTag) {
  CAppApplication app;
  ASSERT_EQ(app.registerClasses(), 0);
  // The returned pointer owns the object only until the end of each statement, so the casts below
  // are compared with null and never kept.
  auto made = [&](const char* tag) { return std::unique_ptr<CKRFObject>(app.createByName(tag)); };
  EXPECT_NE(dynamic_cast<CAppGameForm*>(made("frmgame").get()), nullptr);
  EXPECT_NE(dynamic_cast<CAppTitleForm*>(made("frmtitle").get()), nullptr);
  EXPECT_NE(dynamic_cast<CAppUserForm*>(made("frmuser").get()), nullptr);
  EXPECT_NE(dynamic_cast<CAppGameOverForm*>(made("frmgo").get()), nullptr);
  EXPECT_NE(dynamic_cast<CKRFGadgetMarquee*>(made("gdtMrq").get()), nullptr);
  EXPECT_NE(dynamic_cast<CAppGadgetMyButton*>(made("gdtButt2").get()), nullptr);  // the push button
  EXPECT_NE(dynamic_cast<CAppDinkyForm*>(made("frmdinky").get()), nullptr);
  EXPECT_NE(dynamic_cast<CAppAvatar*>(made("objava").get()), nullptr);
  EXPECT_NE(dynamic_cast<CAppGadgetAvatar*>(made("gavatar").get()), nullptr);
  EXPECT_NE(dynamic_cast<CAppGadgetBoardButton*>(made("gdtButt3").get()), nullptr);
  EXPECT_NE(dynamic_cast<CAppFormSouvenir*>(made("frmsouv").get()), nullptr);
  EXPECT_NE(dynamic_cast<CAppFormStats*>(made("frmstats").get()), nullptr);
  EXPECT_NE(made("gdtButton"), nullptr);  // the framework's classes come first
  EXPECT_EQ(made("frmnone"), nullptr);
}

TEST(AppApplication, QuietFramesSlowTheStepAfterTwentyFive) {
  CAppApplication app;
  // A reference to the shared settings, so what onIdle() changes can be read through it after each
  // call.
  KRFrameworkSettings& s = KRGetFrameworkSettings();
  for (int i = 1; i <= 24; ++i) {
    app.onIdle();
    EXPECT_EQ(s.tickPeriod, 2) << i;
    EXPECT_EQ(s.frameSetting, 2) << i;
  }
  // The 25th quiet frame raises both values from 2 to 10; the 24 before it leave them at 2.
  app.onIdle();
  EXPECT_EQ(s.tickPeriod, 10);
  EXPECT_EQ(s.frameSetting, 10);
  app.onIdle();
  EXPECT_EQ(app.idleFrames(), 25u);  // stays at its cap
  app.resetIdleFrames();              // something moved
  // Counting starts again from zero: after 24 calls the period is back at 2, and the next call
  // slows it once more.
  for (int i = 1; i <= 24; ++i) app.onIdle();
  EXPECT_EQ(s.tickPeriod, 2);
  app.onIdle();
  EXPECT_EQ(s.tickPeriod, 10);
}

// No tick() runs here, so each request stays pending until the next one takes its place; there is
// one slot and no queue.
TEST(AppApplication, ALaterRequestReplacesAnEarlierOne) {
  CAppApplication app;
  app.requestSwitchUser(2, 1000);
  EXPECT_EQ(app.pendingOperation(), CAppApplication::kOpSwitch);
  app.requestRenameUser(u"Somebody with a long name", 1);
  EXPECT_EQ(app.pendingOperation(), CAppApplication::kOpRename);
  app.requestCreateUser(u"Ann", 3, 1000, 0, 1);
  EXPECT_EQ(app.pendingOperation(), CAppApplication::kOpCreate);
}

// The fixture does not call start() itself, so a test can first put save databases in place or
// remove a data file.
class AppUsers : public ::testing::Test {
 protected:
  CAppPreferences* prefs() const { return started.app()->preferences(); }
  std::u16string currentName() const {
    std::u16string name;
    // A missing current user reads as a name of its own, which makes a failed comparison easy to
    // understand.
    if (!prefs()->getUserName(prefs()->getCurrentUser(), name)) return u"(none)";
    return name;
  }
  bool open(uint16_t id) const { return started.forms()->findForm(id) != nullptr; }
  // An empty save database of that name, as an older run left it.
  void makeSave(const std::u16string& name) {
    CKRFRsrcDatabase db;
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_GE(db.create(name, KRFourCC("KRZP"), KRFourCC("USER")), 0);
  }

  AppStarted started;
};

TEST_F(AppUsers, AFirstRunOpensTheTitleOverTheUserFormAndCreatesTheFirstPlayer) {
  ASSERT_EQ(started.start(), 0);
  EXPECT_TRUE(open(CAppApplication::kUserFormId));
  EXPECT_EQ(started.forms()->getTopFormId(), CAppApplication::kTitleFormId);
  EXPECT_EQ(started.app()->pendingOperation(), CAppApplication::kOpCreate);
  // Creating the player already makes it current and also requests a switch, which is left for the
  // next tick.
  started.app()->tick();  // the creation
  EXPECT_EQ(currentName(), u"Ruvanto");
  started.app()->tick();  // the switch it requested
  EXPECT_EQ(started.app()->pendingOperation(), CAppApplication::kOpNone);
  EXPECT_EQ(currentName(), u"Ruvanto");
  EXPECT_TRUE(open(CAppApplication::kUserFormId));

  // The next start finds the player again and makes it current.
  ASSERT_EQ(started.start(), 0);
  EXPECT_EQ(prefs()->getUserCount(), 1);
  EXPECT_EQ(currentName(), u"Ruvanto");
  EXPECT_EQ(started.app()->pendingOperation(), CAppApplication::kOpNone);
  EXPECT_TRUE(open(CAppApplication::kUserFormId));
  EXPECT_TRUE(open(CAppApplication::kTitleFormId));
}

TEST_F(AppUsers, UsersAreTheSaveDatabasesWhoseNamesEndInTheSuffix) {
  // Nothing stands before the suffix here, so this save belongs to a user with an empty name.
  makeSave(u"Dorn-Save");
  makeSave(u"AnnDorn-Save");
  makeSave(u"BobDorn-Savextra");  // holds the suffix but is no save
  makeSave(u"NotAUser");
  // %E9 stands for the character U+00E9, and the user is looked up below under the decoded name.
  makeSave(u"Caf%E9Dorn-Save");  // the escaped form of an accented name
  ASSERT_EQ(started.start(), 0);
  // The three saves and the first player added on this run without
  // preferences.
  ASSERT_EQ(prefs()->getUserCount(), 4);
  // Only the sign of the index is checked, so the order in which the saves are found does not
  // matter; -1 means the name is not listed.
  EXPECT_GE(prefs()->findUser(u""), 0);
  EXPECT_GE(prefs()->findUser(u"Ann"), 0);
  EXPECT_GE(prefs()->findUser(u"Caf\u00E9"), 0);
  EXPECT_GE(prefs()->findUser(u"Ruvanto"), 0);
  EXPECT_EQ(prefs()->findUser(u"Bob"), -1);
  EXPECT_EQ(prefs()->findUser(u"NotAUser"), -1);
}

TEST_F(AppUsers, APendingAlertWinsOverAPendingOperation) {
  ASSERT_EQ(started.start(), 0);
  started.app()->tick();
  started.app()->tick();
  // The switch is requested before the alert is set, and a single tick then clears both, leaving
  // the alert form on top.
  started.app()->requestSwitchUser(0, CAppApplication::kTitleFormId);
  started.app()->setPendingAlert(3);
  started.app()->tick();
  EXPECT_EQ(started.app()->pendingOperation(), CAppApplication::kOpNone);
  EXPECT_EQ(started.app()->pendingAlert(), 0u);
  // The user stays current, its forms brought back, so that leaving the
  // list goes on with its journey.
  EXPECT_EQ(currentName(), u"Ruvanto");
  EXPECT_TRUE(open(CAppApplication::kUserFormId));
  EXPECT_TRUE(open(CAppApplication::kSelectUserFormId));
  EXPECT_TRUE(open(CAppApplication::kTitleFormId));
  EXPECT_EQ(started.forms()->getTopFormId(), CAppApplication::kAlertFormId);
}

TEST_F(AppUsers, WithoutThePuzzleBookTheStartShowsItsAlertAndNoUserForm) {
  // This has to happen before start(), which is where the missing book is noticed.
  std::filesystem::remove(started.installFolder() + "/KRZP-Puzzles.pdb");
  ASSERT_EQ(started.start(), 0);
  EXPECT_EQ(started.forms()->getTopFormId(), CAppApplication::kNoPuzzlesFormId);
  EXPECT_FALSE(open(CAppApplication::kUserFormId));
  EXPECT_EQ(started.app()->pendingOperation(), CAppApplication::kOpNone);
}

TEST_F(AppUsers, CreatingAUserWhoseSaveExistsKeepsThatUserCurrent) {
  ASSERT_EQ(started.start(), 0);
  started.app()->tick();
  started.app()->tick();
  int16_t ann = -1;
  // Adding the user gives the index that the creation request needs.
  ASSERT_TRUE(prefs()->addUser(u"Ann", &ann));
  started.app()->requestCreateUser(u"Ann", ann, CAppApplication::kTitleFormId, 0, 0);
  // As on a first run, one tick is for the creation and one for the switch that follows it.
  started.app()->tick();
  started.app()->tick();
  ASSERT_EQ(currentName(), u"Ann");
  // Ruvanto's forms come back under Ruvanto's save name only: asking to
  // create Ruvanto again restores that save and keeps Ruvanto current, so
  // the previous user's save is never written with Ruvanto's forms.
  int16_t again = -1;
  // Ruvanto is in the list already, and addUser() still succeeds and gives an index to pass on.
  ASSERT_TRUE(prefs()->addUser(u"Ruvanto", &again));
  started.app()->requestCreateUser(u"Ruvanto", again, CAppApplication::kTitleFormId, prefs()->findUser(u"Ann"), 0);
  // One tick is enough for this check, because Ruvanto has to be current as soon as the creation
  // request has been carried out.
  started.app()->tick();
  EXPECT_EQ(currentName(), u"Ruvanto");
}

TEST_F(AppUsers, ASwitchToAUserWithoutASaveNameFails) {
  ASSERT_EQ(started.start(), 0);
  started.app()->tick();
  started.app()->tick();
  // After a first run the list holds only Ruvanto, so index 7 has no save name. The request itself
  // is accepted; the failure appears as the -1 returned by the tick that carries it out, and the
  // current user stays as it was.
  started.app()->requestSwitchUser(7, CAppApplication::kTitleFormId);
  EXPECT_EQ(started.app()->tick(), -1);
  EXPECT_EQ(currentName(), u"Ruvanto");
}

}  // namespace
