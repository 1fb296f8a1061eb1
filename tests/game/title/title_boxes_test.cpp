// The boxes: the quit confirmation, the notices, the missing puzzle book,
// the saved game that could not be read, the avatar notice, the about box,
// where a box stands on the screen, and the pause menu's commands.
#include <filesystem>

#include "game/core/app_application.h"
#include "game/forms/title/app_title_form.h"
#include "krf/core/krf_text.h"
#include "game/title/title_rig.h"

namespace titletest {
namespace {

using T = CAppTitleForm;
using A = CAppAlertForm;

using TitleBoxes = TitleRig;

TEST_F(TitleBoxes, QuitAnsweredYesQuitsAndNoOrOkOnlyCloses) {
  struct Case {
    const char* name;
    uint16_t answer;
    bool quits;
  } cases[] = {
      {"yes", app_commands::kYes, true},
      {"no", app_commands::kNo, false},
      {"OK", app_commands::kOk, false},
      {"back", app_commands::kBack, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(started.start(), 0);
    app()->tick();
    app()->tick();
    settle();
    press(T::kQuit);
    ASSERT_EQ(top(), app_forms::kQuitConfirm);
    EXPECT_EQ(command(c.answer), 1);
    EXPECT_EQ(app()->quitRequested(), c.quits);
    if (!c.quits) {
      EXPECT_EQ(top(), app_forms::kTitle);
    }
  }
}

TEST_F(TitleBoxes, AnUnhandledCommandGoesToTheApplication) {
  press(T::kQuit);
  // Command 1000 of the application opens another quit confirmation.
  command(1000);
  EXPECT_EQ(forms()->formCount(), 4u);
  EXPECT_EQ(top(), app_forms::kQuitConfirm);
}

// (The editor itself finds the program through the platform's global,
// which a headless start leaves unset: here it only must not be the
// journey that opens.)
TEST_F(TitleBoxes, TheAvatarNoticeLeadsToTheEditorNotTheJourneyAndNoBackToTheTitle) {
  user()->needsAvatar = 1;
  press(T::kPlay);
  ASSERT_EQ(top(), app_forms::kNoAvatar);
  command(app_commands::kNo);
  EXPECT_EQ(top(), app_forms::kTitle);
  press(T::kPlay);
  command(app_commands::kOk);
  EXPECT_EQ(find<CKRFForm>(app_forms::kNoAvatar), nullptr);
  EXPECT_EQ(find<CKRFForm>(app_forms::kJourneyModeMenu), nullptr);
  EXPECT_EQ(find<CKRFForm>(app_forms::kMap), nullptr);
  if (KRFGetApplication()) EXPECT_EQ(top(), app_forms::kAvatarEditor);
}

TEST_F(TitleBoxes, WithoutThePuzzleBookEveryAnswerQuitsTheProgram) {
  for (uint16_t answer : {app_commands::kOk, app_commands::kBack, app_commands::kNo}) {
    SCOPED_TRACE(answer);
    std::filesystem::remove(started.installFolder() + "/KRZP-Puzzles.pdb");
    ASSERT_EQ(started.start(), 0);
    ASSERT_EQ(top(), app_forms::kNoPuzzles);
    EXPECT_FALSE(app()->quitRequested());
    command(answer);
    EXPECT_TRUE(app()->quitRequested());
  }
}

TEST_F(TitleBoxes, ASavedGameThatCouldNotBeReadIsDroppedAndSaid) {
  storeSomeGame();
  user()->resumeSavedGame = 1;
  ASSERT_NE(open<A>(app_forms::kRestoreFailed), nullptr);
  EXPECT_FALSE(user()->hasSavedGame());
  EXPECT_EQ(user()->resumeSavedGame, 0);
  const char16_t* text = topForm()->getGadgetText(A::kTextGadget);
  ASSERT_NE(text, nullptr);
  EXPECT_NE(KRStrFind(text, u"removed"), nullptr);
  command(app_commands::kOk);
  EXPECT_EQ(top(), app_forms::kTitle);

  // The drop was saved: the next start offers no saved game.
  started.stop();
  ASSERT_EQ(started.start(), 0);
  ASSERT_NE(user(), nullptr);
  EXPECT_FALSE(user()->hasSavedGame());
  EXPECT_EQ(user()->resumeSavedGame, 0);
}

TEST_F(TitleBoxes, InformationBoxesCloseOnOkNoAndBack) {
  const uint16_t boxes[] = {app_forms::kHelpPage1, app_forms::kHelpPage2, app_forms::kHelpPage3,
                            app_forms::kJourneyEnd, app_forms::kAlert, app_forms::kFatalAlert};
  for (uint16_t id : boxes) {
    for (uint16_t answer : {app_commands::kOk, app_commands::kNo, app_commands::kBack, A::kButtonGadget}) {
      SCOPED_TRACE(std::to_string(id) + " " + std::to_string(answer));
      ASSERT_NE(open<A>(id), nullptr);
      EXPECT_EQ(answer == A::kButtonGadget ? press(answer) : command(answer), 1);
      EXPECT_EQ(top(), app_forms::kTitle);
      // Yes on a notice does nothing.
      ASSERT_NE(open<A>(id), nullptr);
      command(app_commands::kYes);
      EXPECT_EQ(top(), id);
      backToTitle();
    }
  }
}

TEST_F(TitleBoxes, ATallBoxStandsAboveTheSoftKeysAndThePauseMenuIsNotMoved) {
  A* help = open<A>(app_forms::kHelpPage2);
  ASSERT_NE(help, nullptr);
  ASSERT_GT(help->frameRect.height, 320 / 4);
  EXPECT_EQ(help->frameRect.y + help->frameRect.height, KRFLayoutValue(848) - KRFLayoutValue(788));
  backToTitle();
  // A short box stays in the middle.
  A* quit = open<A>(app_forms::kQuitConfirm);
  ASSERT_NE(quit, nullptr);
  ASSERT_LE(quit->frameRect.height, 320 / 4);
  EXPECT_EQ(quit->frameRect.y, (320 - quit->frameRect.height) / 2);
  // The title of a box is upper-cased.
  ASSERT_NE(quit->getTitle(), nullptr);
  EXPECT_EQ(std::u16string(quit->getTitle()), u"QUIT");
  backToTitle();

  A* pause = open<A>(app_forms::kPauseMenu);
  ASSERT_NE(pause, nullptr);
  ASSERT_GT(pause->frameRect.height, 320 / 4);
  EXPECT_EQ(pause->frameRect.y, (320 - pause->frameRect.height) / 2);
}

TEST_F(TitleBoxes, TheAboutBoxShowsTheVersionAndCloses) {
  press(T::kAbout);
  ASSERT_EQ(top(), app_forms::kAbout);
  // Details has the focus and shows it.
  EXPECT_EQ(topForm()->gadgetHandler()->getFocusId(), CAppAboutForm::kDetails);
  ASSERT_NE(topForm()->getGadget(CAppAboutForm::kDetails), nullptr);
  EXPECT_TRUE(topForm()->getGadget(CAppAboutForm::kDetails)->isFocused());
  const char16_t* text = topForm()->getGadgetText(CAppAboutForm::kText);
  ASSERT_NE(text, nullptr);
  EXPECT_NE(KRStrFind(text, u"version 0.8.0"), nullptr);
  EXPECT_EQ(KRStrFind(text, u"#v"), nullptr);
  command(app_commands::kBack);
  EXPECT_EQ(top(), app_forms::kTitle);

  // Details: the build details in the game's own box over the title (not
  // the system's message box, which would stop the game away from its
  // window); its OK, by the soft key or by Enter on its focused button,
  // leads back to the title.
  for (bool byEnter : {false, true}) {
    SCOPED_TRACE(byEnter);
    press(T::kAbout);
    const size_t boxes = started.backend()->messageBoxes().size();
    press(CAppAboutForm::kDetails);
    EXPECT_EQ(started.backend()->messageBoxes().size(), boxes);
    ASSERT_EQ(top(), CAppApplication::kAlertFormId);
    EXPECT_EQ(stack().size(), 3u);  // the user form, the title, the box
    ASSERT_NE(topForm()->getTitle(), nullptr);
    EXPECT_EQ(std::u16string(topForm()->getTitle()), u"BUILD DETAILS");
    const char16_t* details = topForm()->getGadgetText(CAppAlertForm::kTextGadget);
    ASSERT_NE(details, nullptr);
    EXPECT_NE(KRStrFind(details, u"Application Build:"), nullptr);
    // The whole box on the screen.
    EXPECT_GE(topForm()->frameRect.y, 0);
    EXPECT_LE(topForm()->frameRect.y + topForm()->frameRect.height, 320);
    EXPECT_EQ(topForm()->gadgetHandler()->getFocusId(), CAppAlertForm::kButtonGadget);
    if (byEnter) {
      EXPECT_EQ(topForm()->handleKey(13, 0, 1), 1);
      settle();
    } else {
      command(app_commands::kOk);
    }
    EXPECT_EQ(top(), app_forms::kTitle);
  }
}

// The pause menu without a game below it: each button's way.
TEST_F(TitleBoxes, ThePauseMenuButtonsLeadOn) {
  struct Case {
    const char* name;
    uint16_t button;
    uint16_t want;  // the top form afterwards
  } cases[] = {
      {"resume", A::kResume, app_forms::kTitle},
      {"close", A::kClose, app_forms::kTitle},
      {"sound", A::kSound, app_forms::kSoundSettings},
      {"save and leave", A::kSaveLeave, app_forms::kSaveLeaveConfirm},
      {"save and help", A::kSaveHelp, app_forms::kSaveHelpConfirm},
      {"quit", A::kQuit, app_forms::kQuitConfirm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backToTitle();
    ASSERT_NE(open<A>(app_forms::kPauseMenu), nullptr);
    press(c.button);
    EXPECT_EQ(top(), c.want);
  }
  backToTitle();
  ASSERT_NE(open<A>(app_forms::kPauseMenu), nullptr);
  command(app_commands::kBack);
  EXPECT_EQ(top(), app_forms::kTitle);
  ASSERT_NE(open<A>(app_forms::kPauseMenu), nullptr);
  press(A::kQuitNow);
  EXPECT_TRUE(app()->quitRequested());
}

TEST_F(TitleBoxes, ThePauseMenuHidesItsButtonsUnderABoxAndFocusesResumeAgain) {
  A* pause = open<A>(app_forms::kPauseMenu);
  ASSERT_NE(pause, nullptr);
  press(A::kQuit);
  for (uint16_t id : A::kPauseButtons) EXPECT_FALSE(pause->isGadgetVisible(id)) << id;
  command(app_commands::kNo);
  ASSERT_EQ(top(), app_forms::kPauseMenu);
  for (uint16_t id : A::kPauseButtons) EXPECT_TRUE(pause->isGadgetVisible(id)) << id;
  EXPECT_EQ(pause->gadgetHandler()->getFocusId(), A::kResume);
}

TEST_F(TitleBoxes, SaveAndLeaveWithoutAGameOnlyCloses) {
  ASSERT_NE(open<A>(app_forms::kSaveLeaveConfirm), nullptr);
  command(app_commands::kYes);
  EXPECT_EQ(stack(), ids({app_forms::kUser, app_forms::kTitle}));
  EXPECT_FALSE(user()->hasSavedGame());
}

}  // namespace
}  // namespace titletest
