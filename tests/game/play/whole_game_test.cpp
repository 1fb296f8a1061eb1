// Whole games over the built data set: alone and against computers at
// each skill level, checked round by round against the rules' pay and at
// the end by the banks, the end reason, the letters called and the board.
#include <array>
#include <iterator>
#include <vector>

#include "tests/game/play/play_fixture.h"

namespace {

using namespace playtest;

gamedriver::GameSetup aloneAt(uint8_t stop, uint32_t seed = 1) {
  gamedriver::GameSetup setup;
  setup.contestants = 1;
  setup.stop = stop;
  setup.stopRound = 1;
  setup.seed = seed;
  return setup;
}

gamedriver::GameSetup againstComputers(uint32_t difficulty, uint8_t stop, uint32_t seed) {
  gamedriver::GameSetup setup;
  setup.contestants = 3;
  setup.difficulty = difficulty;
  setup.stop = stop;
  setup.stopRound = 1;
  setup.seed = seed;
  return setup;
}

TEST_F(PlayTest, AloneThreeRoundsAtAThousandThenTheBonusGivenUp) {
  ASSERT_NE(driver->openGame(aloneAt(1)), nullptr);
  EXPECT_EQ(driver->game()->playerCount(), 1);
  GameLog log;
  ASSERT_TRUE(playToEnd(log, Bonus::kGiveUp));
  // No toss-ups alone: rounds 3, 4 and 5, each solved at once with no
  // money in it, pay 1,000; the bonus round is given up.
  ASSERT_EQ(log.rounds.size(), 4u);
  const uint32_t types[] = {F::kNormal, F::kJackpot, F::kMystery, F::kBonus};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log.rounds[i].number, 3 + i);
    EXPECT_EQ(log.rounds[i].type, types[i]);
  }
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(log.rounds[i].winner, 0);
    EXPECT_EQ(log.rounds[i].pay, 1000);
    EXPECT_EQ(log.rounds[i].lettersCalled, u"");
  }
  const RoundEnd& bonus = log.rounds[3];
  EXPECT_EQ(bonus.winner, -1);
  // RSTLNE, then the first three consonants and the first vowel not shown.
  EXPECT_EQ(bonus.lettersCalled, u"RSTLNEBCDA");
  expectRoundsByTheRules(log);
  EXPECT_EQ(driver->bank(0), 3000);
  EXPECT_EQ(driver->endReason(), F::kEndBonusUnsolved);
  // The game-over screen shows the solution.
  EXPECT_EQ(driver->boardShown(), driver->boardAnswer());
}

TEST_F(PlayTest, AlonePlayingAlongAndSolvingTheBonus) {
  ASSERT_NE(driver->openGame(aloneAt(3, 5)), nullptr);
  GameLog log;
  ASSERT_TRUE(playToEnd(log, Bonus::kSolve, Style::kPlayAlong));
  ASSERT_EQ(log.rounds.size(), 4u);
  expectRoundsByTheRules(log);
  // Every main round is won (the person solves at the latest when nothing
  // is left to call) unless its five turns ran out first.
  const RoundEnd& bonus = log.rounds.back();
  if (driver->endReason() == F::kEndAfterBonus) {
    EXPECT_EQ(bonus.type, F::kBonus);
    EXPECT_EQ(bonus.winner, 0);
  } else {
    EXPECT_EQ(driver->endReason(), F::kEndOutOfTurns);
  }
  expectBanksAddUp(*driver, log, 1);
}

// A whole game against two computers of the middle skill whose every bank
// and round score is worked out by hand from what the seeded draws gave
// (seed 3 at stop 2; the puzzles are the data set's). The person buzzes in
// or solves at once.
//   Rounds 1 to 3 (FRESHLY SQUEEZED ORANGE JUICE, KNITTED WINTER HAT,
//   MAKE YOURSELF AT HOME): the person solves before any letter: 1,000,
//   2,000, then 1,000 for an empty round score. Bank 4,000.
//   Round 4 (THE NORTHERN HEMISPHERE), opened by computer 1 (round 3's
//   opener is the person, each round moves on by one): it spins 800 and
//   calls R, three of them: 2,400; buys A for 250 (2,150), there is no A
//   and the turn passes. Computer 2 spins 600 and calls T, two of them:
//   1,200; buys U (950), none. The person solves with nothing in its round
//   score: 1,000 (the jackpot was never offered), bank 5,000; the
//   computers' round scores go.
//   Round 5 (LIGHTHOUSE KEEPER), opened by computer 2: it spins 550 and
//   calls L, one: 550; spins the mystery wedge and calls S, found, and
//   turns the wedge over: the prize, 10,000 into its bank; buys E (300) and
//   O (50), both there; spins the roadside-letter wedge and calls X, none.
//   The person solves: 1,000, bank 6,000.
//   Computer 2 leads with 10,000: the bonus round is not the person's and
//   the game ends with reason 2.
TEST_F(PlayTest, AgainstComputersEveryBankAsTheDrawsGiveIt) {
  ASSERT_NE(driver->openGame(againstComputers(1, 2, 3)), nullptr);
  // Each round's round scores on its last frame before it ended.
  std::vector<std::array<int32_t, 3>> scores(7);
  everyFrame = [&] {
    CAppGameForm* g = driver->game();
    if (!g || g->phase() == F::kPhaseRoundOver || g->roundNumber() > 6) return;
    for (int i = 0; i < 3; ++i) scores[g->roundNumber()][size_t(i)] = g->player(i)->roundScore();
  };
  GameLog log;
  ASSERT_TRUE(playToEnd(log, Bonus::kGiveUp));
  struct Round {
    const char16_t* answer;
    const char16_t* letters;
    int32_t pay;
    std::array<int32_t, 3> scores;
  } const rounds[] = {
      {u"FRESHLYSQUEEZEDORANGEJUICE", u"", 1000, {0, 0, 0}},
      {u"KNITTEDWINTERHAT", u"", 2000, {0, 0, 0}},
      {u"MAKEYOURSELFATHOME", u"", 1000, {0, 0, 0}},
      {u"THENORTHERNHEMISPHERE", u"RATU", 1000, {0, 2150, 950}},
      {u"LIGHTHOUSEKEEPER", u"LSEOX", 1000, {0, 0, 50}},
  };
  ASSERT_EQ(log.rounds.size(), std::size(rounds));
  for (size_t i = 0; i < std::size(rounds); ++i) {
    SCOPED_TRACE(i + 1);
    const RoundEnd& r = log.rounds[i];
    EXPECT_EQ(r.number, i + 1);
    EXPECT_EQ(r.answer, rounds[i].answer);
    EXPECT_EQ(r.lettersCalled, rounds[i].letters);
    EXPECT_EQ(r.winner, 0);
    EXPECT_EQ(r.pay, rounds[i].pay);
    EXPECT_EQ(scores[i + 1], rounds[i].scores);
  }
  EXPECT_EQ(log.mysteryWins, 1);
  EXPECT_EQ(driver->bank(0), 6000);
  EXPECT_EQ(driver->bank(1), 0);
  EXPECT_EQ(driver->bank(2), 10000);
  EXPECT_EQ(driver->endReason(), F::kEndComputerLeads);
}

class AgainstComputers : public PlayTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(AgainstComputers, SolvingAtOnceWinsTheFirstThreeRounds) {
  ASSERT_NE(driver->openGame(againstComputers(GetParam(), 2, 7 + GetParam())), nullptr);
  GameLog log;
  ASSERT_TRUE(playToEnd(log, Bonus::kGiveUp));
  ASSERT_GE(log.rounds.size(), 5u);
  // The person buzzes in on the toss-ups before anything is uncovered and
  // opens round 3 as the last toss-up's winner: 1,000, 2,000 and 1,000.
  const int32_t firstPays[] = {1000, 2000, 1000};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log.rounds[i].number, 1 + i);
    EXPECT_EQ(log.rounds[i].winner, 0);
    EXPECT_EQ(log.rounds[i].pay, firstPays[i]);
    EXPECT_EQ(log.rounds[i].lettersCalled, u"");
  }
  expectRoundsByTheRules(log);
  expectBanksAddUp(*driver, log, 3);
  // The leader after round 5 decides: the person plays the bonus round and
  // gives it up, a computer leader ends the game.
  const bool personLeads = driver->bank(0) >= driver->bank(1) && driver->bank(0) >= driver->bank(2);
  EXPECT_EQ(driver->endReason(), personLeads ? F::kEndBonusUnsolved : F::kEndComputerLeads);
  EXPECT_GE(driver->bank(0), 4000);
}

TEST_P(AgainstComputers, PlayingAlongEveryRoundPaysByTheRules) {
  ASSERT_NE(driver->openGame(againstComputers(GetParam(), 4, 31 + GetParam())), nullptr);
  GameLog log;
  ASSERT_TRUE(playToEnd(log, Bonus::kSolve, Style::kPlayAlong));
  ASSERT_GE(log.rounds.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(log.rounds[i].number, 1 + i);
  expectRoundsByTheRules(log);
  expectBanksAddUp(*driver, log, 3);
  const bool personLeads = driver->bank(0) >= driver->bank(1) && driver->bank(0) >= driver->bank(2);
  if (personLeads) {
    ASSERT_EQ(log.rounds.size(), 6u);
    EXPECT_EQ(log.rounds[5].type, F::kBonus);
    EXPECT_EQ(driver->endReason(), log.rounds[5].winner == 0 ? F::kEndAfterBonus : F::kEndBonusUnsolved);
  } else {
    EXPECT_EQ(log.rounds.size(), 5u);
    EXPECT_EQ(driver->endReason(), F::kEndComputerLeads);
  }
}

std::string skillName(const ::testing::TestParamInfo<uint32_t>& info) {
  static const char* const kNames[] = {"Skill15", "Skill40", "Skill65"};
  return kNames[info.param];
}

INSTANTIATE_TEST_SUITE_P(Skills, AgainstComputers, ::testing::Values(0u, 1u, 2u), skillName);

}  // namespace
