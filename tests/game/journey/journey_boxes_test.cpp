// The boxes around the games of the journey over the built data set: the
// game-over message of each end and where its OK leads, the statistics'
// rows and the journey's end after the last stop, the souvenirs, and the
// sound settings' volumes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/au_device.h"

#include "game/forms/journey/app_game_over_form.h"
#include "game/forms/journey/app_loading_form.h"
#include "game/forms/journey/app_sound_form.h"
#include "game/forms/journey/app_souvenir_form.h"
#include "game/forms/journey/app_stats_form.h"
#include "game/journey/journey_rig.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/gadgets/krf_gadget_table.h"
#include "krf/services/krf_audio.h"

namespace journeytest {
namespace {

// Only the first match is replaced, and a text without the token comes back unchanged, so a wrong
// token leaves its # in the expected text. Tokens are passed whole where a message holds more than
// one, since a bare "#" would match whichever comes first.
std::u16string replaced(std::u16string s, const char16_t* token, const std::u16string& by) {
  const size_t at = s.find(token);
  if (at != std::u16string::npos) s.replace(at, std::u16string(token).size(), by);
  return s;
}

// ---- Game over ---------------------------------------------------------

class GameOver : public JourneyRig {
 protected:
  // The game form of the stop under the game-over box, as the game leaves
  // them when it ends.
  void SetUp() override {
    JourneyRig::SetUp();
    // The game form is opened before any box, so that a box lies above it and
    // closeFormsAbove(CAppGameForm::kFormId, 0) takes away the box but keeps the game.
    game = open<BareGameForm>(CAppGameForm::kFormId);
    ASSERT_NE(game, nullptr);
  }
  // Opens the box and then gives it its message, as two steps. A box that does not open comes back
  // as null, which the tests assert on before using it.
  CAppGameOverForm* over(uint16_t message) {
    auto* form = open<CAppGameOverForm>(CAppGameOverForm::kFormId);
    if (form) form->setMessage(message);
    return form;
  }
  // Points at the form opened last under the box. A test that closes everything above the user
  // form must open a new one and set this again before reading it.
  BareGameForm* game = nullptr;
};

TEST_F(GameOver, EachEndTellsItsMessageWithTheGamesFigures) {
  // Two different amounts, so that a message which mixed up the total (#t) and the bonus (#n)
  // would not match.
  user->gameWinnings = 12350;
  user->bonusRoundScore = 25000;
  struct Case {
    // The reason only labels a failure in the trace; the box is driven by the message alone.
    uint32_t reason;
    uint16_t message;
    std::u16string shown;
  };
  const Case cases[] = {
      {CAppGameForm::kEndOutOfTurns, 2340, string(2340)},
      {CAppGameForm::kEndComputerLeads, 2342, string(2342)},
      // Amounts read as in the statistics.
      {CAppGameForm::kEndBonusUnsolved, 2341, replaced(string(2341), u"#t", u"$12,350")},
      {CAppGameForm::kEndAfterBonus, 2343, replaced(replaced(string(2343), u"#n", u"$25,000"), u"#t", u"$12,350")},
      {CAppGameForm::kEndRoadsideGivenUp, 2460, string(2460)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("reason " + std::to_string(c.reason));
    // An empty text would equal an empty gadget, so the string table has to deliver something
    // before the comparison means anything.
    ASSERT_FALSE(c.shown.empty());
    // No # may be left in the expected text: a message with a further placeholder fails here
    // instead of being compared with a half-filled text.
    EXPECT_EQ(c.shown.find(u'#'), std::u16string::npos);
    CAppGameOverForm* form = over(c.message);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(text(form, CAppGameOverForm::kMessage), c.shown);
    // Of the five messages only 2460 marks the roadside round as done; that mark later decides
    // where OK leads.
    EXPECT_EQ(form->roadsideDone(), c.message == 2460);
    // The game form stays open for the next case, and only the box above it goes.
    forms->closeFormsAbove(CAppGameForm::kFormId, 0);
    settle();
  }
}

TEST_F(GameOver, LettersWonAreToldOnceBeforeAnythingElse) {
  // Stop 2 with round 13 is the second game of an even stop, which leads to the souvenir. With
  // letters pending, that step has to wait for one more OK.
  user->stopIndex = 2;
  user->stopRound = 13;
  user->lettersWon = 3;
  CAppGameOverForm* form = over(2343);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(send(form, CAppGameOverForm::kOk), 1);
  // The first OK keeps the same box on top and only changes its text to 2450 with the count put
  // in, so the form pointer is still good for the second OK.
  EXPECT_EQ(top(), CAppGameOverForm::kFormId);
  EXPECT_EQ(text(form, CAppGameOverForm::kMessage), replaced(string(2450), u"#", u"3"));
  // The count is cleared once told. That is what lets the next OK move on instead of telling the
  // letters again.
  EXPECT_EQ(user->lettersWon, 0);
  EXPECT_EQ(send(form, CAppGameOverForm::kOk), 1);
  EXPECT_EQ(top(), CAppFormSouvenir::kFormId);
}

// Where OK leads from each place in the journey.
TEST_F(GameOver, OkLeadsOnByThePlaceInTheJourney) {
  struct Case {
    const char* what;
    uint8_t stop, round;
    uint16_t message;
    uint16_t topForm;
  };
  // Round 7 leads to the statistics at even and odd stops alike. After round 13 an even stop gives
  // its souvenir, while an odd one first goes on to the roadside round. Message 2460 means that
  // round is over, so stop 3 leads to the souvenir although stop 1, with the same round but
  // message 2343, leads back to the game.
  const Case cases[] = {
      {"first game of an even stop", 0, 7, 2343, CAppFormStats::kFormId},
      {"first game of an odd stop", 5, 7, 2341, CAppFormStats::kFormId},
      {"second game of an even stop", 2, 13, 2343, CAppFormSouvenir::kFormId},
      {"second game of an odd stop", 1, 13, 2343, CAppGameForm::kFormId},
      {"the roadside round", 3, 13, 2460, CAppFormSouvenir::kFormId},
      {"the last stop's roadside round", 9, 13, 2460, CAppFormSouvenir::kFormId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Closing down to the user form also removes the game form of the case before, so each case
    // gets a fresh one and the pointer is renewed.
    forms->closeFormsAbove(appuser::kFormId, 0);
    settle();
    game = open<BareGameForm>(CAppGameForm::kFormId);
    ASSERT_NE(game, nullptr);
    user->stopIndex = c.stop;
    user->stopRound = c.round;
    // The user form outlives the cases, so the roadside mark and the souvenir are both reset.
    // Otherwise an earlier case could choose the way, and the souvenir check below could pass
    // without OK having granted anything.
    user->roadsideDone = 0;
    user->setSouvenir(c.stop, false);
    CAppGameOverForm* form = over(c.message);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(send(form, CAppGameOverForm::kOk), 1);
    EXPECT_EQ(top(), c.topForm);
    if (c.topForm == CAppFormSouvenir::kFormId) {
      auto* souvenir = dynamic_cast<CAppFormSouvenir*>(forms->getTopForm());
      ASSERT_NE(souvenir, nullptr);
      EXPECT_TRUE(souvenir->earnedMode());
      EXPECT_EQ(souvenir->shownStop(), c.stop);
      EXPECT_TRUE(user->souvenirAt(c.stop));
      EXPECT_NE(forms->findForm(1000), nullptr);  // the title under it
    }
    // The form opened for this case is read again through the same pointer: OK returns to the game
    // under the box and turns it to the roadside round.
    if (c.topForm == CAppGameForm::kFormId) EXPECT_EQ(game->roundType(), uint32_t(CAppGameForm::kRoadside));
  }
}

TEST_F(GameOver, ARestoredBoxAfterTheRoadsideRoundStillLeadsToTheSouvenir) {
  // An odd stop after round 13 would normally go on to the roadside round, as stop 1 does in the
  // table above. Reaching the souvenir therefore shows that the finished round is remembered
  // outside the box.
  user->stopIndex = 1;
  user->stopRound = 13;
  // Setting the message is the only thing this first box does. It is closed without OK, so the
  // mark must be made when the message is set.
  CAppGameOverForm* told = over(2460);
  ASSERT_NE(told, nullptr);
  forms->closeFormsAbove(CAppGameForm::kFormId, 0);
  settle();
  // A new box, as the saved stack rebuilds it: no message of its own.
  auto* form = open<CAppGameOverForm>(CAppGameOverForm::kFormId);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(send(form, CAppGameOverForm::kOk), 1);
  EXPECT_EQ(top(), CAppFormSouvenir::kFormId);
}

// ---- Statistics -------------------------------------------------------

class Stats : public JourneyRig {
 protected:
  // The table is filled after the form is open, and the mode chooses which rows it gets. In the
  // last game's mode the filling also changes the user's figures, so calling this twice does not
  // show the same rows twice.
  CAppFormStats* stats(int mode) {
    auto* form = open<CAppFormStats>(CAppFormStats::kFormId);
    if (form) form->fillTable(mode);
    return form;
  }
  CKRFGadgetTable* table(CAppFormStats* form) {
    // The cast gives null if the gadget is absent or is not a table, and rows() then returns an
    // empty list, so the comparison fails without a crash.
    return dynamic_cast<CKRFGadgetTable*>(form->getGadget(CAppFormStats::kTable));
  }
  // The rows as "label=value".
  std::vector<std::u16string> rows(CAppFormStats* form) {
    std::vector<std::u16string> out;
    CKRFGadgetTable* t = table(form);
    if (!t) return out;
    for (uint16_t r = 0; r < t->rowCount(); ++r) {
      // A cell without text may come back as null; it is read as empty, so the row still appears
      // as "label=" and the row count stays true.
      const char16_t* a = t->getCellText(0, r);
      const char16_t* b = t->getCellText(1, r);
      out.push_back(std::u16string(a ? a : u"") + u"=" + (b ? b : u""));
    }
    return out;
  }
  // The label is a string table number, so the expected rows follow the texts of the data set and
  // only the values are written out here.
  std::u16string row(uint16_t label, const char16_t* value) { return string(label) + u"=" + value; }
  void lastGame() {
    // All figures differ, so a value in the wrong row shows. The second bank is 0 to prove that a
    // zero keeps its row as $0, and 1234567 needs two separators. The roadside score is not set
    // here, which is why the plain last game has no row for it.
    user->gameWinnings = 15300;
    user->computerBanks[0] = 2500;
    user->computerBanks[1] = 0;
    user->tossUpScores[0] = 1000;
    user->tossUpScores[1] = 2000;
    user->normalRoundScore = 4300;
    user->jackpotRoundScore = 1234567;
    user->mysteryRoundScore = 999;
    user->bonusRoundScore = 8000;
  }
};

TEST_F(Stats, MoneyIsGroupedInThousands) {
  // The pairs sit on both sides of a new separator, 999 against 1,000 and 999,999 against
  // 1,234,567. The last is the largest 32-bit value, whose ten digits need three separators.
  const std::pair<uint32_t, const char16_t*> cases[] = {
      {0, u"$0"},           {999, u"$999"},           {1000, u"$1,000"},
      {65432, u"$65,432"},  {999999, u"$999,999"},    {1234567, u"$1,234,567"},
      {4294967295u, u"$4,294,967,295"},
  };
  for (const auto& [value, shown] : cases) EXPECT_EQ(CAppFormStats::groupThousands(value), shown) << value;
}

TEST_F(Stats, TheLastGameShowsEachFigureOnceThenZeroesIt) {
  lastGame();
  CAppFormStats* form = stats(CAppFormStats::kModeLastGame);
  ASSERT_NE(form, nullptr);
  const std::vector<std::u16string> expected = {
      row(2345, u"$15,300"), row(2346, u"$2,500"), row(2347, u"$0"),     row(2348, u"$1,000"),
      row(2349, u"$2,000"),  row(2350, u"$4,300"), row(2351, u"$1,234,567"), row(2352, u"$999"),
      row(2353, u"$8,000"),
  };
  // The whole list is compared, so the order and the number of rows count as well as the texts.
  EXPECT_EQ(rows(form), expected);
  // Filling the table empties the figures in the user form. Code that still needs them has to read
  // them before the statistics are shown.
  EXPECT_EQ(user->gameWinnings, 0u);
  EXPECT_EQ(user->computerBanks[0], 0u);
  EXPECT_EQ(user->tossUpScores[1], 0u);
  EXPECT_EQ(user->jackpotRoundScore, 0u);
  EXPECT_EQ(user->bonusRoundScore, 0u);
  EXPECT_EQ(form->menuId(), CAppFormStats::kLastGameMenu);
  // Shown again, the figures are gone.
  form->fillTable(CAppFormStats::kModeLastGame);
  EXPECT_EQ(rows(form)[0], row(2345, u"$0"));
}

TEST_F(Stats, PlayingAloneShowsNoContestantsAndARoadsideScoreAddsItsRow) {
  lastGame();
  // Mode 3 is the lone game: rows 2346 to 2349 disappear even though lastGame() has set their
  // figures. The roadside score of 3100 adds row 2369 at the end.
  user->journeyMode = 3;
  user->roadsideRoundScore = 3100;
  CAppFormStats* form = stats(CAppFormStats::kModeLastGame);
  ASSERT_NE(form, nullptr);
  const std::vector<std::u16string> expected = {
      row(2345, u"$15,300"), row(2350, u"$4,300"), row(2351, u"$1,234,567"),
      row(2352, u"$999"),    row(2353, u"$8,000"), row(2369, u"$3,100"),
  };
  EXPECT_EQ(rows(form), expected);
  EXPECT_EQ(user->roadsideRoundScore, 0u);
}

TEST_F(Stats, TheJourneyShowsTheStopMilesAndTotalsWithTheCollectedLetters) {
  // Stop 3 gives both the name in the first row and the 3590 miles in the second. The miles are
  // written without a separator or dollar sign, unlike the money below them.
  user->stopIndex = 3;
  user->totalWinnings = 45600;
  user->bestGameWinnings = 20000;
  user->bestStopWinnings = 31000;
  user->collectedLetters[0] = u'G';
  user->collectedLetters[1] = u'H';
  CAppFormStats* form = stats(CAppFormStats::kModeJourney);
  ASSERT_NE(form, nullptr);
  const std::vector<std::u16string> expected = {
      string(2358) + u"=" + stopName(3), row(2355, u"3590"), row(2354, u"$45,600"),
      row(2356, u"$20,000"), row(2357, u"$31,000"),
  };
  EXPECT_EQ(rows(form), expected);
  EXPECT_TRUE(form->lettersShown());
  // Unlike the last game's figures, these totals must survive being shown.
  EXPECT_EQ(user->totalWinnings, 45600u);  // the journey's figures stay
}

TEST_F(Stats, EveryWayOutAfterTheLastStopEndsTheJourney) {
  struct Way {
    const char* what;
    uint16_t command;  // 0: the close button
  };
  const Way ways[] = {{"OK", 1007}, {"back", 1002}, {"help", 1003}, {"close", 1010}, {"next stop", 1008}, {"button", 0}};
  for (const Way& w : ways) {
    SCOPED_TRACE(w.what);
    // The case before ended with the alert on top, so everything above the user form is cleared
    // first.
    forms->closeFormsAbove(appuser::kFormId, 0);
    settle();
    user->stopIndex = 9;
    user->stopRound = 13;
    // This form is never opened. It is stored only so that a saved game exists, and the check that
    // none is left afterwards proves it was dropped.
    BareGameForm saved;
    ASSERT_EQ(user->storeForm(0, &saved), 0);
    CAppFormStats* form = stats(CAppFormStats::kModeLastGame);
    ASSERT_NE(form, nullptr);
    // Stop 9 alone does not switch the box in this test; the journey's end is marked explicitly,
    // and the menu changes with it.
    form->markJourneyEnd();
    EXPECT_EQ(form->menuId(), CAppFormStats::kJourneyEndMenu);
    if (w.command) {
      EXPECT_EQ(send(form, w.command), 1);
    } else {
      // The close button has no command of its own here, so its press is handed to the form as a
      // gadget event.
      KRFGadgetEvent e;
      e.type = 1;
      e.gadgetId = 1;
      EXPECT_EQ(form->handleControlEvent(&e), 1);
    }
    // Whichever way was taken, the journey is back at stop 0 and round 0 with no saved game, and
    // the alert has replaced the statistics on top.
    EXPECT_EQ(user->stopIndex, 0);
    EXPECT_EQ(user->stopRound, 0);
    EXPECT_FALSE(user->hasSavedGame());
    EXPECT_EQ(top(), CAppFormStats::kJourneyEndAlert);
  }
}

TEST_F(Stats, BeforeTheLastStopTheNextStopCommandOpensTheMap) {
  user->stopIndex = 4;
  user->stopRound = 13;
  // Set beforehand so that the 0 checked below can only come from the command.
  user->resumeSavedGame = 1;
  CAppFormStats* form = stats(CAppFormStats::kModeLastGame);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(send(form, 1008), 1);
  EXPECT_EQ(top(), CAppFormMap::kFormId);
  auto* map = dynamic_cast<CAppFormMap*>(forms->getTopForm());
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->travelling());
  // The map already shows the coming stop, 4 + 1 = 5, while the user form still holds 4.
  EXPECT_EQ(map->shownStop(), 5);
  EXPECT_EQ(user->resumeSavedGame, 0);
  EXPECT_EQ(user->stopIndex, 4);  // moved on only by the map's continue
}

// ---- Souvenirs ---------------------------------------------------------

class Souvenirs : public JourneyRig {};

TEST_F(Souvenirs, BrowsingStopsAtTheEndsAndTellsEarnedFromNot) {
  // Only stop 1 is earned, so the first two stops cover both pictures and both texts.
  user->setSouvenir(1, true);
  auto* form = open<CAppFormSouvenir>(CAppFormSouvenir::kFormId);
  ASSERT_NE(form, nullptr);
  KRFKeyEvent left, right;
  left.key = 37;
  right.key = 39;
  // This mark tells an arrow key from a typed character with the same code.
  left.navigation = right.navigation = 1;
  EXPECT_EQ(form->shownStop(), 0);
  // At the first stop the key still counts as handled, though nothing moves.
  EXPECT_EQ(form->handleKeyEvent(&left), 1);
  EXPECT_EQ(form->shownStop(), 0);
  EXPECT_FALSE(form->isGadgetVisible(CAppFormSouvenir::kPrevious));
  EXPECT_EQ(form->getGadgetValue(CAppFormSouvenir::kPicture), CAppFormSouvenir::kNotEarnedImage);
  EXPECT_EQ(text(form, 20), replaced(string(2413), u"#a", stopName(0)));
  form->handleKeyEvent(&right);
  // The pictures follow the stop's index: stop 1 has the first souvenir's picture number plus 1.
  EXPECT_EQ(form->getGadgetValue(CAppFormSouvenir::kPicture), CAppFormSouvenir::kFirstSouvenirImage + 1u);
  EXPECT_EQ(text(form, 20), replaced(replaced(string(2414), u"#a", string(2404)), u"#b", stopName(1)));
  // From stop 1, eight presses reach stop 9 and the other four must change nothing.
  for (int i = 0; i < 12; ++i) form->handleKeyEvent(&right);
  EXPECT_EQ(form->shownStop(), 9);
  EXPECT_FALSE(form->isGadgetVisible(CAppFormSouvenir::kNext));
  EXPECT_TRUE(form->isGadgetVisible(CAppFormSouvenir::kPrevious));
}

// The arrows show the keyboard's focus: the arrow of the way browsed has
// it, and at the first and last stop (where one arrow is hidden) the shown
// one does. A typed "%" or "'" (37, 39) browses nothing.
TEST_F(Souvenirs, TheFocusStaysOnAShownArrow) {
  auto* form = open<CAppFormSouvenir>(CAppFormSouvenir::kFormId);
  ASSERT_NE(form, nullptr);
  auto focused = [&] { return form->gadgetHandler()->getFocusId(); };
  // The handler's focus number alone would not show that the player sees it, so the arrow itself
  // must also be visible and focused.
  auto shows = [&](uint16_t id) {
    CKRFGadget* g = form->getGadget(id);
    return g && g->isVisible() && g->isFocused();
  };
  KRFKeyEvent left, right, typed;
  left.key = 37;
  right.key = 39;
  left.navigation = right.navigation = 1;
  typed.key = 39;
  EXPECT_EQ(focused(), CAppFormSouvenir::kNext);
  EXPECT_TRUE(shows(CAppFormSouvenir::kNext));
  // The same code without the navigation mark is left unhandled, which the form reports as 2 where
  // a browsing key gives 1.
  EXPECT_EQ(form->handleKeyEvent(&typed), 2);
  EXPECT_EQ(form->shownStop(), 0);
  form->handleKeyEvent(&right);
  form->handleKeyEvent(&left);  // back at the first stop
  EXPECT_TRUE(shows(CAppFormSouvenir::kNext));
  // Right, right, left goes 0, 1, 2, 1. Both arrows are shown at stop 1, so the focus on the
  // previous arrow comes from the way last browsed and not from the other one being hidden.
  form->handleKeyEvent(&right);
  form->handleKeyEvent(&right);
  form->handleKeyEvent(&left);
  EXPECT_TRUE(shows(CAppFormSouvenir::kPrevious));
  for (int i = 0; i < 12; ++i) form->handleKeyEvent(&right);
  ASSERT_EQ(form->shownStop(), 9);
  EXPECT_TRUE(shows(CAppFormSouvenir::kPrevious));
  // Opened at the last stop, the focus starts on the shown arrow.
  form->showStop(9);
  EXPECT_TRUE(shows(CAppFormSouvenir::kPrevious));
}

TEST_F(Souvenirs, AnEarnedSouvenirTakesNoArrowsAndGoesOnToTheStatistics) {
  user->stopIndex = 4;
  user->stopRound = 13;
  user->setSouvenir(4, true);
  auto* form = open<CAppFormSouvenir>(CAppFormSouvenir::kFormId);
  ASSERT_NE(form, nullptr);
  form->showEarnedSouvenir(4);
  KRFKeyEvent left;
  left.key = 37;
  EXPECT_EQ(form->handleKeyEvent(&left), 2);
  EXPECT_EQ(form->shownStop(), 4);
  EXPECT_EQ(form->menuId(), CAppFormSouvenir::kOkMenu);
  EXPECT_EQ(send(form, 1007), 1);
  EXPECT_EQ(top(), CAppFormStats::kFormId);
  auto* stats = dynamic_cast<CAppFormStats*>(forms->getTopForm());
  ASSERT_NE(stats, nullptr);
  // Stop 4 is not the last, so the statistics open without the journey's end. The next test takes
  // the same way from stop 9 and expects the mark.
  EXPECT_FALSE(stats->journeyEnd());
}

TEST_F(Souvenirs, EveryWayOutOfTheLastStopsSouvenirLeadsToTheJourneysEnd) {
  // Leaving by back or close must not skip the journey's end, so these commands are held to the
  // same result as OK.
  for (uint16_t command : {uint16_t(1007), uint16_t(1002), uint16_t(1010)}) {
    SCOPED_TRACE(command);
    forms->closeFormsAbove(appuser::kFormId, 0);
    settle();
    user->stopIndex = 9;
    user->stopRound = 13;
    auto* form = open<CAppFormSouvenir>(CAppFormSouvenir::kFormId);
    ASSERT_NE(form, nullptr);
    form->showEarnedSouvenir(9);
    EXPECT_EQ(send(form, command), 1);
    // The comma makes settle() run before the top form is read.
    auto* stats = dynamic_cast<CAppFormStats*>((settle(), forms->getTopForm()));
    ASSERT_NE(stats, nullptr);
    EXPECT_TRUE(stats->journeyEnd());
  }
}

TEST_F(Souvenirs, TheSavedBoxesKeepTheirStopModeAndJourneysEnd) {
  user->setSouvenir(6, true);
  auto* souvenir = open<CAppFormSouvenir>(CAppFormSouvenir::kFormId);
  ASSERT_NE(souvenir, nullptr);
  souvenir->showEarnedSouvenir(6);
  ASSERT_EQ(user->storeForm(0, souvenir), 0);
  // A newly opened souvenir box starts at stop 0, so stop 6 and the earned mode can only come from
  // the stored state.
  auto* again = open<CAppFormSouvenir>(CAppFormSouvenir::kFormId);
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(user->restoreForm(0, again, true), 0);
  EXPECT_EQ(again->shownStop(), 6);
  EXPECT_TRUE(again->earnedMode());

  auto* stats = open<CAppFormStats>(CAppFormStats::kFormId);
  ASSERT_NE(stats, nullptr);
  stats->markJourneyEnd();
  // The same slot is used again. The souvenir's state has been read back by now, so it may be
  // replaced.
  ASSERT_EQ(user->storeForm(0, stats), 0);
  auto* restored = open<CAppFormStats>(CAppFormStats::kFormId);
  ASSERT_NE(restored, nullptr);
  ASSERT_EQ(user->restoreForm(0, restored, true), 0);
  EXPECT_TRUE(restored->journeyEnd());
}

TEST_F(Souvenirs, AStopPastTheJourneyIsHeldToTheLast) {
  auto* form = open<CAppFormSouvenir>(CAppFormSouvenir::kFormId);
  ASSERT_NE(form, nullptr);
  form->showEarnedSouvenir(12);
  // Stop 12 is held to 9, the last index of the ten stops. Showing a stop as earned does not grant
  // it: stop 9 was never set, so the picture is the one for a missing souvenir.
  EXPECT_EQ(form->shownStop(), 9);
  EXPECT_EQ(form->getGadgetValue(CAppFormSouvenir::kPicture), CAppFormSouvenir::kNotEarnedImage);
}

// ---- Loading -------------------------------------------------------------

TEST_F(Souvenirs, TheLoadingBarFillsStepByStepAndAnEmptyTotalShowsItFull) {
  auto* loading = open<CAppLoadingForm>(CAppLoadingForm::kFormId);
  ASSERT_NE(loading, nullptr);
  // With no steps announced there is nothing to divide by, and the bar counts as full instead of
  // empty.
  EXPECT_EQ(loading->percent(), 100);
  loading->addSteps(4);
  EXPECT_EQ(loading->percent(), 0);
  // Two steps more than announced: the count is held at 4, so the bar ends at 100 percent and not
  // at 150.
  for (int i = 0; i < 6; ++i) loading->stepProgress();
  EXPECT_EQ(loading->stepsDone(), 4);
  EXPECT_EQ(loading->percent(), 100);
}

// ---- Sound settings ----------------------------------------------------

class SoundSettings : public JourneyRig {
 protected:
  // The event goes straight to the form, so this tests what the form does with a slider value and
  // not the dragging itself.
  void slide(CAppSoundSettingsForm* form, uint16_t id, uint8_t value) {
    KRFGadgetEvent e;
    e.type = 2;
    e.gadgetId = id;
    e.sliderValue = value;
    EXPECT_EQ(form->handleControlEvent(&e), 1);
  }
  void check(CAppSoundSettingsForm* form, uint16_t id, uint8_t value) {
    KRFGadgetEvent e;
    e.type = 4;
    e.gadgetId = id;
    // The box reads as "effects off", so 1 silences them and 0 brings them back.
    e.checkboxValue = value;
    EXPECT_EQ(form->handleControlEvent(&e), 1);
  }
};

TEST_F(SoundSettings, SlidersAndVolumesShareTheAudioManagersScale) {
  // A slider step is 256 / 100 = 2.56 of volume, rounded to the nearest: 1 gives 3 and 99 gives
  // 253. Back again, 253 * 100 / 256 is 98.8, which has to round up to 99; cutting it off would
  // show 98.
  const std::pair<uint32_t, int> cases[] = {{0, 0}, {1, 3}, {25, 64}, {50, 128}, {99, 253}, {100, 256}};
  for (const auto& [slider, volume] : cases) {
    EXPECT_EQ(CAppSoundSettingsForm::volumeFromSlider(slider), volume) << slider;
    EXPECT_EQ(CAppSoundSettingsForm::sliderFromVolume(volume), slider) << volume;
  }
  // Every slider value shows again as itself.
  for (uint32_t v = 0; v <= 100; ++v)
    EXPECT_EQ(CAppSoundSettingsForm::sliderFromVolume(CAppSoundSettingsForm::volumeFromSlider(v)), v);
  // A louder value stored elsewhere shows as full, not past it.
  EXPECT_EQ(CAppSoundSettingsForm::sliderFromVolume(512), 100u);
}

TEST_F(SoundSettings, TheDefaultVolumeShowsFullAndTheControlsSetTheAudioManager) {
  CKRFAudioManager* audio = app->audioManager();
  ASSERT_NE(audio, nullptr);
  // The manager is set before the form opens, because the form takes its first slider value from
  // it.
  audio->setEffectsOff(0);
  audio->setEffectsVolume(CAppSoundSettingsForm::kFullVolume);
  auto* form = open<CAppSoundSettingsForm>(CAppSoundSettingsForm::kFormId);
  ASSERT_NE(form, nullptr);
  // Without a device the controls cannot be checked, so the rest of the test is skipped.
  if (!audio->queryDevice()) GTEST_SKIP() << "no audio device";
  EXPECT_EQ(form->getGadgetValue(CAppSoundSettingsForm::kEffectsVolume), 100u);
  // No song player: the music controls are gone.
  EXPECT_EQ(form->getGadget(CAppSoundSettingsForm::kMusicVolume), nullptr);
  slide(form, CAppSoundSettingsForm::kEffectsVolume, 25);
  EXPECT_EQ(audio->getEffectsVolume(), 64);
  check(form, CAppSoundSettingsForm::kEffectsOff, 1);
  EXPECT_TRUE(audio->isEffectsOff());
  // Switching effects off brings the device's own volume to 0. With no device object the
  // expression gives 0 as well.
  EXPECT_EQ(audio->device() ? audio->device()->getMasterVolume() : 0, 0);
  check(form, CAppSoundSettingsForm::kEffectsOff, 0);
  EXPECT_FALSE(audio->isEffectsOff());
  // The slider returns to 25, so switching off silenced the device without overwriting the chosen
  // volume of 64.
  EXPECT_EQ(form->getGadgetValue(CAppSoundSettingsForm::kEffectsVolume), 25u);
  slide(form, CAppSoundSettingsForm::kEffectsVolume, 100);
  EXPECT_EQ(audio->getEffectsVolume(), 256);
  // Leaves the manager at the full volume the test began with.
  audio->setEffectsVolume(CAppSoundSettingsForm::kFullVolume);
}

}  // namespace
}  // namespace journeytest
