// The game form's round sequence: round types and wheel layouts, puzzle
// lists, who opens each round, the bonus round's leader and the letters
// called of the roadside round.
#include <gtest/gtest.h>

#include <type_traits>

#include "krf/core/krf_stream.h"
#include "tests/game/game_form/game_form_rig.h"

namespace {

using namespace gameformtest;
using GameRounds = GameFormTest;
using F = CAppGameForm;

TEST(GameRoundTable, TypesAndWheelLayoutsByRoundNumber) {
  struct Case {
    uint16_t number;
    bool known;
    uint32_t type;
    int layout;
  } cases[] = {
      {0, false, 0, 0},         {1, true, F::kTossUp, -1}, {2, true, F::kTossUp, -1}, {3, true, F::kNormal, 1},
      {4, true, F::kJackpot, 2}, {5, true, F::kMystery, 3}, {6, true, F::kBonus, 4},    {7, false, 0, 0},
      {8, true, F::kRoadside, 0}, {9, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    uint32_t type = 99;
    int layout = 99;
    ASSERT_EQ(F::roundTypeOf(c.number, &type, &layout), c.known);
    if (!c.known) continue;
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(layout, c.layout);
  }
}

TEST(GameRoundTable, PuzzleListsOfTheStopsAndTheRoadsidePairs) {
  struct Case {
    const char* name;
    uint32_t type;
    uint16_t number;
    int32_t stop;
    uint32_t stopRound;
    F::PuzzlePlace want;
  } cases[] = {
      {"first toss-up of the first game", F::kTossUp, 1, 2, 1, {2, 0, 0}},
      {"bonus of the first game", F::kBonus, 6, 2, 6, {2, 0, 5}},
      {"normal round of the second game", F::kNormal, 3, 2, 9, {2, 1, 2}},
      {"round 6 of the first game is not the second", F::kBonus, 6, 4, 6, {4, 0, 5}},
      {"roadside of stop 1", F::kRoadside, 8, 1, 13, {10, 0, 0}},
      {"roadside of stop 3", F::kRoadside, 8, 3, 13, {10, 1, 0}},
      {"roadside of stop 9", F::kRoadside, 8, 9, 13, {10, 4, 0}},
      {"roadside of stop 0 rounds toward zero", F::kRoadside, 8, 0, 13, {10, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const F::PuzzlePlace at = F::puzzlePlaceOf(c.type, c.number, c.stop, c.stopRound);
    EXPECT_EQ(at.list, c.want.list);
    EXPECT_EQ(at.subList, c.want.subList);
    EXPECT_EQ(at.entry, c.want.entry);
  }
}

TEST_F(GameRounds, TossUpsGiveEveryoneOneBuzzAndTheBuzzerTheFocus) {
  start(3);
  game->setRoundNumber(1);
  game->startRound();
  EXPECT_EQ(game->roundType(), F::kTossUp);
  EXPECT_EQ(game->phase(), F::kPhaseRoundStart);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(player(i)->turnsLeft(), 1) << i;
  EXPECT_EQ(game->gadgetHandler()->getFocusId(), F::kSolveButton);
  EXPECT_EQ(game->menuId(), F::kMenuSkip);  // while the title runs
  EXPECT_TRUE(game->titleRunning());
  game->skipRoundTitle();
  EXPECT_EQ(game->menuId(), F::kMenuTossUp);
  EXPECT_EQ(game->board()->tileCount(), 8);
  EXPECT_TRUE(game->board()->randomReveal());
  EXPECT_EQ(std::u16string(game->category()), u"PHRASE");
  ASSERT_EQ(game->places.size(), 1u);
  EXPECT_EQ(game->places[0].list, 2);
  EXPECT_EQ(game->places[0].entry, 0);
}

// Round 3 is opened by whoever was current when it started, rounds 4 and 5
// by the next contestant and the one after, whoever solved before.
TEST_F(GameRounds, MainRoundsOpenInTurnFromTheOpenerOfRoundThree) {
  start(3);
  game->setCurrent(2);
  startRound(3);
  EXPECT_EQ(game->firstPlayerOfRound3(), 2);
  EXPECT_EQ(game->currentPlayer(), 2);
  EXPECT_EQ(game->bigWheel()->roundLayout(), 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(player(i)->turnsLeft(), F::kTurnsUnlimited);
  EXPECT_EQ(game->jackpot(), 0u);

  game->setCurrent(1);  // somebody else solved round 3
  startRound(4);
  EXPECT_EQ(game->currentPlayer(), 0);  // (2 + 1) mod 3
  EXPECT_TRUE(player(0)->highlighted());
  EXPECT_FALSE(player(1)->highlighted());
  EXPECT_EQ(game->roundType(), F::kJackpot);
  EXPECT_EQ(game->jackpot(), F::kJackpotStart);
  EXPECT_EQ(game->bigWheel()->roundLayout(), 2);

  startRound(5);
  EXPECT_EQ(game->currentPlayer(), 1);
  EXPECT_EQ(game->roundType(), F::kMystery);
  EXPECT_EQ(game->jackpot(), 0u);
  EXPECT_EQ(game->bigWheel()->roundLayout(), 3);
  EXPECT_EQ(game->places.back().entry, 4);
}

TEST_F(GameRounds, AloneEachMainRoundGivesFiveTurns) {
  start(1);
  game->setRoundNumber(3);
  game->startRound();
  EXPECT_EQ(game->playerCount(), 1);
  EXPECT_EQ(player(0)->turnsLeft(), F::kTurnsAlone);
  EXPECT_EQ(game->currentPlayer(), 0);
  game->skipRoundTitle();
  EXPECT_EQ(game->menuId(), F::kMenuTurn);
}

TEST_F(GameRounds, StartingARoundClearsTheLettersAndTheBestRoundDisplay) {
  start(3);
  startRound(3);
  game->appendLetterCalled(u'T');
  game->appendLetterCalled(u'A');
  ASSERT_EQ(game->lettersCalledCount(), 2);
  startRound(4);
  EXPECT_EQ(game->lettersCalledCount(), 0);
  EXPECT_EQ(std::u16string(game->lettersCalled()), u"");
  EXPECT_TRUE(game->vowelsLeft());
  EXPECT_TRUE(game->consonantsLeft());
  EXPECT_FALSE(game->bestRoundDisplay());
}

// Equal banks: the lowest index leads, so the person leads whenever nobody
// has more; a computer leader ends the game with reason 2.
TEST_F(GameRounds, TheBonusRoundGoesToTheLeaderOrEndsTheGame) {
  struct Case {
    const char* name;
    int32_t banks[3];
    bool personLeads;
  } cases[] = {
      {"person ahead", {5000, 1000, 2000}, true},
      {"three-way tie", {3000, 3000, 3000}, true},
      {"a computer ahead by one", {3000, 3001, 0}, false},
      {"the last computer ahead", {100, 100, 200}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(3, 1, 2, 6);
    for (int i = 0; i < 3; ++i) player(i)->setBank(c.banks[i]);
    game->setCurrent(1);
    game->setRoundNumber(6);
    game->startRound();
    if (c.personLeads) {
      EXPECT_EQ(game->endReason(), F::kEndNone);
      EXPECT_EQ(game->currentPlayer(), 0);
      EXPECT_EQ(game->roundType(), F::kBonus);
      EXPECT_EQ(player(0)->turnsLeft(), 1);
      EXPECT_TRUE(player(0)->centred());
      EXPECT_FALSE(player(1)->active());
      EXPECT_FALSE(player(2)->active());
      EXPECT_FALSE(game->smallWheel()->isActive());
      ASSERT_EQ(game->boxes.size(), 1u);
      EXPECT_EQ(game->boxes[0].textId, 2375);
      EXPECT_EQ(game->boxes[0].menu, F::kMenuSkip);
      EXPECT_EQ(user->stopRound, 6);
      EXPECT_TRUE(game->gameOvers.empty());
    } else {
      EXPECT_EQ(game->endReason(), F::kEndComputerLeads);
      ASSERT_EQ(game->gameOvers.size(), 1u);
      EXPECT_EQ(game->gameOvers[0], 2342);
      EXPECT_EQ(user->stopRound, 7);  // past the bonus round
      EXPECT_TRUE(game->places.empty());
    }
  }
}

TEST_F(GameRounds, TheRoundAfterTheBonusEndsTheGameWithReasonFour) {
  start(3);
  game->setRoundNumber(7);
  game->startRound();
  EXPECT_EQ(game->endReason(), F::kEndAfterBonus);
  ASSERT_EQ(game->gameOvers.size(), 1u);
  EXPECT_EQ(game->gameOvers[0], 2343);
  EXPECT_TRUE(game->places.empty());
}

// A round whose puzzle is missing, or cannot be laid out on the board, is
// never played over the last round's tiles: the board is emptied, the game
// ends with its own message (the game-over box), the game is counted once
// with the banks it has, and the journey's counter moves to the game's end
// so that the journey goes on past it. A record of the ended game saved then
// reads back.
TEST_F(GameRounds, AMissingOrDamagedPuzzleEndsTheGameInOrder) {
  struct Case {
    const char* what;
    uint8_t stopRound;  // the counter while the round before is played
    uint16_t round;
    bool missing;
    std::u16string puzzle;
    uint8_t stopRoundAfter;
  } cases[] = {
      {"missing, first game's round 4", 3, 4, true, u"", 7},
      {"missing, second game's round 2", 7, 2, true, u"", 13},
      {"missing, first game's round 1", 0, 1, true, u"", 7},
      {"no tile at all", 9, 4, false, u"     ", 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(3, 1, 2, c.stopRound);
    startRound(3);
    game->setPhase(F::kPhaseRoundOver);
    game->appendLetterCalled(u'S');
    // Banks the rounds played so far can hold.
    const int32_t computerBank = c.round > 1 ? 2000 : 0;
    player(0)->setBank(1000);
    player(1)->setBank(computerBank);
    ASSERT_GT(game->board()->tileCount(), 0);
    game->havePuzzle = !c.missing;
    game->puzzle = c.puzzle;
    user->stopRound = uint8_t(c.stopRound + 1);
    game->setRoundNumber(c.round);
    game->startRound();
    EXPECT_EQ(game->board()->tileCount(), 0) << "the last round's tiles are gone";
    EXPECT_FALSE(game->vowelsLeft());
    EXPECT_FALSE(game->consonantsLeft());
    EXPECT_EQ(game->button(F::kSpinButton)->isEnabled(), 0);
    EXPECT_EQ(game->button(F::kVowelButton)->isEnabled(), 0);
    EXPECT_EQ(std::u16string(game->category()), u"");
    EXPECT_EQ(game->phase(), F::kPhaseRoundOver);
    EXPECT_EQ(game->endReason(), F::kEndPuzzleMissing);
    ASSERT_EQ(game->gameOvers.size(), 1u);
    EXPECT_EQ(game->gameOvers[0], 2372);
    EXPECT_EQ(user->stopRound, c.stopRoundAfter);
    EXPECT_EQ(game->statisticsRecorded(), 1);
    EXPECT_EQ(user->gameWinnings, 1000u);
    EXPECT_EQ(user->computerBanks[0], uint32_t(computerBank));
    EXPECT_EQ(user->firstGameWinnings, c.stopRoundAfter == 7 ? 1000u : 0u);
    // The ended game as a save keeps it: it reads back.
    KRStream m = KRStream::measure(4);
    ASSERT_EQ(game->serialise(&m), 0);
    Bytes saved(m.position, 0);
    KRStream w = KRStream::writeMemory(saved.data(), uint16_t(saved.size()), 4);
    ASSERT_EQ(game->serialise(&w), 0);
    KRStream r = KRStream::readMemory(saved.data(), uint16_t(saved.size()), 4);
    EXPECT_EQ(game->serialise(&r), 0);
    EXPECT_EQ(game->endReason(), F::kEndPuzzleMissing);
  }
}

// The roadside round's puzzle missing: the stop is over (its game-over box
// leads on to the souvenir, not to the roadside round again), the letters
// collected stay, and the game already counted is not counted again.
TEST_F(GameRounds, AMissingRoadsidePuzzleEndsTheStopAndKeepsTheLetters) {
  start(3, 1, 3, 13);
  user->collectedLetters[0] = u'K';
  game->endGame(F::kEndAfterBonus);
  ASSERT_EQ(game->statisticsRecorded(), 1);
  game->havePuzzle = false;
  game->startRoadsideRound();
  EXPECT_EQ(game->roundType(), F::kRoadside);
  EXPECT_EQ(game->board()->tileCount(), 0);
  EXPECT_EQ(game->endReason(), F::kEndPuzzleMissing);
  ASSERT_EQ(game->gameOvers.size(), 2u);
  EXPECT_EQ(game->gameOvers.back(), 2372);
  EXPECT_EQ(user->roadsideDone, 1);
  EXPECT_EQ(user->stopRound, 13);
  EXPECT_EQ(user->collectedLetters[0], u'K');
  EXPECT_EQ(game->statisticsRecorded(), 1);
}

TEST_F(GameRounds, TheRoadsideRoundIsPlayedByThePersonOnTheSameForm) {
  start(3, 1, 3, 13);
  game->setCurrent(2);
  game->setOverlayState(8);
  game->setWheelSettle(true, 40);
  game->startRoadsideRound();
  EXPECT_EQ(game->roundNumber(), F::kRoadsideRound);
  EXPECT_EQ(game->roundType(), F::kRoadside);
  EXPECT_EQ(game->overlayState(), F::kNoOverlay);
  EXPECT_FALSE(game->wheelSettleStarted());
  EXPECT_EQ(game->currentPlayer(), 0);
  EXPECT_TRUE(player(0)->highlighted());
  EXPECT_FALSE(player(2)->highlighted());
  EXPECT_FALSE(player(1)->active());
  EXPECT_FALSE(player(2)->active());
  EXPECT_FALSE(player(0)->centred());
  EXPECT_EQ(game->bigWheel()->roundLayout(), 0);
  ASSERT_EQ(game->places.size(), 1u);
  EXPECT_EQ(game->places[0].list, 10);
  EXPECT_EQ(game->places[0].subList, 1);
}

// The roadside round gives "RSTLNE " and every collected letter: 26 of
// them fill the user form's slots without a terminator and all fit.
TEST(GameLettersCalled, HoldRstlneAndEveryCollectedLetter) {
  char16_t collected[appuser::kLetterSlots];
  for (uint32_t i = 0; i < appuser::kLetterSlots; ++i) collected[i] = char16_t(u'A' + i);
  char16_t out[F::kLettersCalledMax + 2];
  out[F::kLettersCalledMax + 1] = u'#';
  const uint8_t n = F::buildRoadsideLetters(collected, appuser::kLetterSlots, out);
  EXPECT_EQ(n, F::kRoadsideGivenLength + appuser::kLetterSlots);
  EXPECT_EQ(std::u16string(out), u"RSTLNE ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(out[F::kLettersCalledMax + 1], u'#');  // nothing past the field

  // Fewer collected letters end at their terminator; none at all.
  collected[3] = 0;
  EXPECT_EQ(F::buildRoadsideLetters(collected, appuser::kLetterSlots, out), 10);
  EXPECT_EQ(std::u16string(out), u"RSTLNE ABC");
  EXPECT_EQ(F::buildRoadsideLetters(nullptr, 0, out), 7);
  EXPECT_EQ(std::u16string(out), u"RSTLNE ");
}

TEST_F(GameRounds, TheLettersCalledNeverRunPastTheField) {
  start(1);
  const std::u16string all = u"RSTLNE ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  game->setLettersCalled(all.c_str());
  EXPECT_EQ(std::u16string(game->lettersCalled()), all);
  EXPECT_FALSE(game->appendLetterCalled(u'Q'));
  EXPECT_EQ(game->lettersCalledCount(), F::kLettersCalledMax);
  EXPECT_EQ(std::u16string(game->lettersCalled()), all);
  // A longer text is cut at the field's end.
  game->setLettersCalled((all + u"ZZZZ").c_str());
  EXPECT_EQ(std::u16string(game->lettersCalled()), all);
  game->setLettersCalled(u"AB");
  EXPECT_TRUE(game->appendLetterCalled(u'C'));
  EXPECT_EQ(std::u16string(game->lettersCalled()), u"ABC");
}

TEST_F(GameRounds, TheJackpotIsUnsigned32BitAndKeepsLargeAmounts) {
  static_assert(std::is_same_v<decltype(std::declval<F>().jackpot()), uint32_t>);
  start(3);
  startRound(4);
  game->setJackpot(5000u + 20u * 5000u);
  EXPECT_EQ(game->jackpot(), 105000u);
}

}  // namespace
