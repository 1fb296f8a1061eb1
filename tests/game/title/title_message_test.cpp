// The message box over a game: its place, its commands by the text it
// shows, pausing from it, and saving the game from the pause menu, with and
// without a box open, so that the saved game goes on when it is read back.
#include "game/board/app_game_board.h"
#include "game/forms/game/app_game_form.h"
#include "game/forms/title/app_message_form.h"
#include "game/forms/title/app_title_form.h"
#include "game/wheel/app_gadget_wheel.h"
#include "game/wheel/app_gadget_wheel2.h"
#include "krf/core/krf_stream.h"
#include "krf/core/krf_text.h"
#include "game/title/title_rig.h"

#include "game/players/app_game_player.h"

namespace titletest {
namespace {

using A = CAppAlertForm;
using D = CAppDinkyForm;

class TitleGame : public TitleRig {
 protected:
  void SetUp() override {
    TitleRig::SetUp();
    readyToPlay();
    forms()->closeFormsAbove(app_forms::kUser, 0);
    settle();
    game = CAppGameForm::openGame(forms(), 1, false, 1, 0);
    ASSERT_NE(game, nullptr);
    // Whatever the round's start opened over it goes.
    forms()->closeFormsAbove(app_forms::kGame, 0);
    settle();
    ASSERT_EQ(top(), app_forms::kGame);
  }

  D* box(uint16_t textId, uint16_t menu) {
    D* d = app_nav::openForm<D>(game, app_forms::kMessageBox);
    if (!d) return nullptr;
    d->setTextId(textId);
    d->setMenu(menu);
    return d;
  }
  bool boxOpen(uint16_t textId) const {
    CKRFForm* f = forms()->getTopForm();
    return f && f->id() == app_forms::kMessageBox && static_cast<D*>(f)->textId() == textId;
  }
  bool paused() const {
    return game->isPaused() && game->bigWheel() && game->bigWheel()->isPaused() && game->smallWheel() &&
           game->smallWheel()->isPaused();
  }

  CAppGameForm* game = nullptr;
};

TEST_F(TitleGame, TheBoxStandsAtItsRowAndShowsItsText) {
  // Any string shows; the quit box's text stands in for the game's.
  constexpr uint16_t kSomeText = 2172;
  D* d = box(kSomeText, D::kMenuOk);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->frameRect.y, KRFLayoutValue(694));
  EXPECT_EQ(d->textId(), kSomeText);
  const char16_t* shown = d->getGadgetText(D::kTextGadget);
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(KRStrFind(shown, u"Leave"), nullptr);
  d->setText(u"Built text");
  EXPECT_EQ(std::u16string(d->getGadgetText(D::kTextGadget)), u"Built text");
  EXPECT_EQ(d->textId(), kSomeText);
}

TEST_F(TitleGame, PausingFromTheBoxKeepsItUnderThePauseMenu) {
  ASSERT_NE(box(D::kRstlneShown, D::kMenuOk), nullptr);
  command(app_commands::kPause);
  EXPECT_TRUE(paused());
  EXPECT_EQ(stack(), ids({app_forms::kUser, app_forms::kGame, app_forms::kMessageBox, app_forms::kPauseMenu}));
  command(app_commands::kBack);
  EXPECT_FALSE(game->isPaused());
  EXPECT_FALSE(game->bigWheel()->isPaused());
  EXPECT_FALSE(game->smallWheel()->isPaused());
  EXPECT_EQ(stack(), ids({app_forms::kUser, app_forms::kGame, app_forms::kMessageBox}));
  // Resume, the pause menu's first button, does the same.
  command(app_commands::kPause);
  press(A::kResume);
  EXPECT_FALSE(game->isPaused());
  EXPECT_EQ(top(), app_forms::kMessageBox);
}

TEST_F(TitleGame, YesAndNoCloseOnlyTheQuestions) {
  struct Case {
    uint16_t text, answer;
    bool closes;
  } cases[] = {
      {D::kJackpotOffer, app_commands::kYes, true}, {D::kJackpotOffer, app_commands::kNo, true},
      {D::kKeepTurn, app_commands::kNo, true},      {D::kWedgePrize, app_commands::kNo, true},
      {D::kMysteryOffer, app_commands::kNo, true},  {D::kRstlneShown, app_commands::kYes, false},
      {D::kRoadsideSolved, app_commands::kNo, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.text) + " " + std::to_string(c.answer));
    forms()->closeFormsAbove(app_forms::kGame, 0);
    settle();
    ASSERT_NE(box(c.text, D::kMenuYesNo), nullptr);
    EXPECT_EQ(command(c.answer), 1);
    EXPECT_EQ(boxOpen(c.text), !c.closes);
  }
}

TEST_F(TitleGame, SkipOnTheRoundTitleFinishesTheTitleAndTheReveals) {
  ASSERT_NE(box(D::kRoundTitle, D::kMenuSkip), nullptr);
  command(app_commands::kSkip);
  EXPECT_FALSE(boxOpen(D::kRoundTitle));
  EXPECT_FALSE(game->titleRunning());
  ASSERT_NE(game->board(), nullptr);
}

TEST_F(TitleGame, OkOnTheRoadsideLoseATurnStartsThePowerMeter) {
  ASSERT_NE(box(D::kRoadsideSpinAgain, D::kMenuOk), nullptr);
  command(app_commands::kOk);
  EXPECT_FALSE(boxOpen(D::kRoadsideSpinAgain));
  EXPECT_EQ(game->phase(), uint32_t(CAppGameForm::kPhasePower));
}

TEST_F(TitleGame, TheSpinPromptLaunchesTheWheelsBySoftKeyOrEnter) {
  ASSERT_NE(box(D::kSpinPrompt, D::kMenuSpin), nullptr);
  topForm()->handleKey(13, 0, 1);
  settle();
  EXPECT_FALSE(boxOpen(D::kSpinPrompt));
  ASSERT_NE(box(D::kSpinPrompt, D::kMenuSpin), nullptr);
  command(app_commands::kSpin);
  EXPECT_FALSE(boxOpen(D::kSpinPrompt));
  // Enter on another text does not.
  ASSERT_NE(box(D::kRstlneShown, D::kMenuOk), nullptr);
  topForm()->handleKey(13, 0, 1);
  settle();
  EXPECT_TRUE(boxOpen(D::kRstlneShown));
}

TEST_F(TitleGame, TheRoadsideEndLeadsToTheTitleAndTheSouvenir) {
  user()->stopIndex = 3;
  user()->souvenirTaken[3] = 0;
  ASSERT_NE(box(D::kRoadsideSolved, D::kMenuOk), nullptr);
  command(app_commands::kOk);
  EXPECT_EQ(stack(), ids({app_forms::kUser, app_forms::kTitle, app_forms::kSouvenir}));
  EXPECT_EQ(user()->souvenirTaken[3], 1);
}

TEST_F(TitleGame, SavingAndLeavingStoresTheGameAndContinuingResumesIt) {
  game->openPauseMenu();
  settle();
  ASSERT_EQ(top(), app_forms::kPauseMenu);
  press(A::kSaveLeave);
  ASSERT_EQ(top(), app_forms::kSaveLeaveConfirm);
  command(app_commands::kNo);
  EXPECT_EQ(top(), app_forms::kPauseMenu);
  press(A::kSaveLeave);
  command(app_commands::kYes);
  EXPECT_EQ(stack(), ids({app_forms::kUser, app_forms::kTitle}));
  EXPECT_TRUE(user()->hasSavedGame());
  press(CAppTitleForm::kPlay);
  ASSERT_EQ(top(), app_forms::kContinueMenu);
  press(CAppFullScreenAlertForm::kContinue);
  EXPECT_EQ(user()->resumeSavedGame, 1);
  EXPECT_EQ(stack(), ids({app_forms::kUser, app_forms::kMap}));
}

TEST_F(TitleGame, SaveAndHelpLeavesToTheHelpMenu) {
  game->openPauseMenu();
  settle();
  press(A::kSaveHelp);
  command(app_commands::kYes);
  EXPECT_EQ(stack(), ids({app_forms::kUser, app_forms::kTitle, app_forms::kHelpMenu}));
  EXPECT_TRUE(user()->hasSavedGame());
}

// A game saved from a notice takes the notice's way on first: read back, it
// goes on instead of waiting for a box that is no longer there.
TEST_F(TitleGame, SavingFromANoticeTakesItsWayOnFirst) {
  ASSERT_NE(box(D::kRoadsideSpinAgain, D::kMenuOk), nullptr);
  command(app_commands::kPause);
  press(A::kSaveLeave);
  command(app_commands::kYes);
  EXPECT_EQ(stack(), ids({app_forms::kUser, app_forms::kTitle}));
  ASSERT_TRUE(user()->hasSavedGame());
  // The stored game is in the power meter's phase, as the box's OK left it.
  CAppGameForm* resumed = CAppGameForm::openGame(forms(), 1, false, 1, 0);
  ASSERT_NE(resumed, nullptr);
  user()->resumeSavedGame = 1;
  ASSERT_GE(user()->restoreForm(0, resumed, true), 0);
  EXPECT_EQ(resumed->phase(), uint32_t(CAppGameForm::kPhasePower));
}

// The box after a solved puzzle tells of a round already paid: saving from
// it pays nothing again.
TEST_F(TitleGame, SavingFromTheSolvedBoxPaysTheRoundOnce) {
  CAppGamePlayer* person = game->player(0);
  ASSERT_NE(person, nullptr);
  person->setRoundScore(700);
  constexpr uint16_t kSolvedText = 2305;  // "... solved the puzzle!"
  ASSERT_NE(box(kSolvedText, CAppGameForm::kMenuSolved), nullptr);
  command(app_commands::kPause);
  press(A::kSaveLeave);
  command(app_commands::kYes);
  // The game form is gone; the stored game holds the round as it was paid.
  ASSERT_TRUE(user()->hasSavedGame());
  CAppGameForm* resumed = CAppGameForm::openGame(forms(), 1, false, 1, 0);
  ASSERT_NE(resumed, nullptr);
  user()->resumeSavedGame = 1;
  ASSERT_GE(user()->restoreForm(0, resumed, true), 0);
  ASSERT_NE(resumed->player(0), nullptr);
  EXPECT_EQ(resumed->player(0)->roundScore(), 700);
}

// The roadside round's end box ends the game: saving from it stores no game
// that would wait for it, but takes its way to the title and the souvenir,
// so continuing goes on to the map.
TEST_F(TitleGame, SavingFromTheRoadsideEndGoesOnToTheMap) {
  for (uint16_t text : {D::kRoadsideTimeUp, D::kRoadsideSolved}) {
    SCOPED_TRACE(text);
    forms()->closeFormsAbove(app_forms::kUser, 0);
    settle();
    game = CAppGameForm::openGame(forms(), 1, true, 1, 0);
    ASSERT_NE(game, nullptr);
    forms()->closeFormsAbove(app_forms::kGame, 0);
    settle();
    user()->freeSavedForm(0);
    user()->stopIndex = 1;
    user()->stopRound = 13;
    user()->souvenirTaken[1] = 0;
    ASSERT_NE(box(text, D::kMenuOk), nullptr);
    command(app_commands::kPause);
    press(A::kSaveLeave);
    command(app_commands::kYes);
    EXPECT_EQ(stack(), ids({app_forms::kUser, app_forms::kTitle, app_forms::kSouvenir}));
    EXPECT_FALSE(user()->hasSavedGame());
    EXPECT_EQ(user()->souvenirTaken[1], 1);
    forms()->closeFormsAbove(app_forms::kTitle, 0);
    settle();
    press(CAppTitleForm::kPlay);
    press(CAppFullScreenAlertForm::kContinue);
    EXPECT_EQ(stack(), ids({app_forms::kUser, app_forms::kMap}));
    EXPECT_EQ(user()->resumeSavedGame, 0);
  }
}

TEST_F(TitleGame, TheBoxKeepsItsTextIdInItsSavedState) {
  D* d = box(D::kMysteryOffer, D::kMenuYesNo);
  ASSERT_NE(d, nullptr);
  uint8_t buffer[2] = {};
  KRStream out = KRStream::writeMemory(buffer, sizeof buffer, 1);
  ASSERT_EQ(d->serialise(&out), 0);
  EXPECT_EQ(buffer[0], D::kMysteryOffer >> 8);
  EXPECT_EQ(buffer[1], D::kMysteryOffer & 0xFF);
  D copy;
  KRStream in = KRStream::readMemory(buffer, sizeof buffer, 1);
  ASSERT_EQ(copy.serialise(&in), 0);
  EXPECT_EQ(copy.textId(), D::kMysteryOffer);
  // A stream older than version 1 holds no text id.
  KRStream old = KRStream::readMemory(buffer, sizeof buffer, 0);
  EXPECT_LT(copy.serialise(&old), 0);
  // Nor does one cut short.
  KRStream shortStream = KRStream::readMemory(buffer, 1, 1);
  EXPECT_LT(copy.serialise(&shortStream), 0);
}

}  // namespace
}  // namespace titletest
