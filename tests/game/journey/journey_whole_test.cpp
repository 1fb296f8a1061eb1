// A whole journey of ten stops played through the program's own screens:
// both games at every stop, the roadside round after the second game of
// each odd stop, the souvenir, the statistics and the map on to the next
// stop, up to the journey's end. What the games did is counted as they are
// played, and the journey's totals, miles, souvenirs and collected letters
// are checked against what the rules make of it.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/core/app_application.h"
#include "game/board/app_puzzle_db.h"
#include "game/forms/title/app_alert_form.h"
#include "game/forms/journey/app_game_over_form.h"
#include "game/forms/journey/app_map_form.h"
#include "game/forms/journey/app_souvenir_form.h"
#include "game/forms/journey/app_stats_form.h"
#include "game/forms/title/app_title_form.h"
#include "game/forms/user/app_user_form.h"
#include "krf/forms/krf_form_handler.h"
#include "tests/game/play/play_fixture.h"

namespace {

using namespace playtest;

constexpr int kStops = 10;
// Miles travelled on arriving at each stop.
constexpr uint16_t kMiles[kStops] = {0, 807, 2733, 3590, 3898, 4195, 5179, 5488, 5629, 6683};

struct JourneyPlan {
  int contestants = 1;
  uint32_t difficulty = 1;
  uint32_t seed = 5;
  // Roadside rounds played at stops 1, 5, 9 and given up at 3 and 7.
  bool alternateRoadside = true;
  // How the person plays its games.
  Style style = Style::kSolveAtOnce;
  Bonus bonus = Bonus::kGiveUp;
  // At a moment of every stop drawn from saveSeed: the game saved from its
  // pause menu, the program started again, the game continued.
  bool saveEveryStop = false;
  uint32_t saveSeed = 0;
};

// The journey's end as the user form holds it, and what it was counted to.
struct JourneyEnd {
  bool reachedEnd = false;
  uint32_t totalWinnings = 0, bestGameWinnings = 0, bestStopWinnings = 0;
  uint16_t milesAtLastStop = 0;
  bool souvenirs[kStops] = {};
  // The letters held before each odd stop's roadside round.
  std::u16string lettersBeforeRoadside[kStops];
  // Every game's end: its stop, whether it ended the stop's second game,
  // and the person's bank.
  struct Game {
    int stop = 0;
    bool second = false;
    uint32_t bank = 0;
    bool operator==(const Game&) const = default;
  };
  std::vector<Game> games;
  int saves = 0;
};

// Letters as a set: the avatars' idle animations draw from the same random
// source on timers a saved game does not keep, so after a restart the same
// letters may be drawn in another order.
std::u16string sorted(std::u16string s) {
  std::sort(s.begin(), s.end());
  return s;
}

bool operator==(const JourneyEnd& a, const JourneyEnd& b) {
  if (a.reachedEnd != b.reachedEnd || a.totalWinnings != b.totalWinnings ||
      a.bestGameWinnings != b.bestGameWinnings || a.bestStopWinnings != b.bestStopWinnings ||
      a.milesAtLastStop != b.milesAtLastStop || a.games != b.games)
    return false;
  for (int s = 0; s < kStops; ++s) {
    if (a.souvenirs[s] != b.souvenirs[s] || sorted(a.lettersBeforeRoadside[s]) != sorted(b.lettersBeforeRoadside[s]))
      return false;
  }
  return true;
}

std::string narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// Phases whose animation timers a saved game does not keep.
bool animated(uint32_t phase) {
  return phase == F::kPhaseRoundStart || phase == F::kPhaseSpin || phase == F::kPhaseReveal;
}

class JourneyWhole : public PlayTest {
 protected:
  // Frames until the form is on top; false when it never came.
  bool until(uint16_t formId, int limit = 600) {
    return driver->runUntil([&] { return driver->topFormId() == formId; }, limit);
  }
  // OK on the game-over box until it has gone; the form then on top.
  uint16_t leaveGameOver() {
    for (int i = 0; i < 4 && driver->topFormId() == CAppGameOverForm::kFormId; ++i) {
      driver->command(1007);
      driver->frame();
    }
    return driver->topFormId();
  }
  // The letters a roadside round of this stop's pair may hand out: the
  // roadside puzzle's letters other than R, S, T, L, N and E, each once.
  std::u16string roadsideCandidates(int stop) {
    CQuestionDB* db = driver->app() ? driver->app()->puzzleDatabase() : nullptr;
    if (!db) return {};
    const int32_t id = db->getPuzzleId(10, stop / 2, 0);
    if (id < 0) return {};
    char16_t answer[apppuz::kAnswerSize];
    char16_t category[apppuz::kCategorySize];
    if (db->getPuzzle(id, answer, category) < 0) return {};
    std::u16string out;
    for (const char16_t* p = answer; *p; ++p)
      if (*p >= u'A' && *p <= u'Z' && std::u16string_view(u"RSTLNE").find(*p) == std::u16string_view::npos &&
          out.find(*p) == std::u16string::npos)
        out.push_back(*p);
    return out;
  }

  // The roadside round played: a spin, the collected letters shown, the
  // answer typed. Ends with the souvenir on top.
  bool playRoadside() {
    return driver->runUntil(
        [&] {
          if (driver->topFormId() == CAppFormSouvenir::kFormId) return true;
          CAppGameForm* g = driver->game();
          if (!g || driver->topForm() != g) return false;
          switch (g->phase()) {
            case F::kPhaseTurn:
              if (enabled(F::kSpinButton)) driver->press(F::kSpinButton);
              break;
            case F::kPhasePower:
              if (g->power() >= 40) driver->press(F::kSpinButton);
              break;
            case F::kPhaseSolving:
              driver->typeSolution();
              break;
            default:
              break;
          }
          return false;
        },
        20000);
  }

  // A button of the form on top pressed.
  void pressOnTop(uint16_t buttonId) {
    CKRFForm* top = driver->topForm();
    if (!top) return;
    KRFGadgetEvent e;
    e.gadgetId = buttonId;
    e.type = 1;
    top->handleControlEvent(&e);
  }

  // The game saved from its pause menu (save and leave, confirmed), the
  // program stopped and started again over the same save folder, and the
  // saved game continued from the title and the map. The random sequence
  // goes on from where the game was saved. False (with a failure) when a
  // step did not lead on.
  bool saveQuitAndContinue() {
    driver->command(F::kCmdPause);
    if (driver->topFormId() != app_forms::kPauseMenu) {
      ADD_FAILURE() << "no pause menu, top form " << driver->topFormId();
      return false;
    }
    pressOnTop(CAppAlertForm::kSaveLeave);
    if (driver->topFormId() != app_forms::kSaveLeaveConfirm) {
      ADD_FAILURE() << "no save-and-leave question, top form " << driver->topFormId();
      return false;
    }
    const uint32_t random = gamedriver::Random::state;
    driver->command(app_commands::kYes);
    driver->frame();
    if (driver->topFormId() != app_forms::kTitle || !driver->user() || !driver->user()->hasSavedGame()) {
      ADD_FAILURE() << "not back at the title with a saved game, top form " << driver->topFormId();
      return false;
    }
    // Stopped and started again: the user's saved stack comes back.
    if (!driver->startApp()) {
      ADD_FAILURE() << "the program did not start again";
      return false;
    }
    if (!until(app_forms::kTitle, 50) || !driver->user() || !driver->user()->hasSavedGame()) {
      ADD_FAILURE() << "no title with the saved game after the restart, top form " << driver->topFormId();
      return false;
    }
    // Play, continue the journey, and on from the map to the saved game.
    pressOnTop(CAppTitleForm::kPlay);
    if (driver->topFormId() != app_forms::kContinueMenu) {
      ADD_FAILURE() << "no continue menu, top form " << driver->topFormId();
      return false;
    }
    pressOnTop(CAppFullScreenAlertForm::kContinue);
    if (!until(CAppFormMap::kFormId, 50)) {
      ADD_FAILURE() << "no map, top form " << driver->topFormId();
      return false;
    }
    auto* map = dynamic_cast<CAppFormMap*>(driver->topForm());
    if (map) driver->runUntil([&] { return !map->scrolling(); }, 300);
    driver->command(CAppFormMap::kContinue);
    gamedriver::Random::state = random;
    driver->frame();
    if (!driver->game() || driver->user()->hasSavedGame()) {
      ADD_FAILURE() << "the saved game was not continued, top form " << driver->topFormId();
      return false;
    }
    return true;
  }

  JourneyEnd playJourney(const JourneyPlan& plan) {
    JourneyEnd end;
    driver->drawFrames = false;
    std::mt19937 saveRandom(plan.saveSeed);
    gamedriver::GameSetup setup;
    setup.contestants = plan.contestants;
    setup.difficulty = plan.difficulty;
    setup.stop = 0;
    setup.stopRound = 0;
    setup.seed = plan.seed;
    if (!driver->openGame(setup)) {
      ADD_FAILURE() << "the journey's first game did not open";
      return end;
    }
    CAppUserForm* user = driver->user();  // a new one after each restart
    if (!user) {
      ADD_FAILURE() << "no user form";
      return end;
    }
    // The player has made an avatar (the title asks for one before play).
    user->needsAvatar = 0;
    // What the games did, counted as they are played.
    uint32_t total = 0, bestGame = 0, bestStop = 0;
    std::u16string held;  // collected letters, as far as the count goes

    for (int stop = 0; stop < kStops; ++stop) {
      SCOPED_TRACE(testing::Message() << "stop " << stop);
      EXPECT_EQ(user->stopIndex, stop);
      EXPECT_EQ(user->milesAt(), kMiles[stop]);
      const std::u16string candidates = roadsideCandidates(stop);
      EXPECT_FALSE(candidates.empty());
      // The stop's save: in one of its two games, some frames in, at the
      // first moment the game screen is on top and nothing animates.
      const int saveGame = int(saveRandom() % 2);
      const uint64_t saveAfter = 100 + saveRandom() % 1000;
      uint32_t firstBank = 0;
      // A game alone that runs out of turns ends early; the stop then goes
      // on from the round it reached in a new game.
      for (int game = 0; game < 8; ++game) {
        SCOPED_TRACE(testing::Message() << "game " << game);
        if (!driver->game()) {
          ADD_FAILURE() << "no game form";
          return end;
        }
        const uint64_t start = driver->framesRun();
        bool saved = false;
        everyFrame = [&] {
          if (!plan.saveEveryStop || saved || game != saveGame) return;
          if (driver->framesRun() - start < saveAfter) return;
          CAppGameForm* g = driver->game();
          if (!g || driver->topForm() != g || animated(g->phase()) || g->phase() == F::kPhaseRoundOver) return;
          saved = true;
          if (saveQuitAndContinue()) ++end.saves;
          user = driver->user();
        };
        GameLog log;
        const bool ended = playToEnd(log, plan.bonus, plan.style);
        everyFrame = nullptr;
        if (!ended) return end;
        // A game that ran out of turns leaves its last round unsolved.
        if (driver->endReason() != F::kEndOutOfTurns) expectRoundsByTheRules(log);
        // The person's bank at the game's end, and the letters it won: one
        // for each of rounds 3 to 5 the person solved, and (playing along)
        // one for each letter wedge it landed on.
        const uint32_t bank = uint32_t(driver->bank(0));
        int won = 0;
        for (const RoundEnd& r : log.rounds)
          if (r.winner == 0 && r.number >= 3 && r.number <= 5) ++won;
        if (plan.contestants == 1 && plan.style == Style::kSolveAtOnce) {
          EXPECT_EQ(won, 3) << "alone, the person solves every main round";
        }
        EXPECT_EQ(user->gameWinnings, bank);
        if (plan.style == Style::kSolveAtOnce) {
          EXPECT_EQ(user->lettersWon, won);
        } else {
          EXPECT_GE(user->lettersWon, won);
          won = user->lettersWon;
        }
        if (plan.contestants == 3) {
          EXPECT_EQ(user->computerBanks[0], uint32_t(driver->bank(1)));
          EXPECT_EQ(user->computerBanks[1], uint32_t(driver->bank(2)));
        }
        // The round counter tells the stop's first game (up to 7) from its
        // second (8 to 13, 13 once it is done).
        const bool second = user->stopRound > 7;
        end.games.push_back({stop, second, bank});
        total += bank;
        bestGame = std::max(bestGame, bank);
        if (!second) {
          firstBank = bank;
        } else {
          bestStop = std::max(bestStop, firstBank + bank);
          firstBank = 0;
        }
        // Letters: won from the pair's roadside puzzle, each once, never
        // one of R S T L N E, as many as won while the puzzle has more.
        const size_t want = std::min(held.size() + size_t(won), candidates.size());
        const std::u16string collected(user->collectedLetters, user->collectedCount());
        EXPECT_EQ(collected.size(), want) << narrow(collected);
        EXPECT_EQ(collected.substr(0, held.size()), held) << "letters held before stay in order";
        for (char16_t c : collected) EXPECT_NE(candidates.find(c), std::u16string::npos) << char(c);
        EXPECT_TRUE(distinctLetters(collected)) << narrow(collected);
        held = collected;
        EXPECT_EQ(user->totalWinnings, total);
        EXPECT_EQ(user->bestGameWinnings, bestGame);
        EXPECT_EQ(user->bestStopWinnings, bestStop);
        if (user->stopRound != 7 && user->stopRound != 13) {
          EXPECT_EQ(driver->endReason(), uint32_t(F::kEndOutOfTurns)) << int(user->stopRound);
        }

        if (user->stopRound != 13) {
          // The first game: its statistics, then the map and the second game.
          if (leaveGameOver() != CAppFormStats::kFormId) {
            ADD_FAILURE() << "no statistics after a game, top form " << driver->topFormId();
            return end;
          }
          // The last game's figures are shown once: zeroed as shown.
          EXPECT_EQ(user->gameWinnings, 0u);
          EXPECT_EQ(user->lettersWon, 0);
          driver->command(1008);
          if (!until(CAppFormMap::kFormId)) {
            ADD_FAILURE() << "no map";
            return end;
          }
          auto* map = dynamic_cast<CAppFormMap*>(driver->topForm());
          EXPECT_TRUE(map && map->shownStop() == stop);
          driver->command(1007);
          if (!until(CAppGameForm::kFormId)) {
            ADD_FAILURE() << "no next game at the stop";
            return end;
          }
          continue;
        }
        if (stop % 2 == 1) {
          // The roadside round on the same game form.
          if (leaveGameOver() != CAppGameForm::kFormId || !driver->game() ||
              driver->game()->roundType() != F::kRoadside) {
            ADD_FAILURE() << "no roadside round, top form " << driver->topFormId();
            return end;
          }
          end.lettersBeforeRoadside[stop] = held;
          const bool play = plan.alternateRoadside ? stop % 4 == 1 : true;
          if (play) {
            if (!playRoadside()) {
              ADD_FAILURE() << "the roadside round did not end";
              return end;
            }
            // Solved: paid into the roadside score, not the journey's total.
            EXPECT_GT(user->roadsideRoundScore, 0u);
          } else {
            driver->game()->endGame(F::kEndRoadsideGivenUp);
            driver->frame();
            EXPECT_EQ(leaveGameOver(), CAppFormSouvenir::kFormId);
            EXPECT_EQ(user->roadsideRoundScore, 0u);
          }
          // Either way the round ends the letters collected for it and
          // counts nothing more into the journey.
          EXPECT_EQ(user->collectedCount(), 0u);
          held.clear();
          EXPECT_EQ(user->totalWinnings, total);
        } else if (leaveGameOver() != CAppFormSouvenir::kFormId) {
          ADD_FAILURE() << "no souvenir, top form " << driver->topFormId();
          return end;
        }
        if (driver->topFormId() != CAppFormSouvenir::kFormId) {
          ADD_FAILURE() << "no souvenir, top form " << driver->topFormId();
          return end;
        }
        EXPECT_TRUE(user->souvenirAt(uint32_t(stop)));
        for (int s = stop + 1; s < kStops; ++s) EXPECT_FALSE(user->souvenirAt(uint32_t(s))) << s;
        driver->command(1007);
        if (!until(CAppFormStats::kFormId)) {
          ADD_FAILURE() << "no statistics after the souvenir";
          return end;
        }
        auto* stats = dynamic_cast<CAppFormStats*>(driver->topForm());
        EXPECT_TRUE(stats && stats->journeyEnd() == (stop == kStops - 1));
        EXPECT_EQ(user->gameWinnings, 0u);
        EXPECT_EQ(user->roadsideRoundScore, 0u);
        if (stop == kStops - 1) {
          end.totalWinnings = user->totalWinnings;
          end.bestGameWinnings = user->bestGameWinnings;
          end.bestStopWinnings = user->bestStopWinnings;
          end.milesAtLastStop = user->milesAt();
          for (int s = 0; s < kStops; ++s) end.souvenirs[s] = user->souvenirAt(uint32_t(s));
          driver->command(1008);
          end.reachedEnd = until(CAppFormStats::kJourneyEndAlert);
          EXPECT_EQ(user->stopIndex, 0);
          EXPECT_EQ(user->stopRound, 0);
          EXPECT_FALSE(user->hasSavedGame());
          return end;
        }
        // On along the route to the next stop.
        driver->command(1008);
        if (!until(CAppFormMap::kFormId)) {
          ADD_FAILURE() << "no map after the statistics";
          return end;
        }
        auto* map = dynamic_cast<CAppFormMap*>(driver->topForm());
        if (!map) return end;
        EXPECT_EQ(map->shownStop(), stop + 1);
        EXPECT_TRUE(map->routeAnimating());
        driver->runUntil([&] { return !map->scrolling(); }, 300);
        driver->command(1007);
        if (!until(CAppGameForm::kFormId)) {
          ADD_FAILURE() << "no game at the next stop";
          return end;
        }
        break;
      }
      if (user->stopIndex != stop + 1) {
        ADD_FAILURE() << "the stop's games did not end";
        return end;
      }
    }
    return end;
  }

  // The checks of a journey's end that hold for any play.
  void expectJourneyEnded(const JourneyEnd& end) {
    EXPECT_TRUE(end.reachedEnd);
    for (int s = 0; s < kStops; ++s) EXPECT_TRUE(end.souvenirs[s]) << "souvenir " << s;
    EXPECT_EQ(end.milesAtLastStop, kMiles[kStops - 1]);
    // Every stop ended by its second game.
    for (int s = 0; s < kStops; ++s)
      EXPECT_TRUE(std::any_of(end.games.begin(), end.games.end(),
                              [s](const JourneyEnd::Game& g) { return g.stop == s && g.second; }))
          << s;
    uint32_t total = 0, bestGame = 0, bestStop = 0, first = 0;
    for (const JourneyEnd::Game& g : end.games) {
      total += g.bank;
      bestGame = std::max(bestGame, g.bank);
      if (!g.second) {
        first = g.bank;
      } else {
        bestStop = std::max(bestStop, first + g.bank);
        first = 0;
      }
    }
    EXPECT_EQ(end.totalWinnings, total);
    EXPECT_EQ(end.bestGameWinnings, bestGame);
    EXPECT_EQ(end.bestStopWinnings, bestStop);
    // After the journey the user form keeps the souvenirs and totals.
    CAppUserForm* user = driver->user();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->totalWinnings, total);
    for (int s = 0; s < kStops; ++s) EXPECT_TRUE(user->souvenirAt(uint32_t(s))) << s;
    EXPECT_EQ(user->collectedCount(), 0u);
  }
};

TEST_F(JourneyWhole, AloneFromTheFirstStopToTheJourneysEnd) {
  JourneyPlan plan;
  plan.contestants = 1;
  plan.seed = 7;
  const JourneyEnd end = playJourney(plan);
  expectJourneyEnded(end);
  // Every game alone is won to its bonus round: both banks count at every
  // stop, and each odd stop's roadside round finds the letters of two
  // games (three a game, as far as its puzzle has them).
  EXPECT_EQ(end.games.size(), size_t(2 * kStops));
  for (const JourneyEnd::Game& g : end.games) EXPECT_GT(g.bank, 0u) << g.stop;
  for (int s = 0; s < kStops; ++s) {
    if (s % 2 == 1) {
      EXPECT_FALSE(end.lettersBeforeRoadside[s].empty()) << s;
    }
  }
}

TEST_F(JourneyWhole, AlonePlayingAlongAGameOutOfTurnsGoesOnAtItsStop) {
  // Spinning and calling letters alone, a lost turn ends the game; the
  // stop's next game then starts at the round reached, until both games of
  // the stop are played.
  JourneyPlan plan;
  plan.contestants = 1;
  plan.seed = 2;
  plan.style = Style::kPlayAlong;
  plan.bonus = Bonus::kSolve;
  const JourneyEnd end = playJourney(plan);
  expectJourneyEnded(end);
  EXPECT_GT(end.games.size(), size_t(2 * kStops)) << "no game ran out of turns";
}

TEST_F(JourneyWhole, SavedAndResumedAtEveryStopItEndsAsNeverSaved) {
  JourneyPlan plan;
  plan.contestants = 1;
  plan.seed = 19;
  // Solving at once and giving up the bonus round: the person's play and
  // pay hang on no draw of the random sequence, which after a restart runs
  // on differently (the avatars' idle animations draw from it on timers a
  // saved game does not keep).
  const JourneyEnd never = playJourney(plan);
  ASSERT_TRUE(never.reachedEnd);
  // A fresh program for the same journey, saved once at every stop.
  driver.reset();
  driver = std::make_unique<gamedriver::GameDriver>();
  ASSERT_TRUE(driver->startApp());
  plan.saveEveryStop = true;
  plan.saveSeed = 2026;
  const JourneyEnd saved = playJourney(plan);
  EXPECT_EQ(saved.saves, kStops);
  expectJourneyEnded(saved);
  EXPECT_TRUE(saved == never);
  ASSERT_EQ(saved.games.size(), never.games.size());
  for (size_t i = 0; i < never.games.size(); ++i) {
    EXPECT_EQ(saved.games[i].stop, never.games[i].stop) << i;
    EXPECT_EQ(saved.games[i].bank, never.games[i].bank) << i;
  }
  for (int s = 0; s < kStops; ++s) {
    EXPECT_EQ(sorted(saved.lettersBeforeRoadside[s]), sorted(never.lettersBeforeRoadside[s])) << s;
  }
}

TEST_F(JourneyWhole, AgainstComputersTheWholeJourneyEnds) {
  JourneyPlan plan;
  plan.contestants = 3;
  plan.difficulty = 1;
  plan.seed = 23;
  plan.alternateRoadside = false;
  plan.style = Style::kPlayAlong;
  plan.bonus = Bonus::kSolve;
  const JourneyEnd end = playJourney(plan);
  expectJourneyEnded(end);
}

}  // namespace
