// Whole games over the built data set: alone and against computers at
// each skill level, checked round by round against the rules' pay and at
// the end by the banks, the end reason, the letters called and the board.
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

// The checks every round of every game meets.
void expectRoundsByTheRules(const GameLog& log) {
  for (const RoundEnd& r : log.rounds) {
    SCOPED_TRACE(testing::Message() << "round " << r.number);
    const std::string called(r.lettersCalled.begin(), r.lettersCalled.end());
    EXPECT_TRUE(distinctLetters(r.lettersCalled)) << called;
    // The solution shows at every round's end.
    EXPECT_EQ(r.shown, r.answer);
    if (r.winner < 0) continue;
    switch (r.type) {
      case F::kTossUp:
        EXPECT_EQ(r.pay, 1000 * r.number);
        break;
      case F::kNormal:
      case F::kJackpot:
      case F::kMystery:
        // Nobody takes the jackpot: a round solved by typing pays its
        // score, 1,000 when it is empty; a letter that completes the board
        // adds its amount first.
        if (r.typed) EXPECT_EQ(r.pay, r.scoreBeforePay == 0 ? 1000 : r.scoreBeforePay);
        else EXPECT_GE(r.pay, r.scoreBeforePay);
        EXPECT_GT(r.pay, 0);
        break;
      case F::kBonus:
        // The bonus wheel's amounts: 25,000 to 100,000 in steps of 5,000.
        EXPECT_GE(r.pay, 25000);
        EXPECT_LE(r.pay, 100000);
        EXPECT_EQ(r.pay % 5000, 0);
        break;
      default:
        break;
    }
  }
}

// The banks are the rounds' pay and the mystery prizes.
void expectBanksAddUp(const gamedriver::GameDriver& d, const GameLog& log, int contestants) {
  int32_t paid[3] = {};
  for (const RoundEnd& r : log.rounds)
    if (r.winner >= 0) paid[r.winner] += r.pay;
  int32_t extra = 0;
  for (int i = 0; i < contestants; ++i) {
    EXPECT_GE(d.bank(i), paid[i]) << i;
    extra += d.bank(i) - paid[i];
  }
  EXPECT_EQ(extra, 10000 * log.mysteryWins);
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
