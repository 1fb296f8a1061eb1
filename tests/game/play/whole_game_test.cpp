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
