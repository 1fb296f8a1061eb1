// A new game opened at a stop over the built data set and the started
// program, as the journey map starts one: its first round and its
// contestants, then a toss-up bought by the person's buzz.
#include <gtest/gtest.h>

#include "game/board/app_game_board.h"
#include "game/forms/game/app_game_form.h"
#include "game/forms/user/app_user_form.h"
#include "game/players/app_game_player.h"
#include "krf/forms/krf_form_handler.h"
#include "tests/support/game_driver.h"

namespace {

using F = CAppGameForm;

class GameAtAStop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(driver.startApp());
    gamedriver::Random::use(7);
    driver.forms()->closeFormsAbove(appuser::kFormId, 0);
  }
  void TearDown() override { gamedriver::Random::release(); }
  // The loading panel closes and the game takes its first activation.
  CAppGameForm* open(uint8_t stop, bool secondGame, int contestants, uint32_t skill) {
    CAppGameForm* g = F::openGame(driver.forms(), stop, secondGame, contestants, skill);
    driver.frame();
    driver.frame();
    return g;
  }

  gamedriver::GameDriver driver;
};

TEST_F(GameAtAStop, AGameOpensAtAStopWithOneOrThreeContestants) {
  struct Case {
    const char* name;
    uint8_t stop;
    bool second;
    int contestants;
    uint32_t skill;
    uint16_t wantRound;
    uint8_t wantStopRound;
  } cases[] = {
      {"three at skill 0, first game", 2, false, 3, 0, 1, 1},
      {"three at skill 2, second game", 5, true, 3, 2, 1, 7},
      {"alone, first game: no toss-ups", 0, false, 1, 0, 3, 3},
      {"alone, second game", 9, true, 1, 1, 3, 9},
  };
  // The skills a computer of each level may have: base -9 to +9.
  const uint8_t bases[3] = {15, 40, 65};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver.forms()->closeFormsAbove(appuser::kFormId, 0);
    driver.frame();
    CAppGameForm* g = open(c.stop, c.second, c.contestants, c.skill);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(driver.game(), g);
    EXPECT_EQ(g->roundNumber(), c.wantRound);
    EXPECT_EQ(driver.user()->stopIndex, c.stop);
    EXPECT_EQ(driver.user()->stopRound, c.wantStopRound);
    EXPECT_EQ(g->playerCount(), c.contestants);
    EXPECT_TRUE(g->player(0)->human());
    for (int i = 1; i < c.contestants; ++i) {
      EXPECT_FALSE(g->player(i)->human());
      EXPECT_GE(g->player(i)->skill(), bases[c.skill] - 9);
      EXPECT_LE(g->player(i)->skill(), bases[c.skill] + 9);
    }
    EXPECT_EQ(g->roundType(), c.wantRound == 1 ? F::kTossUp : F::kNormal);
    EXPECT_GT(g->board()->tileCount(), 0);
  }
}

// The person buzzes in the first toss-up and types the answer: it wins
// 1,000 and the second toss-up follows.
TEST_F(GameAtAStop, AnOpenedGamePlaysItsFirstToss) {
  CAppGameForm* g = open(1, false, 3, 0);
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(driver.runUntil([&] { return g->phase() == F::kPhaseTurn; }));
  ASSERT_TRUE(driver.solveNow());  // buzzes and types the answer
  EXPECT_EQ(g->currentPlayer(), 0);
  ASSERT_TRUE(driver.runUntil([&] { return g->roundNumber() == 2; }));
  EXPECT_EQ(driver.bank(0), 1000);
  EXPECT_EQ(g->roundType(), F::kTossUp);
  EXPECT_EQ(driver.user()->stopRound, 2);
}

}  // namespace
