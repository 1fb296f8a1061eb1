// The game form's turns: what each wedge pays, the jackpot, the prize token,
// vowels and consonant calls, the specials, solving, paying and banking,
// passing the turn, the bonus letters and the countdown's text.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/wheel/app_wheel_table.h"
#include "platform/shell/kr_device.h"
#include "tests/game/turns/turns_rig.h"

namespace turnstest {
namespace {

using G = CAppGameForm;

// ---- Values -----------------------------------------------------------------

TEST(TurnValuesTest, CountdownReadsWholeSecondsWithTwoDigits) {
  // Ticks are hundredths of a second and a part second is dropped: 999 gives 9 whole seconds,
  // "0:09". Sixty seconds stays "0:60" instead of turning into a minute, and a count that has run
  // below zero reads as "0:00".
  struct Case {
    int32_t ticks;
    const char16_t* text;
  } cases[] = {
      {6000, u"0:60"}, {5999, u"0:59"}, {1000, u"0:10"}, {999, u"0:09"},
      {100, u"0:01"},  {99, u"0:00"},   {0, u"0:00"},    {-20, u"0:00"},
  };
  for (const Case& c : cases) {
    char16_t out[8];
    G::countdownText(c.ticks, out);
    EXPECT_EQ(std::u16string(out), c.text) << c.ticks;
  }
}

// The wedge number is itself the amount on plain wedges, so three tiles on 500 pay 1,500. The
// jackpot wedge counts as 500 in both sums. The other special wedges pay nothing for a tile, yet
// some still add a little to the jackpot, such as 300 for the prize wedge.
TEST(TurnValuesTest, WhatEachWedgePaysAndAddsToTheJackpot) {
  struct Case {
    uint32_t wedge;
    uint8_t tiles;
    uint32_t pays;       // a consonant found on it, for that many tiles
    uint32_t jackpotAdd; // a spin that stops on it, in the jackpot round
  } cases[] = {
      {500, 3, 1500, 500},     {5000, 7, 35000, 5000}, {300, 1, 300, 300},
      {kAppWedgeJackpot, 3, 1500, 500},
      {kAppWedgePrize, 2, 0, 300},  {kAppWedgeKeepTurn, 2, 0, 300},
      {kAppWedgeMystery, 2, 0, 3},  {kAppWedgeRoadside, 2, 0, 6},
      {kAppWedgeLoseTurn, 2, 0, 0}, {kAppWedgeBankrupt, 2, 0, 0},  // never 65535 per tile
      {100000, 9, 900000, 100000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(G::consonantAmount(c.wedge, c.tiles), c.pays) << c.wedge;
    // The sum starts again from 5,000 for each wedge, so one case cannot hide an error in another.
    EXPECT_EQ(G::jackpotAfterSpin(5000, c.wedge), 5000 + c.jackpotAdd) << c.wedge;
  }
  // The jackpot is 32-bit: it grows past 32,767 and never turns negative.
  uint32_t jackpot = 5000;
  // Twenty spins of 5,000 on top of the first 5,000 make 105,000.
  for (int i = 0; i < 20; ++i) jackpot = G::jackpotAfterSpin(jackpot, 5000);
  EXPECT_EQ(jackpot, 105000u);
}

// ---- Consonants and vowels ---------------------------------------------------

TEST_F(TurnsTest, AConsonantOnEachWedgePaysAndWinsWhatTheWedgeGives) {
  // One call of "S" is followed through the score, the tokens, the banners, the boxes and the
  // caption, so a wedge that gives one thing is also shown not to give the others.
  struct Case {
    const char* name;
    uint32_t wedge;
    int32_t score;   // round score after calling "S" (three tiles)
    bool prize, keepTurn, mystery;
    int roadside;    // roadside letters won
    const char16_t* box;  // the named box, or null
    const char16_t* caption;
  } cases[] = {
      {"amount", 700, 2100, false, false, false, 0, nullptr, u"3 Ss"},
      {"jackpot wedge", kAppWedgeJackpot, 1500, false, false, false, 0, nullptr, u"3 Ss"},
      {"prize", kAppWedgePrize, 0, true, false, false, 0, u"You wins prize", u"3 Ss"},
      {"keep the turn", kAppWedgeKeepTurn, 0, false, true, false, 0, u"You keeps", u"3 Ss"},
      {"mystery", kAppWedgeMystery, 0, false, false, true, 0, nullptr, u""},
      {"roadside letter", kAppWedgeRoadside, 0, false, false, false, 1, u"You letter", u"3 Ss"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The checks below want exactly one box and exactly one called letter, so nothing may be left
    // over from the case before.
    freshGame();
    round(G::kNormal, 3);
    puzzle(boardtest::laidOut(u"SASSY"));
    game->wedge = c.wedge;
    // Setting the phase by hand stands in for the spin. The phase matters because callLetter
    // ignores letters in phases that take none.
    game->phase_ = G::kPhaseConsonant;
    game->callLetter(u'S');
    EXPECT_EQ(game->phase(), G::kPhaseReveal);
    EXPECT_EQ(player(0)->roundScore(), c.score);
    EXPECT_EQ(player(0)->prizeToken() != 0, c.prize);
    EXPECT_EQ(game->prizeBanner(), c.prize);
    EXPECT_EQ(player(0)->keepTurnToken() != 0, c.keepTurn);
    EXPECT_EQ(game->keepTurnBanner(), c.keepTurn);
    // The mystery wedge only remembers the letter here. Its pay and its "3 Ss" caption wait until
    // the offer is answered through resolveMystery.
    EXPECT_EQ(game->mysteryLetter() == u'S', c.mystery);
    EXPECT_EQ(player(0)->roadsideLettersWon(), c.roadside);
    if (c.box) {
      ASSERT_EQ(game->boxes.size(), 1u);
      EXPECT_EQ(game->boxes[0].text, c.box);
    } else {
      EXPECT_TRUE(game->boxes.empty());
    }
    EXPECT_EQ(caption(), c.caption);
    EXPECT_EQ(std::u16string(game->lettersCalled()), u"S");
    EXPECT_FALSE(game->specialOffered());
  }
}

// Eight tiles at 5,000 make 40,000, which would not fit a signed 16-bit score.
TEST_F(TurnsTest, TheTopAmountPaysForEveryTile) {
  round(G::kNormal, 3);
  puzzle(boardtest::laidOut(u"SASS SASS SAS"));
  game->wedge = 5000;
  game->phase_ = G::kPhaseConsonant;
  game->callLetter(u'S');
  EXPECT_EQ(player(0)->roundScore(), 40000);  // eight S tiles
  EXPECT_EQ(caption(), u"8 Ss");
}

// The turn moves to the next player at once, while the phase still says that it is passing. A
// caller must therefore not take the current player in that phase to be the one who missed.
TEST_F(TurnsTest, AMissingLetterPassesTheTurn) {
  round(G::kNormal, 3);
  puzzle(boardtest::laidOut(u"SASSY"));
  game->phase_ = G::kPhaseConsonant;
  game->callLetter(u'T');
  EXPECT_EQ(caption(), u"No T");
  EXPECT_EQ(game->phase(), G::kPhaseTurnPassing);
  EXPECT_EQ(game->currentPlayer(), 1);
  EXPECT_TRUE(player(1)->highlighted());
  EXPECT_FALSE(player(0)->highlighted());
  // The delete key is nothing in a letter choice.
  game->phase_ = G::kPhaseVowel;
  game->callLetter(G::kDeleteKey);
  EXPECT_EQ(game->phase(), G::kPhaseVowel);
  // The missed T still counts as called, and the delete key adds nothing to it.
  EXPECT_EQ(game->lettersCalledCount(), 1);
}

// The price of 250 is taken when the vowel is bought, not when the letter is called: 600 falls to
// 350 in buyVowel and stays there however many tiles the vowel lights.
TEST_F(TurnsTest, ABoughtVowelCostsAndNeverMakesAnOffer) {
  round(G::kJackpot, 4);
  puzzle(boardtest::laidOut(u"SASSY AXE"));
  player(0)->setRoundScore(600);
  game->phase_ = G::kPhaseTurn;
  game->buyVowel();
  EXPECT_EQ(game->phase(), G::kPhaseVowel);
  EXPECT_EQ(player(0)->roundScore(), 350);
  EXPECT_TRUE(game->keyboard()->isVisible());
  // The wheel still rests on the jackpot wedge: a vowel makes no offer.
  game->wedge = kAppWedgeJackpot;
  game->callLetter(u'A');
  EXPECT_EQ(game->phase(), G::kPhaseReveal);
  // True here does not stand for an open offer. After a consonant the same flag reads false, as
  // the wedge table test above checks.
  EXPECT_TRUE(game->specialOffered());
  EXPECT_EQ(player(0)->roundScore(), 350);
  EXPECT_EQ(caption(), u"2 As");
  EXPECT_FALSE(game->keyboard()->isVisible());
  // The call only marks the check as due. The test lets the tiles finish revealing and then runs
  // checkLettersLeft itself.
  EXPECT_TRUE(game->lettersLeftCheckDue_);
  // The letters-left check: the last vowel hidden is "E".
  revealToIdle();
  game->callLetter(u'E');  // not in the vowel phase any more: nothing
  EXPECT_EQ(game->lettersCalledCount(), 1);
  game->phase_ = G::kPhaseVowel;
  game->callLetter(u'E');
  revealToIdle();
  // A and E are shown by now, so no vowel is left. Y is still hidden but counts as a consonant,
  // together with S and X.
  game->checkLettersLeft();
  EXPECT_FALSE(game->vowelsLeft());
  EXPECT_TRUE(game->consonantsLeft());
  ASSERT_FALSE(game->boxes.empty());
  EXPECT_EQ(game->boxes.back().textId, 2312);
  // No vowel left: the vowel button stays off.
  player(0)->setRoundScore(5000);
  // With 5,000 the price cannot be what keeps the button off, so only the lack of vowels can.
  game->updateButtons();
  EXPECT_EQ(vowel->isEnabled(), 0);
  EXPECT_EQ(spin->isEnabled(), 1);
}

// ---- The wheel stops ---------------------------------------------------------

TEST_F(TurnsTest, BankruptAndLoseATurnTakeTheTurnAndBankruptTheRoundScoreAndPrize) {
  round(G::kJackpot, 4);
  puzzle(boardtest::laidOut(u"SASSY"));
  game->jackpot_ = 5000;
  player(0)->setRoundScore(2000);
  player(0)->setBank(7000);
  player(0)->setPrizeToken(1);
  // nextTurn asks about a held keep-turn token before it passes the turn. Without one, no such
  // question can hold up the move to player 1.
  player(0)->setKeepTurnToken(0);
  // The prize button has to be brought in first, or finding it hidden after the bankruptcy would
  // prove nothing.
  game->updateButtons();
  EXPECT_TRUE(prize->isVisible());
  game->wedge = kAppWedgeBankrupt;
  game->phase_ = G::kPhaseWheels;
  game->wheelStopped();
  EXPECT_EQ(player(0)->roundScore(), 0);
  EXPECT_EQ(player(0)->bank(), 7000);
  EXPECT_EQ(player(0)->prizeToken(), 0);
  EXPECT_FALSE(prize->isVisible());
  // The person's word comes from the string set like every other text.
  EXPECT_EQ(caption(), u"Bankrupt thee");
  EXPECT_EQ(game->jackpot(), 5000u) << "bankrupt adds nothing to the jackpot";
  EXPECT_EQ(game->currentPlayer(), 1);
  // A computer loses a turn.
  game->wedge = kAppWedgeLoseTurn;
  // Player 1 is already current after the bankruptcy, so this second stop falls on the computer
  // and the turn moves on to player 2.
  game->wheelStopped();
  EXPECT_EQ(caption(), u"Rival 2 lost");
  EXPECT_TRUE(player(1)->loseTurnFlash());
  EXPECT_EQ(game->currentPlayer(), 2);
  EXPECT_EQ(game->phase(), G::kPhaseTurnPassing);
}

TEST_F(TurnsTest, ASpinInTheJackpotRoundGrowsTheJackpotThenAsksForAConsonant) {
  round(G::kJackpot, 4);
  puzzle(boardtest::laidOut(u"SASSY"));
  game->jackpot_ = 5000;
  // The second number is the jackpot after that spin, carried over from the one before: 5,000 +
  // 300 = 5,300, then + 500 = 5,800, + 6 = 5,806 and + 850 = 6,656. The boxes are collected over
  // the four spins too, so a single one at the end shows that only the roadside wedge opened any.
  const std::pair<uint32_t, uint32_t> spins[] = {{kAppWedgePrize, 5300}, {kAppWedgeJackpot, 5800},
                                                 {kAppWedgeRoadside, 5806}, {850, 6656}};
  for (const auto& s : spins) {
    game->wedge = s.first;
    game->wheelStopped();
    EXPECT_EQ(game->jackpot(), s.second) << s.first;
    EXPECT_EQ(game->phase(), G::kPhaseConsonant);
    EXPECT_TRUE(game->keyboard()->isVisible());
  }
  // The person on the roadside-letter wedge is told so.
  ASSERT_EQ(game->boxes.size(), 1u);
  EXPECT_EQ(game->boxes[0].textId, 2452);
}

// ---- The prize token ---------------------------------------------------------

TEST_F(TurnsTest, ThePrizeTokenCallsAConsonantOnlyOnAnAmount) {
  // The token is good only while the wheel rests on a plain amount. On 600 it leads to a consonant
  // call worth 3 x 600 = 1,800; on the special wedges it is neither usable nor used up.
  struct Case {
    uint32_t wedge;
    bool call;
  } cases[] = {{600, true},
               {kAppWedgeBankrupt, false},
               {kAppWedgeLoseTurn, false},
               {kAppWedgeJackpot, false},
               {kAppWedgeMystery, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wedge);
    freshGame();
    round(G::kNormal, 3);
    puzzle(boardtest::laidOut(u"SASSY"));
    player(0)->setPrizeToken(1);
    game->phase_ = G::kPhaseTurn;
    game->wedge = c.wedge;
    game->updateButtons();
    EXPECT_TRUE(prize->isVisible());
    EXPECT_EQ(prize->isEnabled() != 0, c.call);
    // This goes past the button, so the refusal on a special wedge must come from spendWedgePrize
    // itself and not just from the button being off.
    game->spendWedgePrize(true);
    EXPECT_EQ(game->phase(), c.call ? G::kPhaseConsonant : G::kPhaseTurn);
    EXPECT_EQ(player(0)->prizeToken() != 0, !c.call);
    // Where the token was refused the phase is still the turn, in which a letter does nothing, so
    // the score stays at 0.
    game->callLetter(u'S');
    EXPECT_EQ(player(0)->roundScore(), c.call ? 1800 : 0);
  }
}

TEST_F(TurnsTest, ThePrizeButtonComesInAndGoesOut) {
  round(G::kNormal, 3);
  puzzle(boardtest::laidOut(u"SASSY"));
  // The place before the prize button comes in is kept, so that the later checks can show the
  // vowel button moving by 20 only once and coming back to exactly where it stood.
  const int16_t vowelX = vowel->rect().x;
  player(0)->setPrizeToken(1);
  game->updateButtons();
  EXPECT_TRUE(prize->isVisible());
  EXPECT_EQ(vowel->rect().x, vowelX - 20);
  game->updateButtons();  // already in: stays where it is
  EXPECT_EQ(vowel->rect().x, vowelX - 20);
  // A computer's turn: shown but off.
  game->currentPlayer_ = 1;
  game->updateButtons();
  EXPECT_EQ(prize->isEnabled(), 0);
  game->currentPlayer_ = 0;
  game->spendWedgePrize(true);
  EXPECT_FALSE(prize->isVisible());
  EXPECT_EQ(vowel->rect().x, vowelX);
}

// ---- Jackpot and mystery offers ---------------------------------------------

TEST_F(TurnsTest, TakingTheJackpotStartsASolveAndPaysItOnTop) {
  round(G::kJackpot, 4);
  puzzle(boardtest::laidOut(u"SASSY"));
  game->jackpot_ = 8000;
  player(0)->setRoundScore(1500);
  // Declining leaves the jackpot unclaimed and gives the turn back. The offer can be answered
  // again below because answerJackpotOffer is called directly, without a box.
  game->answerJackpotOffer(false);
  EXPECT_EQ(game->phase(), G::kPhaseTurn);
  EXPECT_FALSE(game->jackpotClaimed());
  game->answerJackpotOffer(true);
  // Taken, not yet won.
  EXPECT_FALSE(game->jackpotClaimed());
  EXPECT_TRUE(game->jackpotAttempt());
  EXPECT_EQ(game->phase(), G::kPhaseSolving);
  // 6,000 ticks are 60 seconds.
  EXPECT_EQ(game->solveCountdown(), 6000);
  EXPECT_EQ(gameBoard()->state(), CAppGameBoard::kSolveEntry);
  EXPECT_EQ(game->menuId(), G::kMenuSolveEmpty);
  // The letter that fills the last tile also has the solution judged; there is no separate step to
  // hand it in. The solver then banks the jackpot and the round score together, 8,000 + 1,500 =
  // 9,500.
  for (char16_t c : std::u16string(u"SASSY")) game->callLetter(c);
  EXPECT_EQ(game->phase(), G::kPhaseRoundOver);
  EXPECT_EQ(player(0)->bank(), 9500);
  EXPECT_TRUE(game->jackpotClaimed());
  EXPECT_FALSE(game->jackpotAttempt());
  ASSERT_FALSE(game->boxes.empty());
  EXPECT_EQ(game->boxes.back().text, u"You solved it");
  EXPECT_EQ(game->boxes.back().menu, G::kMenuSolved);
}

// The jackpot is claimed when it is won. Taking the offer and failing the
// solve loses it (its wedge stays off), and the rounds go on paying as if
// it had never been offered: the next solver's round score, the 1,000
// minimum for an empty one.
TEST_F(TurnsTest, ATakenJackpotThatIsNotSolvedIsNotClaimed) {
  using Fail = void (*)(TurnsForm&);
  const std::pair<const char*, Fail> failures[] = {
      {"a wrong solution", [](TurnsForm& g) { g.solveFailed(); }},
      {"the time running out",
       [](TurnsForm& g) {
         // With nothing left on the clock, a single tick has to notice it and fail the solve.
         g.solveCountdown_ = 0;
         g.tick();
       }},
  };
  for (const auto& [what, fail] : failures) {
    SCOPED_TRACE(what);
    freshGame();
    round(G::kJackpot, 4);
    puzzle(boardtest::laidOut(u"SASSY"));
    game->jackpot_ = 7000;
    game->answerJackpotOffer(true);
    ASSERT_TRUE(game->jackpotAttempt());
    fail(*game);
    EXPECT_FALSE(game->jackpotAttempt());
    EXPECT_FALSE(game->jackpotClaimed());
    EXPECT_EQ(game->currentPlayer(), 1);
    // A computer solves round 4 with 800: it banks 800, not 7,800.
    player(1)->setRoundScore(800);
    game->puzzleSolved();
    EXPECT_EQ(player(1)->bank(), 800);
    EXPECT_FALSE(game->jackpotClaimed());
    // The mystery round solved with nothing in it still pays the minimum.
    game->roundType_ = G::kMystery;
    game->roundNumber_ = 5;
    // The next solver starts with an empty round score and no jackpot. Since the failed attempt
    // did not mark the jackpot as claimed, the 1,000 minimum still applies.
    game->jackpot_ = 0;
    puzzle(boardtest::laidOut(u"SASSY"));
    game->currentPlayer_ = 2;
    game->puzzleSolved();
    EXPECT_EQ(player(2)->bank(), 1000);
  }
}

TEST_F(TurnsTest, TheMysteryPaysPerTileWhenDeclinedAndIsAGambleWhenTaken) {
  round(G::kMystery, 5);
  puzzle(boardtest::laidOut(u"SASSY"));
  game->wedge = kAppWedgeMystery;
  game->phase_ = G::kPhaseConsonant;
  game->callLetter(u'S');
  EXPECT_EQ(caption(), u"") << "no count message before the offer";
  // The tiles must be shown before the offer is answered, because the answer counts them again.
  // Three tiles pay 3,000 when declined, so each is worth 1,000.
  revealToIdle();
  game->resolveMystery(false);
  EXPECT_EQ(player(0)->roundScore(), 3000);
  EXPECT_EQ(caption(), u"3 Ss");
  EXPECT_EQ(game->phase(), G::kPhaseTurn);
  EXPECT_TRUE(gameBoard()->isIdle()) << "counting shown tiles again lights nothing";
  // Taken: heads wins 10,000 in the bank.
  boardtest::RandomScript::set({0, 1});
  player(0)->setBank(100);
  // The scripted draws are used in order: this call takes the 0, which is heads, and the next one
  // takes the 1, which is tails. The win goes straight to the bank, 100 + 10,000, so the
  // bankruptcy that follows costs the round score of 3,000 but not the prize.
  game->resolveMystery(true);
  EXPECT_EQ(player(0)->bank(), 10100);
  EXPECT_EQ(player(0)->roundScore(), 3000);
  EXPECT_TRUE(player(0)->mysteryPrizeWon());
  EXPECT_EQ(game->boxes.back().text, u"You wins 10000");
  // Tails is bankrupt and passes the turn.
  game->resolveMystery(true);
  EXPECT_EQ(player(0)->roundScore(), 0);
  EXPECT_EQ(player(0)->bank(), 10100);
  EXPECT_EQ(game->currentPlayer(), 1);
  EXPECT_EQ(game->boxes.back().text, u"You bankrupt");
}

// ---- Solving, paying and banking --------------------------------------------

TEST_F(TurnsTest, ASolvedRoundPaysByItsKind) {
  // A toss-up pays a fixed sum by its number and the bonus round pays its wedge. The other rounds
  // pay the round score, plus the jackpot if the solver took the offer. An empty score is raised
  // to 1,000 only when the jackpot is neither being won now nor claimed earlier, so 0 pays 1,000
  // while 1 pays just 1.
  struct Case {
    const char* name;
    uint32_t type;
    uint16_t number;
    int32_t score;
    bool claimed;   // won earlier in the game
    bool attempt;   // the solver took the jackpot offer
    uint32_t jackpot;
    uint32_t wedge;
    int32_t banked;
  } cases[] = {
      {"first toss-up", G::kTossUp, 1, 0, false, false, 0, 500, 1000},
      {"second toss-up", G::kTossUp, 2, 0, false, false, 0, 500, 2000},
      {"normal, nothing won", G::kNormal, 3, 0, false, false, 0, 500, 1000},
      // The minimum is for an empty round score only.
      {"normal, 1", G::kNormal, 3, 1, false, false, 0, 500, 1},
      {"normal, 999", G::kNormal, 3, 999, false, false, 0, 500, 999},
      {"mystery, 250", G::kMystery, 5, 250, false, false, 0, 500, 250},
      {"normal", G::kNormal, 3, 3500, false, false, 0, 500, 3500},
      {"jackpot won", G::kJackpot, 4, 2000, false, true, 7300, 500, 9300},
      {"jackpot won, nothing else", G::kJackpot, 4, 0, false, true, 5000, 500, 5000},
      {"jackpot round solved without the offer", G::kJackpot, 4, 0, false, false, 7300, 500, 1000},
      {"jackpot round, 800 without the offer", G::kJackpot, 4, 800, false, false, 7300, 500, 800},
      {"after the jackpot was won: no minimum", G::kMystery, 5, 0, true, false, 0, 500, 0},
      {"after the jackpot was won: the round score", G::kMystery, 5, 600, true, false, 0, 500, 600},
      {"bonus", G::kBonus, 6, 0, false, false, 0, 45000, 45000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshGame();
    round(c.type, c.number);
    puzzle(boardtest::laidOut(u"SASSY"));
    player(0)->setBank(100);
    player(0)->setRoundScore(c.score);
    // Someone who did not solve loses the round score unpaid: this 900 is cleared and never
    // reaches the bank.
    player(1)->setRoundScore(900);
    game->jackpotClaimed_ = c.claimed;
    game->jackpotAttempt_ = c.attempt;
    game->jackpot_ = c.jackpot;
    game->wedge = c.wedge;
    game->puzzleSolved();
    EXPECT_EQ(player(0)->bank(), 100 + c.banked);
    EXPECT_EQ(player(0)->roundScore(), 0);
    EXPECT_EQ(player(1)->roundScore(), 0);
    EXPECT_EQ(player(1)->bank(), 0);
    EXPECT_TRUE(player(2)->showBank());
    EXPECT_EQ(game->phase(), G::kPhaseRoundOver);
    EXPECT_TRUE(gameBoard()->isSolved());
    // The claim outlasts the round in which it was made, and a solve without the offer does not
    // set it.
    EXPECT_EQ(game->jackpotClaimed(), c.claimed || c.attempt);
  }
}

// The round-won fanfare (sample 4008) is the person's: it plays when the
// person solves, never when a computer does or when the round ends unsolved.
TEST_F(TurnsTest, TheRoundWonFanfareIsForThePersonsSolveOnly) {
  constexpr uint16_t kFanfare = 4008;
  // The last case calls roundOver without puzzleSolved, so the fanfare has to depend on the solve
  // and not on the person merely being current when the round ends.
  struct Case {
    const char* what;
    uint32_t type;
    uint16_t number;
    int count;
    uint8_t current;
    bool solved;
    bool fanfare;
  } cases[] = {
      {"the person solves a toss-up", G::kTossUp, 1, 3, 0, true, true},
      {"the person solves round 3", G::kNormal, 3, 3, 0, true, true},
      {"alone, the person solves", G::kMystery, 5, 1, 0, true, true},
      {"a computer solves a toss-up", G::kTossUp, 2, 3, 2, true, false},
      {"a computer solves round 4", G::kJackpot, 4, 3, 1, true, false},
      {"a toss-up nobody solves, the person current", G::kTossUp, 1, 3, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshGame();
    round(c.type, c.number, c.count);
    puzzle(boardtest::laidOut(u"SASSY"));
    game->currentPlayer_ = c.current;
    if (c.solved)
      game->puzzleSolved();
    else
      game->roundOver();
    ASSERT_EQ(game->phase(), G::kPhaseRoundOver);
    const auto& heard = game->sounds;
    EXPECT_EQ(std::count(heard.begin(), heard.end(), kFanfare), c.fanfare ? 1 : 0);
  }
  // Alone, the fifth lost turn ends the round without it.
  freshGame();
  round(G::kNormal, 3, 1);
  puzzle(boardtest::laidOut(u"SASSY"));
  // A lone player has five turns to lose. The fifth call ends the round by itself, without going
  // through puzzleSolved.
  for (int i = 0; i < 5; ++i) game->nextTurn(false);
  ASSERT_EQ(game->endReason(), G::kEndOutOfTurns);
  EXPECT_EQ(std::count(game->sounds.begin(), game->sounds.end(), kFanfare), 0);
}

// The person's vowel button opens at exactly the vowel's price: 250 buys
// one, 249 does not, whether pressed through the button or the press
// command.
TEST_F(TurnsTest, TheVowelButtonOpensAtExactlyTheVowelsPrice) {
  // The scores sit on both sides of the price: 250 buys a vowel and leaves 0, 251 leaves 1, and
  // 249 and 0 buy nothing.
  for (int32_t score : {250, 249, 251, 0}) {
    SCOPED_TRACE(score);
    freshGame();
    round(G::kNormal, 3);
    puzzle(boardtest::laidOut(u"SASSY AXE"));
    player(0)->setRoundScore(score);
    game->phase_ = G::kPhaseTurn;
    game->updateButtons();
    const bool affordable = score >= 250;
    EXPECT_EQ(vowel->isEnabled() != 0, affordable);
    KRFGadgetEvent press;
    press.type = kKRFGadgetEventButton;
    press.gadgetId = G::kVowelButton;
    // The press is handed straight to the form, so it arrives even when the button is off.
    game->handleControlEvent(&press);
    EXPECT_EQ(game->phase(), affordable ? G::kPhaseVowel : G::kPhaseTurn);
    EXPECT_EQ(player(0)->roundScore(), affordable ? score - 250 : score);
    // A button left on at 249 still buys nothing: the press checks the score.
    if (!affordable) {
      vowel->setEnabled(1);
      game->handleControlEvent(&press);
      EXPECT_EQ(game->phase(), G::kPhaseTurn);
      EXPECT_EQ(player(0)->roundScore(), score);
    }
  }
}

// The wheel's stop asks for no letter in this round. It lights the given RSTLNE and the player's
// collected letters at once, then multiplies: seven tiles at 800 make 5,600. Only the Y of the
// puzzle stays dark.
TEST_F(TurnsTest, TheRoadsideRoundPaysItsLettersTimesTheWedge) {
  round(G::kRoadside, 8, 1);
  puzzle(boardtest::laidOut(u"SALTY TEA"));
  // The collected letter is used up by the round: it joins the called letters after a space, and
  // its slot is back to 0 once the puzzle is solved.
  user->collectedLetters[0] = u'A';
  game->wedge = 800;
  game->wheelStopped();
  EXPECT_EQ(game->roadsideLettersLit_, 7);  // S, A, L, T, T, E, A
  EXPECT_EQ(std::u16string(game->lettersCalled()), u"RSTLNE A");
  EXPECT_EQ(game->phase(), G::kPhaseReveal);
  ASSERT_EQ(game->boxes.size(), 1u);
  EXPECT_EQ(game->boxes[0].textId, 2453);
  // The box from the wheel's stop is dropped, so that the count of one below is for the payout's
  // box alone.
  game->boxes.clear();
  game->puzzleSolved();
  EXPECT_EQ(player(0)->bank(), 5600);
  EXPECT_EQ(user->roadsideRoundScore, 5600u);
  EXPECT_EQ(user->collectedLetters[0], 0);
  ASSERT_EQ(game->boxes.size(), 1u);
  EXPECT_EQ(game->boxes[0].textId, 2454);
}

// One game is carried through rounds 3, 4 and 5 by setting the round number and type by hand. That
// way the best score, the letters won and the last-game record build up from one solve to the
// next.
TEST_F(TurnsTest, ThePersonsWinsGoToTheLastGameRecord) {
  round(G::kNormal, 3);
  puzzle(boardtest::laidOut(u"SASSY"));
  player(0)->setRoundScore(2500);
  game->puzzleSolved();
  EXPECT_EQ(user->normalRoundScore, 2500u);
  EXPECT_EQ(game->bestRoundScore(), 2500u);
  EXPECT_TRUE(game->bestRoundDisplay());
  EXPECT_EQ(player(0)->roadsideLettersWon(), 1);
  // A smaller win in round 4 is recorded but shows no best round.
  game->clearBanners();
  game->roundNumber_ = 4;
  game->roundType_ = G::kJackpot;
  puzzle(boardtest::laidOut(u"SASSY"));
  player(0)->setRoundScore(1200);
  game->puzzleSolved();
  EXPECT_EQ(user->jackpotRoundScore, 1200u);
  EXPECT_FALSE(game->bestRoundDisplay());
  EXPECT_EQ(game->bestRoundScore(), 2500u);
  EXPECT_EQ(player(0)->roadsideLettersWon(), 2);
  // Round 5 adds a mystery prize won earlier, whoever solves.
  game->roundNumber_ = 5;
  game->roundType_ = G::kMystery;
  game->currentPlayer_ = 1;
  player(0)->setMysteryPrizeWon(1);
  puzzle(boardtest::laidOut(u"SASSY"));
  // The computer solves, but the record is the person's: the 10,000 comes from the mystery prize
  // and not from this solve. The prize mark is cleared as it is recorded, so it cannot be added a
  // second time.
  game->puzzleSolved();
  EXPECT_EQ(user->mysteryRoundScore, 10000u);
  EXPECT_FALSE(player(0)->mysteryPrizeWon());
  // The person's roadside letter is for a round the person solves: every
  // one of rounds 3 to 5, best round or not; none for a computer's.
  EXPECT_EQ(player(0)->roadsideLettersWon(), 2);
  EXPECT_EQ(player(1)->roadsideLettersWon(), 0);
}

TEST_F(TurnsTest, TypingASolution) {
  round(G::kNormal, 3);
  puzzle(boardtest::laidOut(u"SASSY"));
  // With the S tiles shown, only the A and the Y are left to type, so the second letter typed
  // completes the entry.
  gameBoard()->revealLetter(u'S', true);
  gameBoard()->finishReveals();
  game->phase_ = G::kPhaseTurn;
  game->startSolve();
  EXPECT_EQ(game->phase(), G::kPhaseSolving);
  EXPECT_EQ(game->solveCountdown(), 6000);
  EXPECT_TRUE(game->keyboard()->isVisible());
  EXPECT_EQ(spin->isEnabled(), 0);
  game->callLetter(u'A');
  EXPECT_EQ(game->menuId(), G::kMenuSolveTyped);
  game->callLetter(G::kDeleteKey);
  EXPECT_EQ(game->menuId(), G::kMenuSolveEmpty);
  game->callLetter(u'A');
  // A wrong last letter in a main round: the turn passes.
  game->callLetter(u'I');
  EXPECT_EQ(game->phase(), G::kPhaseTurnPassing);
  EXPECT_EQ(game->currentPlayer(), 1);
  // This tile took the A, which was right. It is hidden again all the same, so a failed solution
  // gives nothing away to the next player.
  EXPECT_EQ(gameBoard()->tile(1)->state(), T::kHidden);
}

TEST_F(TurnsTest, AWrongSolutionInTheBonusRoundMayBeTypedAgain) {
  round(G::kBonus, 6, 1);
  puzzle(boardtest::laidOut(u"SASSY"));
  game->phase_ = G::kPhaseBeforeSolve;
  game->startSolve();
  // The wrong last letter empties the entry and puts the cursor back at the start, where a main
  // round would pass the turn. Only the clock or giving up ends the attempt.
  for (char16_t c : std::u16string(u"SASSI")) game->callLetter(c);
  EXPECT_EQ(game->phase(), G::kPhaseSolving);
  EXPECT_EQ(gameBoard()->state(), CAppGameBoard::kSolveEntry);
  EXPECT_EQ(gameBoard()->entryCursor(), 0);
  EXPECT_EQ(game->menuId(), G::kMenuSolveEmpty);
  // Giving up ends the game.
  game->solveFailed();
  EXPECT_EQ(game->endReason(), G::kEndBonusUnsolved);
}

// ---- Turns ---------------------------------------------------------------------

TEST_F(TurnsTest, TheKeepTurnTokenIsOfferedBeforeTheTurnPasses) {
  round(G::kNormal, 3);
  puzzle(boardtest::laidOut(u"SASSY"));
  player(0)->setKeepTurnToken(1);
  // The turn is held, not passed, while the question is open: the phase goes back to the turn and
  // the person stays current. The answer given to useTurnPrize then decides.
  game->nextTurn(false);
  EXPECT_EQ(game->phase(), G::kPhaseTurn);
  EXPECT_EQ(game->currentPlayer(), 0);
  ASSERT_EQ(game->boxes.size(), 1u);
  EXPECT_EQ(game->boxes[0].textId, 2295);
  EXPECT_EQ(game->boxes[0].menu, G::kMenuYesNo);
  game->useTurnPrize(false);
  EXPECT_EQ(game->currentPlayer(), 1);
  EXPECT_EQ(player(0)->keepTurnToken(), 1) << "kept for later";
  // A computer always uses its token.
  player(1)->setKeepTurnToken(1);
  // No question is put for a computer. Its token goes from 1 to 0 within this call and the turn
  // stays with player 1.
  game->nextTurn(false);
  EXPECT_EQ(game->currentPlayer(), 1);
  EXPECT_EQ(player(1)->keepTurnToken(), 0);
  EXPECT_EQ(game->phase(), G::kPhaseTurn);
}

TEST_F(TurnsTest, AloneTheFifthLostTurnEndsTheGame) {
  round(G::kNormal, 3, 1);
  puzzle(boardtest::laidOut(u"SASSY"));
  for (int i = 0; i < 4; ++i) {
    game->nextTurn(false);
    EXPECT_EQ(game->phase(), G::kPhaseTurnPassing);
    // Each lost turn takes one off, from 4 after the first down to 1 after the fourth, and the
    // game goes on while any are left.
    EXPECT_EQ(player(0)->turnsLeft(), 4 - i);
  }
  game->nextTurn(false);
  EXPECT_EQ(game->phase(), G::kPhaseRoundOver);
  EXPECT_EQ(game->endReason(), G::kEndOutOfTurns);
}

TEST_F(TurnsTest, ATossUpEndsWhenNobodyHasABuzzLeft) {
  round(G::kTossUp, 1);
  puzzle(boardtest::laidOut(u"SASSY"));
  for (int i = 0; i < 3; ++i) player(i)->setTurnsLeft(1);
  game->updateButtons();
  EXPECT_EQ(solve->isEnabled(), 1);
  EXPECT_EQ(spin->isEnabled(), 0);
  EXPECT_EQ(game->menuId(), G::kMenuTossUp);
  // The person's only buzz is spent here, but the two rivals still have theirs. The round
  // therefore stays open with nobody new made current, and the solve button goes off because the
  // person cannot buzz again.
  game->nextTurn(false);
  EXPECT_EQ(game->phase(), G::kPhaseTurnPassing);
  EXPECT_EQ(game->currentPlayer(), 0) << "the next buzz decides";
  EXPECT_EQ(solve->isEnabled(), 0);
  // Taking the rivals' buzzes away leaves nobody to wait for, so the same call that kept the round
  // open before now ends it.
  player(1)->setTurnsLeft(0);
  player(2)->setTurnsLeft(0);
  game->nextTurn(false);
  EXPECT_EQ(game->phase(), G::kPhaseRoundOver);
}

// A held prize token buys a fourth consonant, so the reveal starts one letter later. The vowel may
// come first, as it does here, and choosing the last letter starts the reveal without a further
// command.
TEST_F(TurnsTest, TheBonusLettersAreThreeConsonantsAndAVowel) {
  for (bool prizeHeld : {false, true}) {
    SCOPED_TRACE(prizeHeld);
    freshGame();
    round(G::kBonus, 6, 1);
    puzzle(boardtest::laidOut(u"MAGIC DUCK"));
    player(0)->setPrizeToken(prizeHeld);
    game->setLetters(u"RSTLNE");
    game->phase_ = G::kPhaseBonusLetters;
    game->callLetter(u'O');
    EXPECT_EQ(game->bonusVowelsChosen_, 1);
    game->callLetter(u'M');
    game->callLetter(u'D');
    game->callLetter(u'C');
    EXPECT_EQ(game->phase(), prizeHeld ? G::kPhaseBonusLetters : G::kPhaseReveal);
    if (prizeHeld) game->callLetter(u'K');
    EXPECT_EQ(game->phase(), G::kPhaseReveal);
    ASSERT_FALSE(game->boxes.empty());
    EXPECT_EQ(game->boxes.back().textId, 2378);
    // M, D, C (and K) light; the O is not there.
    int lit = 0;
    for (uint32_t i = 0; i < gameBoard()->tileCount(); ++i)
      if (gameBoard()->tile(i)->state() == T::kLitPending) ++lit;
    // C stands in both words, so M, D and C light four tiles and K makes a fifth.
    EXPECT_EQ(lit, prizeHeld ? 5 : 4);
  }
}

}  // namespace
}  // namespace turnstest

namespace turnstest {
namespace {

// The round must not end on the frame that uncovers the last letter while its tile is still
// turning, so at the end each tile has to be fully shown and not just lit.
TEST_F(TurnsTest, ATossUpThatUncoversItselfShowsItsLastLetterBeforeTheRoundEnds) {
  round(G::kTossUp, 1, 1);
  puzzle(boardtest::laidOut(u"CAT"));
  gameBoard()->setRandomReveal(true);
  player(0)->setTurnsLeft(1);
  game->phase_ = G::kPhaseTurn;
  boardtest::RandomScript::set({});
  int frames = 0;
  // The cap of 3,000 frames at 20 ms each gives the board a minute of game time. If the round
  // never ends, the loop stops and the assertion after it fails, where the test would otherwise
  // hang.
  while (game->phase() == G::kPhaseTurn && frames++ < 3000) {
    // The clock is moved on before the metrics and the game take their step, so that each pass of
    // the loop works with the new time.
    headless->advanceMs(20);
    app->metrics()->step();
    game->tick();
  }
  ASSERT_EQ(game->phase(), G::kPhaseRoundOver);
  for (uint32_t i = 0; i < gameBoard()->tileCount(); ++i)
    EXPECT_EQ(gameBoard()->tile(i)->state(), T::kShown) << i;
  EXPECT_EQ(player(0)->bank(), 0) << "nobody is paid";
}

}  // namespace
}  // namespace turnstest
