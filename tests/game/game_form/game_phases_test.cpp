// The game form's phase machine: what each phase's step does every frame,
// the pause, and the ways a game ends with their statistics.
#include <gtest/gtest.h>

#include "game/wheel/app_wheel_table.h"
#include "platform/shell/kr_device.h"
#include "tests/game/game_form/game_form_rig.h"

namespace {

using namespace gameformtest;
using GamePhases = GameFormTest;
using F = CAppGameForm;

TEST_F(GamePhases, RoundStartWaitsForTheTitleAndTheTilesThenTheTurnBegins) {
  start(3);
  game->setRoundNumber(3);
  game->startRound();
  ASSERT_EQ(game->phase(), F::kPhaseRoundStart);
  ASSERT_FALSE(game->board()->isIdle());
  game->setTitleRunning(false);
  // The tiles appear over some frames, then the turn begins.
  int n = 0;
  while (!game->board()->isIdle() && n < 500) {
    frame();
    ++n;
    if (!game->board()->isIdle()) ASSERT_EQ(game->phase(), F::kPhaseRoundStart);
  }
  ASSERT_TRUE(game->board()->isIdle());
  frame();
  EXPECT_EQ(game->phase(), F::kPhaseTurn);
}

TEST_F(GamePhases, TheBonusAndRoadsideRoundsGoStraightToThePowerMeter) {
  start(1, 0, 2, 6);
  startRound(6);
  game->boxes.clear();
  frame();
  EXPECT_EQ(game->phase(), F::kPhasePower);
  ASSERT_EQ(game->boxes.size(), 1u);
  EXPECT_EQ(game->boxes[0].textId, 2376);
  EXPECT_EQ(game->boxes[0].menu, F::kMenuBonusSpin);

  start(1, 0, 1, 13);
  game->setRoundNumber(F::kRoadsideRound);
  game->startRound();
  game->setTitleRunning(false);
  game->board()->finishReveals();
  frame();
  EXPECT_EQ(game->phase(), F::kPhasePower);
  EXPECT_TRUE(game->boxes.empty());
}

// Nobody buzzed before the toss-up uncovered itself: the round is over
// with nobody paid.
TEST_F(GamePhases, ATossUpThatUncoversItselfEndsUnpaid) {
  start(3);
  game->puzzle = laidOut(u"AB");
  startRound(1);
  for (int i = 0; i < 3; ++i) player(i)->setSkill(0);  // nobody buzzes
  frame();
  ASSERT_EQ(game->phase(), F::kPhaseTurn);
  for (int i = 0; i < 2000 && game->phase() == F::kPhaseTurn; ++i) frame(10);
  EXPECT_TRUE(game->board()->isSolved());
  EXPECT_EQ(game->phase(), F::kPhaseRoundOver);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(player(i)->roundScore(), 0) << i;
}

// A computer's toss-up buzz is decided every 50 ticks of the turn phase:
// one sure to buzz does so once the phase has run 50 ticks, after as many
// frames as that takes at the frame rate.
TEST_F(GamePhases, AComputersBuzzWaitsFiftyTicksAtAnyFrameRate) {
  for (uint32_t perFrame : {2u, 5u, 10u, 25u}) {
    SCOPED_TRACE(perFrame);
    start(3);
    game->puzzle = laidOut(u"GOOD LUCK TO YOU");
    startRound(1);
    frame();
    ASSERT_EQ(game->phase(), F::kPhaseTurn);
    // Contestant 2 buzzes at every decision (whatever is hidden, and a draw
    // of 9 of 10), the others never.
    KRSetRandomSource([] { return 9; });
    player(0)->setSkill(0);
    player(1)->setSkill(0);
    player(2)->setSkill(101);
    uint32_t ticks = 0;
    while (game->phase() == F::kPhaseTurn && ticks < 1000) {
      frame(perFrame);
      ticks += perFrame;
    }
    EXPECT_EQ(game->phase(), F::kPhaseSolving);
    EXPECT_EQ(game->currentPlayer(), 2);
    EXPECT_EQ(ticks, CAppGamePlayer::kBuzzCheckTicks);
  }
}

TEST_F(GamePhases, TheSpinLaunchesTheWheelsOnceTheAvatarHasPulled) {
  start(3);
  startRound(3);
  game->setPhase(F::kPhaseSpin);
  game->deactivate();
  frame();
  EXPECT_EQ(game->phase(), F::kPhaseSpin);
  game->activate();
  frame();
  EXPECT_EQ(game->phase(), F::kPhaseWheels);
  EXPECT_TRUE(game->bigWheel()->isSpinning());
}

// At overlay state 3 the bonus wheel's result is applied: "RSTLNE" shown.
TEST_F(GamePhases, TheBonusWheelWaitsForItsOverlay) {
  start(1, 0, 2, 6);
  game->puzzle = laidOut(u"SALT");
  startRound(6);
  game->setPhase(F::kPhaseBonusWheel);
  game->setOverlayState(2);
  game->boxes.clear();
  frame();
  EXPECT_EQ(game->phase(), F::kPhaseBonusWheel);
  game->setOverlayState(3);
  frame();
  EXPECT_EQ(game->phase(), F::kPhaseReveal);
  EXPECT_EQ(std::u16string(game->lettersCalled()), u"RSTLNE");
  ASSERT_FALSE(game->boxes.empty());
  EXPECT_EQ(game->boxes[0].textId, 2377);
}

TEST_F(GamePhases, TheRoadsideRoundGoesFromItsLettersStraightToSolving) {
  start(1, 0, 1, 13);
  game->startRoadsideRound();
  game->setTitleRunning(false);
  game->board()->finishReveals();
  game->setPhase(F::kPhaseReveal);
  frame();
  EXPECT_EQ(game->phase(), F::kPhaseBeforeSolve);
  frame();
  EXPECT_EQ(game->phase(), F::kPhaseSolving);
  EXPECT_EQ(game->solveCountdown(), F::kSolveTicks);
}

TEST_F(GamePhases, TurnPassingWaitsForTheAnnouncements) {
  start(3);
  startRound(3);
  game->setPhase(F::kPhaseTurnPassing);
  player(2)->announceLetter(u'T');
  frames(10);
  EXPECT_EQ(game->phase(), F::kPhaseTurnPassing);
  player(2)->stopAnnouncing();
  frame();
  EXPECT_EQ(game->phase(), F::kPhaseTurn);
}

TEST_F(GamePhases, WhilePausedNothingMoves) {
  start(3);
  startRound(3);
  game->setPhase(F::kPhaseTurnPassing);
  KRFMenuCommandEvent pause;
  pause.kind = kKRFMenuCommand;
  pause.commandId = F::kCmdPause;
  game->handleCommandEvent(&pause);
  EXPECT_TRUE(game->isPaused());
  EXPECT_TRUE(game->bigWheel()->isPaused());
  EXPECT_TRUE(game->smallWheel()->isPaused());
  EXPECT_EQ(game->pauseMenus, 1);
  EXPECT_EQ(game->tick(), 2);
  EXPECT_EQ(game->phase(), F::kPhaseTurnPassing);
  game->setPaused(false);
  frame();
  EXPECT_EQ(game->phase(), F::kPhaseTurn);
}

// The wheels settle for 100 ticks once neither turns; a wheel counts as
// turning only after the first 20 ticks of its spin.
TEST_F(GamePhases, TheWheelsSettleBeforeTheWedgeCounts) {
  start(3);
  startRound(3);
  game->setPhase(F::kPhaseWheels);
  game->bigWheel()->spin(50);
  frame();  // 0 ticks of the spin have passed: not turning yet
  EXPECT_TRUE(game->wheelSettleStarted());
  EXPECT_EQ(game->wheelSettleDelay(), F::kWheelSettleTicks);
  game->setWheelSettle(false, 0);
  runSpinPast(game->bigWheel(), F::kSpinGraceTicks);
  frames(5);
  EXPECT_FALSE(game->wheelSettleStarted());
  EXPECT_EQ(game->phase(), F::kPhaseWheels);

  game->bigWheel()->finishSpin();
  game->bigWheel()->update();
  ASSERT_FALSE(game->bigWheel()->isSpinning());
  frame(5);
  EXPECT_TRUE(game->wheelSettleStarted());
  frame(30);  // at most 20 a frame
  EXPECT_EQ(game->wheelSettleDelay(), 80);
  frames(3, 20);
  EXPECT_EQ(game->wheelSettleDelay(), 20);
  EXPECT_EQ(game->phase(), F::kPhaseWheels);
  frame(20);
  EXPECT_FALSE(game->wheelSettleStarted());
  EXPECT_EQ(game->wheelSettleDelay(), 0);
  EXPECT_NE(game->phase(), F::kPhaseWheels);  // the wedge decided
}

TEST_F(GamePhases, TheBonusWheelOpensThePrizeOverlayAndWaitsForIt) {
  start(1, 0, 2, 6);
  startRound(6);
  game->setPhase(F::kPhaseWheels);
  game->setWheelSettle(true, 1);
  frame();
  EXPECT_EQ(game->phase(), F::kPhaseBonusWheel);
  EXPECT_NE(game->overlayState(), F::kNoOverlay);
}

TEST_F(GamePhases, WheelsWaitWhileAnotherFormIsOnTop) {
  start(3);
  startRound(3);
  game->setPhase(F::kPhaseWheels);
  game->deactivate();
  frames(3);
  EXPECT_FALSE(game->wheelSettleStarted());
  game->activate();
  frame();
  EXPECT_TRUE(game->wheelSettleStarted());
}

TEST_F(GamePhases, TheRevealGoesBackToTheTurnOnceTheTilesAndTheBubbleAreDone) {
  start(3);
  startRound(3);
  game->setSpecialOffered(true);
  game->setPhase(F::kPhaseReveal);
  player(0)->announceLetter(u'O');
  game->board()->revealLetter(u'O', true);
  frame();
  EXPECT_EQ(game->phase(), F::kPhaseReveal);
  game->board()->finishReveals();
  frame();
  EXPECT_EQ(game->phase(), F::kPhaseReveal);  // still announcing
  player(0)->stopAnnouncing();
  frame();
  EXPECT_EQ(game->phase(), F::kPhaseTurn);
}

// The wheel brought to rest on a wedge of that value: spins aimed at each
// wedge in turn until one ends there.
void restOn(CAppGadgetWheel* w, uint32_t value) {
  w->setActive(1);
  for (int k = 0; k < kAppWheelWedges; ++k) {
    w->spinToWedge(k);
    for (int i = 0; i < 100 && w->isSpinning(); ++i) {
      w->finishSpin();
      w->update();
    }
    if (w->wedgeAtPointer() == value) return;
  }
  ADD_FAILURE() << "no spin ends on " << value;
}

// After a consonant on the jackpot or a mystery wedge the reveal makes its
// offer once: the person is asked, a computer declines the jackpot and
// takes the mystery.
TEST_F(GamePhases, TheRevealOffersTheJackpotAndTheMysteryOnce) {
  struct Case {
    const char* name;
    uint16_t round;
    uint32_t wedge;
    uint8_t current;
    uint16_t wantBox;
    uint32_t wantPhase;
  } cases[] = {
      {"jackpot, person", 4, kAppWedgeJackpot, 0, 2293, F::kPhaseReveal},
      {"jackpot, computer declines", 4, kAppWedgeJackpot, 1, 0, F::kPhaseTurn},
      {"mystery, person", 5, kAppWedgeMystery, 0, 2299, F::kPhaseReveal},
      {"mystery, computer takes and wins", 5, kAppWedgeMystery, 2, 0, F::kPhaseTurn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(3);
    startRound(c.round);
    RandomScript::set({0, 0, 0, 0});
    restOn(game->bigWheel(), c.wedge);
    game->setCurrent(c.current);
    game->boxes.clear();
    game->setSpecialOffered(false);
    game->setPhase(F::kPhaseReveal);
    frame();
    EXPECT_TRUE(game->specialOffered());
    EXPECT_EQ(game->phase(), c.wantPhase);
    if (c.wantBox) {
      ASSERT_EQ(game->boxes.size(), 1u);
      EXPECT_EQ(game->boxes[0].textId, c.wantBox);
      EXPECT_EQ(game->boxes[0].menu, F::kMenuYesNo);
      EXPECT_EQ(game->mysteryBanner(), c.wedge == kAppWedgeMystery);
      // Answered (the box gone), the offer is not made again.
      game->boxes.clear();
      frame();
      EXPECT_TRUE(game->boxes.empty());
      EXPECT_EQ(game->phase(), F::kPhaseTurn);
    } else if (c.wedge == kAppWedgeMystery) {
      EXPECT_EQ(player(c.current)->bank(), 10000);
    }
  }
}

TEST_F(GamePhases, TheRevealChecksTheLettersLeftBeforeTheTurnGoesOn) {
  start(3);
  game->puzzle = laidOut(u"BCD A");
  startRound(3);
  game->board()->revealLetter(u'A', true);
  game->board()->finishReveals();
  game->setSpecialOffered(true);
  game->setLettersLeftCheckDue(true);
  game->boxes.clear();
  game->setPhase(F::kPhaseReveal);
  frame();
  EXPECT_EQ(game->phase(), F::kPhaseReveal);  // the check takes its frame
  EXPECT_FALSE(game->vowelsLeft());
  EXPECT_TRUE(game->consonantsLeft());
  ASSERT_EQ(game->boxes.size(), 1u);
  EXPECT_EQ(game->boxes[0].textId, 2312);
  frame();
  EXPECT_EQ(game->phase(), F::kPhaseTurn);
}

TEST_F(GamePhases, TheBonusRevealLeadsToTheLetterChoiceOnConsonantsOnly) {
  start(1, 0, 2, 6);
  startRound(6);
  game->setLettersCalled(u"RSTLNE");
  game->setPhase(F::kPhaseReveal);
  frame();
  EXPECT_EQ(game->phase(), F::kPhaseBeforeSolve);
  frame();
  EXPECT_EQ(game->phase(), F::kPhaseBonusLetters);
  CAppGameKeyboard* k = game->keyboard();
  EXPECT_TRUE(k->isVisible());
  EXPECT_TRUE(k->key(0)->used());             // A: vowels later
  EXPECT_TRUE(k->key(u'R' - u'A')->used());   // called already
  EXPECT_FALSE(k->key(u'B' - u'A')->used());
  EXPECT_TRUE(k->key(CAppGameKeyboard::kDeleteKey)->used());
}

TEST_F(GamePhases, AChosenBonusVowelGoesOnToSolveEvenUnderTheMessageBox) {
  start(1, 0, 2, 6);
  startRound(6);
  game->setBonusVowels(1);
  game->setPhase(F::kPhaseReveal);
  game->deactivate();
  frame();
  EXPECT_EQ(game->phase(), F::kPhaseBeforeSolve);
}

struct Timeout {
  const char* name;
  uint16_t round;
  uint32_t wantPhase;
  uint32_t wantEnd;
  int wantStopRoundStep;
};

TEST_F(GamePhases, TheSolveCountdownRunsOutByRound) {
  const Timeout cases[] = {
      {"bonus: the game ends unsolved", 6, F::kPhaseRoundOver, F::kEndBonusUnsolved, 1},
      {"roadside: time is up, letters kept", F::kRoadsideRound, F::kPhaseRoundOver, F::kEndNone, 0},
      {"normal: the turn passes", 3, F::kPhaseTurnPassing, F::kEndNone, 0},
  };
  for (const Timeout& c : cases) {
    SCOPED_TRACE(c.name);
    start(3, 1, 3, c.round == 6 ? 6 : 3);
    user->collectedLetters[0] = u'K';
    player(0)->setBank(9000);  // the person leads the bonus round
    startRound(c.round);
    game->boxes.clear();
    game->setPhase(F::kPhaseSolving);
    game->setSolveCountdown(45);
    const uint8_t stopRound = user->stopRound;
    frame(20);
    frame(20);
    EXPECT_EQ(game->solveCountdown(), 5);
    EXPECT_EQ(game->phase(), F::kPhaseSolving);
    frame(20);
    EXPECT_EQ(game->phase(), c.wantPhase);
    EXPECT_EQ(game->endReason(), c.wantEnd);
    EXPECT_EQ(user->stopRound, stopRound + c.wantStopRoundStep);
    EXPECT_EQ(user->collectedLetters[0], u'K');
    if (c.round == F::kRoadsideRound) {
      ASSERT_EQ(game->boxes.size(), 1u);
      EXPECT_EQ(game->boxes[0].textId, 2455);
      EXPECT_EQ(game->boxes[0].menu, F::kMenuOk);
    }
    if (c.round == 6) {
      ASSERT_EQ(game->gameOvers.size(), 1u);
      EXPECT_EQ(game->gameOvers[0], 2341);
    }
  }
}

TEST_F(GamePhases, RoundOverStartsTheNextRoundWhenNothingIsPending) {
  start(3, 1, 2, 3);
  startRound(3);
  for (int i = 0; i < 3; ++i) player(i)->setShowBank(1);
  game->setPhase(F::kPhaseRoundOver);
  game->deactivate();
  frame();
  EXPECT_EQ(game->roundNumber(), 3);
  game->activate();
  player(1)->announceLetter(u'E');
  frame();
  EXPECT_EQ(game->roundNumber(), 3);
  player(1)->stopAnnouncing();
  frame();
  EXPECT_EQ(game->roundNumber(), 4);
  EXPECT_EQ(user->stopRound, 4);
  EXPECT_EQ(game->phase(), F::kPhaseRoundStart);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(player(i)->showBank(), 0) << i;
}

// The person's best round is celebrated while the round is over: the
// fireworks move and another launch follows each countdown.
TEST_F(GamePhases, TheBestRoundDisplayLaunchesFireworksWhileTheRoundIsOver) {
  start(3);
  startRound(3);
  RandomScript::set({});
  game->board()->showSolution();
  game->puzzleSolved();
  ASSERT_TRUE(game->bestRoundDisplay());
  ASSERT_EQ(game->phase(), F::kPhaseRoundOver);
  EXPECT_EQ(game->fireworkCountdown(), 175);
  game->deactivate();  // the solved box is on top
  frames(8, 20);
  EXPECT_EQ(game->fireworkCountdown(), 15);
  frame(50);  // at most 20 a frame
  EXPECT_EQ(game->fireworkCountdown(), 175);
  EXPECT_GE(game->fireworks().shellCount(), 1);
  EXPECT_EQ(game->roundNumber(), 3);
  // The next round's start ends the display.
  game->activate();
  frame();
  EXPECT_EQ(game->roundNumber(), 4);
  EXPECT_FALSE(game->bestRoundDisplay());
}

TEST_F(GamePhases, TheSolvedBonusRoundWaitsForItsOverlayThenTheGameEnds) {
  start(1, 0, 2, 6);
  startRound(6);
  game->setPhase(F::kPhaseRoundOver);
  game->setOverlayState(7);
  frame();
  EXPECT_EQ(game->roundNumber(), 6);
  game->setOverlayState(8);
  frame();
  EXPECT_EQ(game->roundNumber(), 7);
  EXPECT_EQ(user->stopRound, 7);
  EXPECT_EQ(game->endReason(), F::kEndAfterBonus);
  ASSERT_EQ(game->gameOvers.size(), 1u);
  EXPECT_EQ(game->gameOvers[0], 2343);
}

TEST_F(GamePhases, RoundOverWithAnEndReasonEndsTheGame) {
  start(1);
  startRound(4);
  game->setEndReason(F::kEndOutOfTurns);
  game->setPhase(F::kPhaseRoundOver);
  frame();
  EXPECT_EQ(game->roundNumber(), 4);
  ASSERT_EQ(game->gameOvers.size(), 1u);
  EXPECT_EQ(game->gameOvers[0], 2340);
}

// ---- The end of a game and its statistics ----------------------------------------

TEST_F(GamePhases, EveryEndReasonOpensItsMessage) {
  const uint16_t want[] = {0, 2340, 2342, 2341, 2343, 2460};
  for (uint32_t reason = 1; reason <= 5; ++reason) {
    SCOPED_TRACE(reason);
    start(3);
    startRound(3);
    game->endGame(reason);
    EXPECT_EQ(game->endReason(), reason);
    ASSERT_EQ(game->gameOvers.size(), 1u);
    EXPECT_EQ(game->gameOvers[0], want[reason]);
    // The solution is shown.
    EXPECT_EQ(game->board()->percentShown(), 100);
  }
}

TEST_F(GamePhases, AGameEndRecordsTheBanksAndPairsTheGamesOfAStop) {
  start(3, 1, 2, 7);
  user->totalWinnings = 1000;
  user->bestStopWinnings = 100;
  user->bestGameWinnings = 50000;
  player(0)->setBank(12000);
  player(1)->setBank(3000);
  player(2)->setBank(4000);
  game->endGame(F::kEndAfterBonus);
  EXPECT_EQ(user->totalWinnings, 13000u);
  EXPECT_EQ(user->firstGameWinnings, 12000u);
  EXPECT_EQ(user->gameWinnings, 12000u);
  EXPECT_EQ(user->bestGameWinnings, 50000u);
  EXPECT_EQ(user->computerBanks[0], 3000u);
  EXPECT_EQ(user->computerBanks[1], 4000u);

  // The stop's second game: the pair's sum is the best stop.
  user->stopRound = 13;
  newGame(3);
  player(0)->setBank(8000);
  game->endGame(F::kEndAfterBonus);
  EXPECT_EQ(user->totalWinnings, 21000u);
  EXPECT_EQ(user->firstGameWinnings, 0u);
  EXPECT_EQ(user->bestStopWinnings, 20000u);
  EXPECT_EQ(user->gameWinnings, 8000u);

  // A game form ends its game once, however often it is told.
  game->endGame(F::kEndAfterBonus);
  EXPECT_EQ(user->totalWinnings, 21000u);
  EXPECT_EQ(game->gameOvers.size(), 2u);
}

// The round counter tells which game of its stop ended, so a first game
// that won nothing still pairs with the second.
TEST_F(GamePhases, AFirstGameWithoutWinningsStillPairsWithTheSecond) {
  struct Game {
    uint8_t stopRound;  // when the game ends
    int32_t bank;
    uint32_t wantFirst, wantBest;
  } games[] = {
      {5, 0, 0, 0},         // alone, out of turns in round 5 with nothing
      {13, 7000, 0, 7000},  // the second game: the stop made 7,000
      {7, 3000, 3000, 7000},
      {12, 1000, 0, 7000},  // 4,000 is no better
      {6, 0, 0, 7000},      // a computer led the bonus round
      {9, 9000, 0, 9000},   // out of turns in the second game's round 3
  };
  start(1, 0, 2, 1);
  for (const Game& c : games) {
    SCOPED_TRACE(testing::Message() << "ends at " << int(c.stopRound));
    user->stopRound = c.stopRound;
    newGame(1);
    player(0)->setBank(c.bank);
    game->endGame(F::kEndOutOfTurns);
    EXPECT_EQ(user->firstGameWinnings, c.wantFirst);
    EXPECT_EQ(user->bestStopWinnings, c.wantBest);
  }
  EXPECT_EQ(user->totalWinnings, 20000u);
  EXPECT_FALSE(F::isSecondGameOfStop(7));
  EXPECT_TRUE(F::isSecondGameOfStop(8));
}

// Giving up the roadside round on the form of a game already counted ends
// the game once: no second count, and the next stop's games still pair.
TEST_F(GamePhases, AGivenUpRoadsideRoundCountsTheGameOnce) {
  start(1, 0, 1, 13);
  user->firstGameWinnings = 6000;  // the stop's first game
  user->collectedLetters[0] = u'M';
  user->collectedLetters[1] = u'P';
  player(0)->setBank(4000);
  player(0)->setRoadsideLettersWon(2);
  game->endGame(F::kEndAfterBonus);  // the second game ends
  EXPECT_EQ(user->totalWinnings, 4000u);
  EXPECT_EQ(user->bestStopWinnings, 10000u);
  EXPECT_EQ(user->firstGameWinnings, 0u);
  EXPECT_EQ(user->lettersWon, 2);
  EXPECT_EQ(game->statisticsRecorded(), 1);

  game->startRoadsideRound();
  game->setTitleRunning(false);
  game->board()->finishReveals();
  game->gameOvers.clear();
  game->setPhase(F::kPhaseSolving);
  KRFMenuCommandEvent giveUp;
  giveUp.kind = kKRFMenuCommand;
  giveUp.commandId = F::kCmdGiveUp;
  game->handleCommandEvent(&giveUp);
  EXPECT_EQ(game->endReason(), F::kEndRoadsideGivenUp);
  ASSERT_EQ(game->gameOvers.size(), 1u);
  EXPECT_EQ(game->gameOvers[0], 2460);
  EXPECT_EQ(user->totalWinnings, 4000u);
  EXPECT_EQ(user->bestStopWinnings, 10000u);
  EXPECT_EQ(user->firstGameWinnings, 0u);  // the next stop's first game pairs right
  EXPECT_EQ(game->statisticsRecorded(), 1);
  EXPECT_EQ(user->collectedLetters[0], 0);
  EXPECT_EQ(user->collectedLetters[1], 0);
}

}  // namespace
