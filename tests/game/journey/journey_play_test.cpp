// The journey played through the program's own screens with the game
// driver: a stop's games, the roadside round, the souvenir, the statistics
// and the map on to the next stop; and the last stop's games to the end of
// the journey.
#include "tests/game/play/play_fixture.h"

#include "game/forms/journey/app_game_over_form.h"
#include "game/forms/journey/app_map_form.h"
#include "game/forms/journey/app_souvenir_form.h"
#include "game/forms/journey/app_stats_form.h"
#include "game/forms/user/app_user_form.h"
#include "krf/forms/krf_form_handler.h"

namespace {

using namespace playtest;

class JourneyPlay : public PlayTest {
 protected:
  // The roadside round begun on the game form, then given up at once, as
  // its end in the game leaves it: the game-over box of its end on top.
  bool giveUpRoadside() {
    CAppGameForm* g = driver->game();
    if (!g || g->roundType() != F::kRoadside) return false;
    g->endGame(F::kEndRoadsideGivenUp);
    driver->frame();
    return driver->gameOver();
  }
  gamedriver::GameSetup alone(uint8_t stop, uint8_t round, uint32_t seed) {
    gamedriver::GameSetup s;
    s.contestants = 1;
    s.stop = stop;
    s.stopRound = round;
    s.seed = seed;
    return s;
  }
  // Frames until the form is on top; false when it never came.
  bool until(uint16_t formId, int limit = 600) {
    return driver->runUntil([&] { return driver->topFormId() == formId; }, limit);
  }
  // OK on the game-over box until it has gone (the letters won are told
  // first); the form then on top.
  uint16_t leaveGameOver() {
    for (int i = 0; i < 4 && driver->topFormId() == CAppGameOverForm::kFormId; ++i) {
      driver->command(1007);
      driver->frame();
    }
    return driver->topFormId();
  }
  bool playGame(Bonus bonus = Bonus::kGiveUp) {
    GameLog log;
    return playToEnd(log, bonus) && driver->gameOver();
  }
};

TEST_F(JourneyPlay, AnOddStopsGamesLeadThroughTheRoadsideRoundToTheNextStop) {
  ASSERT_NE(driver->openGame(alone(1, 1, 3)), nullptr);
  CAppUserForm* user = driver->user();
  ASSERT_NE(user, nullptr);
  // The first game: its statistics, then on to the stop's second game.
  ASSERT_TRUE(playGame());
  ASSERT_EQ(leaveGameOver(), CAppFormStats::kFormId);
  driver->command(1008);
  ASSERT_TRUE(until(CAppFormMap::kFormId));
  auto* map = dynamic_cast<CAppFormMap*>(driver->topForm());
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->shownStop(), 1);
  driver->command(1007);
  ASSERT_TRUE(until(CAppGameForm::kFormId));
  EXPECT_EQ(user->stopIndex, 1);
  ASSERT_TRUE(playGame());
  EXPECT_EQ(user->stopRound, 13);
  // The second game of an odd stop: the roadside round on the same form.
  ASSERT_EQ(leaveGameOver(), CAppGameForm::kFormId);
  EXPECT_EQ(driver->game()->roundType(), uint32_t(F::kRoadside));
  ASSERT_TRUE(giveUpRoadside());
  // Its end, the souvenir, the statistics, the map travelling on.
  ASSERT_EQ(leaveGameOver(), CAppFormSouvenir::kFormId);
  EXPECT_TRUE(user->souvenirAt(1));
  driver->command(1007);
  ASSERT_TRUE(until(CAppFormStats::kFormId));
  driver->command(1008);
  ASSERT_TRUE(until(CAppFormMap::kFormId));
  map = dynamic_cast<CAppFormMap*>(driver->topForm());
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->routeAnimating());
  EXPECT_EQ(map->shownStop(), 2);
  driver->runUntil([&] { return !map->scrolling(); }, 200);
  driver->command(1007);
  ASSERT_TRUE(until(CAppGameForm::kFormId));
  EXPECT_EQ(user->stopIndex, 2);
  EXPECT_GE(user->stopRound, 1);  // the new stop's first game under way
  EXPECT_LT(user->stopRound, 7);
}

TEST_F(JourneyPlay, TheLastStopsGamesEndTheJourney) {
  ASSERT_NE(driver->openGame(alone(9, 7, 11)), nullptr);
  CAppUserForm* user = driver->user();
  ASSERT_NE(user, nullptr);
  ASSERT_TRUE(playGame());
  ASSERT_EQ(leaveGameOver(), CAppGameForm::kFormId);  // stop 9 is odd: the roadside round
  ASSERT_TRUE(giveUpRoadside());
  ASSERT_EQ(leaveGameOver(), CAppFormSouvenir::kFormId);
  EXPECT_TRUE(user->souvenirAt(9));
  driver->command(1007);
  ASSERT_TRUE(until(CAppFormStats::kFormId));
  auto* stats = dynamic_cast<CAppFormStats*>(driver->topForm());
  ASSERT_NE(stats, nullptr);
  EXPECT_TRUE(stats->journeyEnd());
  // Even the way to the next stop ends the journey here.
  driver->command(1008);
  ASSERT_TRUE(until(CAppFormStats::kJourneyEndAlert));
  EXPECT_EQ(user->stopIndex, 0);
  EXPECT_EQ(user->stopRound, 0);
  EXPECT_FALSE(user->hasSavedGame());
  EXPECT_TRUE(user->souvenirAt(9));  // the journey's souvenirs stay
}

}  // namespace
