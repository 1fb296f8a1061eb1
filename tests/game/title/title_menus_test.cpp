// The title's entries and the full-screen menus they lead to: where each
// entry goes, the journey modes, continuing, a new journey, resetting the
// profile, and the menus' soft keys.
#include <iterator>

#include "game/core/app_application.h"
#include "game/forms/title/app_title_form.h"
#include "krf/core/krf_text.h"
#include "game/title/title_rig.h"

namespace titletest {
namespace {

using T = CAppTitleForm;
using M = CAppFullScreenAlertForm;

using TitleMenus = TitleRig;

// Walks the entries in order and checks both neighbours of each, so that Down from the last entry
// reaches the first and Up from the first reaches the last.
TEST_F(TitleMenus, TheTitleHasSevenEntriesInACircleFocusedOnPlay) {
  CKRFForm* title = topForm();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->gadgetHandler()->getFocusId(), T::kPlay);
  const uint16_t order[] = {T::kPlay, T::kRecords, T::kOptions, T::kHelp, T::kAbout, T::kPlayers, T::kQuit};
  for (size_t i = 0; i < std::size(order); ++i) {
    SCOPED_TRACE(order[i]);
    ASSERT_NE(title->getGadget(order[i]), nullptr);
    const char16_t* caption = title->getGadgetText(order[i]);
    ASSERT_NE(caption, nullptr);
    EXPECT_GT(KRStrLen(caption), 0);
    // The same limit at which AppAddMenuEntry() cuts a caption, tested at the end.
    EXPECT_LE(KRStrLen(caption), 13);
    EXPECT_EQ(title->getGadgetNeighbour(order[i], kKRFDown), order[(i + 1) % std::size(order)]);
    // The size is added before 1 is taken away because the index is unsigned: for i = 0 this gives
    // (0 + 7 - 1) % 7 = 6, the Quit entry, where 0 - 1 would wrap to a huge number.
    EXPECT_EQ(title->getGadgetNeighbour(order[i], kKRFUp), order[(i + std::size(order) - 1) % std::size(order)]);
  }
  // Entries stand one step apart, top to bottom.
  KRRect a, b;
  ASSERT_TRUE(title->getGadgetRect(T::kPlay, &a));
  ASSERT_TRUE(title->getGadgetRect(T::kRecords, &b));
  EXPECT_GT(b.y, a.y);
}

// For Play the missing avatar is asked about first. After that, a stop index, a stop round or a
// saved game is each enough on its own to bring the continue menu; with none of them the journey
// modes open.
TEST_F(TitleMenus, EachEntryLeadsToItsScreen) {
  struct Case {
    const char* name;
    uint16_t entry;
    uint8_t needsAvatar, stopIndex, stopRound;
    bool savedGame;
    uint16_t want;
  } cases[] = {
      {"play without an avatar: the avatar notice", T::kPlay, 1, 0, 0, false, app_forms::kNoAvatar},
      {"play afresh: the journey modes", T::kPlay, 0, 0, 0, false, app_forms::kJourneyModeMenu},
      {"play during a stop: continue or start again", T::kPlay, 0, 0, 3, false, app_forms::kContinueMenu},
      {"play at a later stop", T::kPlay, 0, 4, 0, false, app_forms::kContinueMenu},
      {"play with a saved game", T::kPlay, 0, 0, 0, true, app_forms::kContinueMenu},
      {"records", T::kRecords, 0, 0, 0, false, app_forms::kRecordsMenu},
      {"options", T::kOptions, 0, 0, 0, false, app_forms::kOptionsMenu},
      {"help", T::kHelp, 0, 0, 0, false, app_forms::kHelpMenu},
      {"about", T::kAbout, 0, 0, 0, false, app_forms::kAbout},
      {"players", T::kPlayers, 0, 0, 0, false, app_forms::kSelectUser},
      {"quit", T::kQuit, 0, 0, 0, false, app_forms::kQuitConfirm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backToTitle();
    readyToPlay();
    // Set after readyToPlay(), so that the row's values are the ones Play finds.
    user()->needsAvatar = c.needsAvatar;
    user()->stopIndex = c.stopIndex;
    user()->stopRound = c.stopRound;
    if (c.savedGame) storeSomeGame();
    EXPECT_EQ(press(c.entry), 1);
    EXPECT_EQ(top(), c.want);
    // The screen opens over the title, which stays in the stack to be returned to.
    EXPECT_NE(find<CKRFForm>(app_forms::kTitle), nullptr);
  }
}

// No entry is named here: the command acts on whatever has the focus, first Play on the title and
// then the entry focused when the mode menu opens.
TEST_F(TitleMenus, TheSelectCommandPressesTheFocusedEntry) {
  readyToPlay();
  command(app_commands::kPress);
  EXPECT_EQ(top(), app_forms::kJourneyModeMenu);
  // In a menu: the focused entry is the second journey mode.
  command(app_commands::kPress);
  // Modes count from 0, so the second entry stores 1.
  EXPECT_EQ(user()->journeyMode, 1u);
  EXPECT_EQ(top(), app_forms::kMap);
}

TEST_F(TitleMenus, AJourneyModeIsTakenByItsEntryAndPlayGoesToTheMap) {
  for (uint32_t mode = 0; mode < 4; ++mode) {
    SCOPED_TRACE(mode);
    // The pass before ended on the map with the title closed, so the stack is cut back to the user
    // form and a new title opened.
    forms()->closeFormsAbove(app_forms::kUser, 0);
    settle();
    ASSERT_NE(open<T>(app_forms::kTitle), nullptr);
    readyToPlay();
    press(T::kPlay);
    ASSERT_EQ(top(), app_forms::kJourneyModeMenu);
    // The focus starts on the second entry whichever mode is about to be chosen; the press below
    // names its entry and does not rely on it.
    EXPECT_EQ(topForm()->gadgetHandler()->getFocusId(), M::kJourneyFirst + 1);
    press(uint16_t(M::kJourneyFirst + mode));
    EXPECT_EQ(user()->journeyMode, mode);
    // Choosing a mode closes both the menu and the title, leaving the map directly above the user
    // form.
    EXPECT_EQ(stack(), ids({app_forms::kUser, app_forms::kMap}));
  }
}

TEST_F(TitleMenus, ContinuingResumesOnlyASavedGame) {
  // The pass without a saved game runs first, before this test has stored one.
  for (bool saved : {false, true}) {
    SCOPED_TRACE(saved);
    forms()->closeFormsAbove(app_forms::kUser, 0);
    settle();
    ASSERT_NE(open<T>(app_forms::kTitle), nullptr);
    readyToPlay();
    // A stop under way is enough to bring the continue menu, so both passes reach it, with or
    // without a saved game.
    user()->stopRound = 2;
    // Cleared so that a 1 found later can only come from pressing Continue.
    user()->resumeSavedGame = 0;
    if (saved) storeSomeGame();
    press(T::kPlay);
    ASSERT_EQ(top(), app_forms::kContinueMenu);
    EXPECT_EQ(topForm()->gadgetHandler()->getFocusId(), M::kContinue);
    press(M::kContinue);
    // Without a saved game, Continue still goes to the map but must not ask for a resume, as there
    // would be nothing to read.
    EXPECT_EQ(user()->resumeSavedGame, saved ? 1 : 0);
    EXPECT_EQ(stack(), ids({app_forms::kUser, app_forms::kMap}));
  }
}

TEST_F(TitleMenus, ANewJourneyAnsweredYesStartsAfreshAndNoReturnsToTheTitle) {
  readyToPlay();
  user()->stopIndex = 3;
  user()->stopRound = 8;
  storeSomeGame();
  // Set so that the check after Yes can see it cleared.
  user()->resumeSavedGame = 1;
  press(T::kPlay);
  press(M::kStartAgain);
  ASSERT_EQ(top(), app_forms::kNewJourneyConfirm);
  command(app_commands::kNo);
  // No closes the continue menu along with the question, so Play has to be pressed again below.
  EXPECT_EQ(stack(), ids({app_forms::kUser, app_forms::kTitle}));
  // Nothing may be lost before Yes: the journey's place and the saved game are both still there,
  // and the second half of the test starts from them.
  EXPECT_EQ(user()->stopIndex, 3);
  EXPECT_TRUE(user()->hasSavedGame());

  press(T::kPlay);
  press(M::kStartAgain);
  command(app_commands::kYes);
  // Yes does not start the journey at once; it opens the mode menu over the title, with the old
  // progress already wiped.
  EXPECT_EQ(stack(), ids({app_forms::kUser, app_forms::kTitle, app_forms::kJourneyModeMenu}));
  EXPECT_EQ(user()->stopIndex, 0);
  EXPECT_EQ(user()->stopRound, 0);
  EXPECT_EQ(user()->resumeSavedGame, 0);
  EXPECT_FALSE(user()->hasSavedGame());
}

TEST_F(TitleMenus, ResettingTheProfileKeepsTheJourneyModeAndAsksForAnAvatar) {
  readyToPlay();
  // The same pointer is read after the reset, so the reset has to clear the user form in place,
  // not replace it.
  CAppUserForm* u = user();
  u->journeyMode = 2;
  u->stopIndex = 5;
  u->stopRound = 13;
  u->totalWinnings = 12000;
  // Two separate souvenirs are marked, so clearing only the first would be noticed.
  u->souvenirTaken[0] = u->souvenirTaken[4] = 1;
  storeSomeGame();
  press(T::kOptions);
  press(M::kResetEntry);
  ASSERT_EQ(top(), app_forms::kResetConfirm);
  command(app_commands::kNo);
  // Unlike the new journey question, No here goes back to the menu that asked.
  EXPECT_EQ(top(), app_forms::kOptionsMenu);
  EXPECT_EQ(u->stopIndex, 5);

  press(M::kResetEntry);
  command(app_commands::kYes);
  EXPECT_EQ(top(), app_forms::kOptionsMenu);
  // The one value set above that has to outlive the reset.
  EXPECT_EQ(u->journeyMode, 2u);
  EXPECT_EQ(u->stopIndex, 0);
  EXPECT_EQ(u->stopRound, 0);
  EXPECT_EQ(u->totalWinnings, 0u);
  // With this set, the next Play leads to the avatar notice and not to the journey modes.
  EXPECT_EQ(u->needsAvatar, 1);
  EXPECT_FALSE(u->hasSavedGame());
  for (uint8_t taken : u->souvenirTaken) EXPECT_EQ(taken, 0);
}

// Each row takes two presses, one on the title and one in the menu it opens. The help entries and
// the help pages are numbered differently: the first entry opens page 2, the second page 3 and the
// third page 1.
TEST_F(TitleMenus, MenuEntriesOpenTheirForms) {
  struct Case {
    const char* name;
    uint16_t entry;  // from the title
    uint16_t choice;
    uint16_t want;
  } cases[] = {
      {"sound settings", T::kOptions, M::kSoundEntry, app_forms::kSoundSettings},
      {"first help page", T::kHelp, M::kHelp1, app_forms::kHelpPage2},
      {"second help page", T::kHelp, M::kHelp2, app_forms::kHelpPage3},
      {"souvenirs help page", T::kHelp, M::kHelp3, app_forms::kHelpPage1},
      {"statistics", T::kRecords, M::kStatsEntry, app_forms::kStats},
      {"souvenirs", T::kRecords, M::kSouvenirsEntry, app_forms::kSouvenir},
      {"journey map", T::kRecords, M::kMapEntry, app_forms::kMap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backToTitle();
    readyToPlay();
    press(c.entry);
    press(c.choice);
    EXPECT_EQ(top(), c.want);
  }
}

TEST_F(TitleMenus, AMenuClosesByItsBackKeyAndByButtonsOneAndTwo) {
  // Way 0 sends the back command; ways 1 and 2 are themselves the ids of the buttons pressed.
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    backToTitle();
    press(T::kHelp);
    ASSERT_EQ(top(), app_forms::kHelpMenu);
    if (way == 0) command(app_commands::kBack);
    else press(uint16_t(way));
    EXPECT_EQ(top(), app_forms::kTitle);
  }
}

TEST_F(TitleMenus, AMenuHidesItsEntriesUnderABoxAndShowsThemAgain) {
  press(T::kHelp);
  press(M::kHelp1);
  // Looked up by id because the help box is now on top. The menu stays open below it, so the
  // pointer is still good after the box closes.
  CKRFForm* menu = find<CKRFForm>(app_forms::kHelpMenu);
  ASSERT_NE(menu, nullptr);
  // A covered menu hides its entries while the box is up, and must show them again once it is back
  // on top.
  EXPECT_FALSE(menu->isGadgetVisible(M::kHelp1));
  command(app_commands::kOk);
  ASSERT_EQ(top(), app_forms::kHelpMenu);
  EXPECT_TRUE(menu->isGadgetVisible(M::kHelp1));
  EXPECT_EQ(menu->gadgetHandler()->getFocusId(), M::kHelp1);
}

// Leaving a page and coming back puts the focus on the entry it was left
// from, not on the first: on the title, on a menu and on the pause menu.
TEST_F(TitleMenus, ComingBackToAPageKeepsTheFocusOnTheEntryLeft) {
  // Reads the focus of any open form, on top or not. The form must be in the stack, since the
  // result of find() is used without a null check; the asserts before each use see to that.
  auto focus = [&](uint16_t formId) { return find<CKRFForm>(formId)->gadgetHandler()->getFocusId(); };
  // The title's Options, and back.
  topForm()->gadgetHandler()->setFocus(T::kOptions);
  press(T::kOptions);
  ASSERT_EQ(top(), app_forms::kOptionsMenu);
  command(app_commands::kBack);
  ASSERT_EQ(top(), app_forms::kTitle);
  EXPECT_EQ(focus(app_forms::kTitle), T::kOptions);
  // The handler's focus id and the gadget's own focused state are kept apart, so both have to come
  // back.
  EXPECT_TRUE(topForm()->getGadget(T::kOptions)->isFocused());
  // The help menu's third entry opens a box; its OK comes back.
  press(T::kHelp);
  ASSERT_EQ(top(), app_forms::kHelpMenu);
  // The focus is moved by hand before the press, so the test does not depend on press() moving it.
  // The third entry is neither the first nor the one focused by default.
  topForm()->gadgetHandler()->setFocus(M::kHelp3);
  press(M::kHelp3);
  ASSERT_NE(top(), app_forms::kHelpMenu);
  command(app_commands::kOk);
  ASSERT_EQ(top(), app_forms::kHelpMenu);
  EXPECT_EQ(focus(app_forms::kHelpMenu), M::kHelp3);
  // The pause menu's Sound, and back.
  backToTitle();
  auto* pause = open<CAppAlertForm>(app_forms::kPauseMenu);
  ASSERT_NE(pause, nullptr);
  pause->gadgetHandler()->setFocus(CAppAlertForm::kSound);
  press(CAppAlertForm::kSound);
  ASSERT_EQ(top(), app_forms::kSoundSettings);
  // Closed directly by its id, without an answer from its own keys; the pause menu must restore
  // its focus however the form above it goes.
  forms()->closeForm(app_forms::kSoundSettings);
  settle();
  ASSERT_EQ(top(), app_forms::kPauseMenu);
  EXPECT_EQ(focus(app_forms::kPauseMenu), CAppAlertForm::kSound);
}

TEST_F(TitleMenus, ACaptionLongerThanThirteenCharactersIsCut) {
  CKRFForm* title = topForm();
  // A box's text serves as a long caption.
  const CAppMenuEntry entry{900, 2172, 0xFFFF, 0xFFFF};
  // A caption that is too long is not an error: the entry is added and its text shortened.
  ASSERT_EQ(AppAddMenuEntry(title, entry, 10), 0);
  ASSERT_NE(title->getGadgetText(900), nullptr);
  // Exactly 13, not merely at most 13, so the cut keeps as much of the text as the limit allows.
  EXPECT_EQ(KRStrLen(title->getGadgetText(900)), 13);
}

}  // namespace
}  // namespace titletest
