// Whole games through the game driver: the person's plain strategy (buzz
// or solve at once, choose the first free letters in the bonus round and
// then type or give up), and a log of every round's outcome for checks
// worked out from the rules.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/board/app_game_board.h"
#include "game/forms/game/app_game_form.h"
#include "game/players/app_game_player.h"
#include "game/gadgets/app_gadget_mybutton.h"
#include "tests/support/game_driver.h"

namespace playtest {

using F = CAppGameForm;

// One round as it ended.
struct RoundEnd {
  uint16_t number = 0;
  uint32_t type = 0;
  int winner = -1;               // whose bank grew by the round's pay, -1 none
  int32_t pay = 0;               // that growth
  int32_t scoreBeforePay = 0;    // the winner's round score on the frame before
  bool typed = false;            // solved by typing (the frame before was solving)
  std::u16string lettersCalled;  // the round's letters called at its end
  std::u16string shown, answer;  // the board at its end
};

struct GameLog {
  std::vector<RoundEnd> rounds;
  // Mystery prizes: 10,000 straight into a bank during a round.
  int mysteryWins = 0;
  bool finished = false;
};

// What the person does in the bonus round once its letters are chosen.
enum class Bonus { kSolve, kGiveUp };

// How the person plays the other rounds: buzz in and solve at once, or
// play along (buzz once half the puzzle shows; in a main round buy a vowel
// with money, spin and call consonants in a fixed order, and solve once
// half the puzzle shows or nothing else is left).
enum class Style { kSolveAtOnce, kPlayAlong };

// Every letter called in a round is called once.
inline bool distinctLetters(const std::u16string& letters) {
  std::u16string s = letters;
  std::sort(s.begin(), s.end());
  return std::adjacent_find(s.begin(), s.end()) == s.end();
}

class PlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver = std::make_unique<gamedriver::GameDriver>();
    ASSERT_TRUE(driver->startApp());
  }
  void TearDown() override { driver.reset(); }

  // The person's move for this frame; true when it acted.
  // The first letter of the order not called in the round, or 0.
  char16_t firstFree(const char16_t* order) const {
    const std::u16string called = driver->lettersCalled();
    for (const char16_t* p = order; *p; ++p)
      if (called.find(*p) == std::u16string::npos) return *p;
    return 0;
  }
  bool enabled(uint16_t button) const {
    CAppGadgetMyButton* b = driver->game()->button(button);
    return b && b->isEnabled();
  }

  bool personActs(Bonus bonus, Style style = Style::kSolveAtOnce) {
    CAppGameForm* g = driver->game();
    if (!g || driver->topForm() != g) return false;
    const bool mine = g->currentPlayer() == 0;
    const bool tossUp = g->roundType() == F::kTossUp;
    const int shown = g->board() ? g->board()->percentShown() : 0;
    const bool main = !tossUp && g->roundType() != F::kBonus && g->roundType() != F::kRoadside;
    if (style == Style::kPlayAlong && main && mine) {
      switch (g->phase()) {
        case F::kPhaseTurn:
          if (shown >= 50) return driver->solveNow();
          if (g->vowelsLeft() && enabled(F::kVowelButton) && firstFree(u"EAIOU")) {
            driver->press(F::kVowelButton);
            return true;
          }
          if (enabled(F::kSpinButton)) {
            driver->press(F::kSpinButton);
            return true;
          }
          return driver->solveNow();
        case F::kPhasePower:
          // Stops the meter once it has run a little.
          if (g->power() < 40) return false;
          driver->press(F::kSpinButton);
          return true;
        case F::kPhaseVowel:
          if (char16_t v = firstFree(u"EAIOU")) driver->type(v);
          return true;
        case F::kPhaseConsonant:
          if (char16_t c = firstFree(u"TNSRLHDCMPBGFYWKVXZJQ")) driver->type(c);
          return true;
        default:
          break;
      }
    }
    switch (g->phase()) {
      case F::kPhaseTurn:
        if (style == Style::kPlayAlong && tossUp && shown < 50) return false;
        return driver->solveNow();
      case F::kPhaseBonusLetters: {
        // The first free consonants, then the first free vowel.
        const std::u16string called = driver->lettersCalled();
        const char16_t* order = g->bonusConsonantsChosen() < (g->player(0)->prizeToken() ? 4 : 3)
                                    ? u"BCDFGHJKMPQVWXYZ"
                                    : u"AEIOU";
        for (const char16_t* p = order; *p; ++p) {
          if (called.find(*p) != std::u16string::npos) continue;
          driver->type(*p);
          return true;
        }
        return false;
      }
      case F::kPhaseSolving:
        if (g->currentPlayer() != 0 || g->roundType() != F::kBonus) return false;
        if (bonus == Bonus::kGiveUp) {
          driver->command(F::kCmdGiveUp);
          return true;
        }
        return driver->typeSolution() > 0;
      default:
        return false;
    }
  }

  // Plays the open game to its end (the game-over form), logging each
  // round; false when it did not end within the limit.
  bool playToEnd(GameLog& log, Bonus bonus = Bonus::kGiveUp, Style style = Style::kSolveAtOnce,
                 int limit = 200000) {
    CAppGameForm* g = driver->game();
    if (!g) return false;
    int32_t banks[3] = {driver->bank(0), driver->bank(1), driver->bank(2)};
    int32_t scores[3] = {};
    uint32_t lastPhase = g->phase();
    const bool ended = driver->runUntil(
        [&] {
          CAppGameForm* game = driver->game();
          if (!game) return true;
          const uint32_t phase = game->phase();
          for (int i = 0; i < game->playerCount(); ++i) {
            const int32_t bank = driver->bank(i);
            if (bank != banks[i] && phase != F::kPhaseRoundOver) {
              // Only the mystery prize pays a bank during a round.
              EXPECT_EQ(bank - banks[i], 10000) << "contestant " << i << " in round " << game->roundNumber();
              ++log.mysteryWins;
              banks[i] = bank;
            }
          }
          if (phase == F::kPhaseRoundOver && lastPhase != F::kPhaseRoundOver) {
            RoundEnd r;
            r.number = game->roundNumber();
            r.type = game->roundType();
            r.lettersCalled = driver->lettersCalled();
            r.shown = driver->boardShown();
            r.answer = driver->boardAnswer();
            for (int i = 0; i < game->playerCount(); ++i) {
              const int32_t bank = driver->bank(i);
              if (bank != banks[i]) {
                EXPECT_EQ(r.winner, -1) << "two banks grew in round " << r.number;
                r.winner = i;
                r.pay = bank - banks[i];
                r.scoreBeforePay = scores[i];
                r.typed = lastPhase == F::kPhaseSolving;
                banks[i] = bank;
              }
            }
            log.rounds.push_back(r);
          }
          if (phase != F::kPhaseRoundOver)
            for (int i = 0; i < game->playerCount(); ++i) scores[i] = game->player(i)->roundScore();
          lastPhase = phase;
          if (driver->gameOver()) return true;
          if (everyFrame) {
            everyFrame();
            game = driver->game();
            if (!game) return true;
          }
          personActs(bonus, style);
          return false;
        },
        limit);
    log.finished = ended && driver->gameOver();
    if (!log.finished) {
      CAppGameForm* game = driver->game();
      ADD_FAILURE() << "the game did not end: frames " << driver->framesRun() << ", top form " << driver->topFormId()
                    << (game ? "" : ", no game form") << ", round " << (game ? game->roundNumber() : 0) << ", phase "
                    << (game ? game->phase() : 0) << ", current " << (game ? game->currentPlayer() : 0);
    }
    return log.finished;
  }

  std::unique_ptr<gamedriver::GameDriver> driver;
  // Runs on every frame before the person moves (a test's own step, such as
  // saving and resuming the game).
  std::function<void()> everyFrame;
};

// The checks every round of every game meets.
inline void expectRoundsByTheRules(const GameLog& log) {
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
inline void expectBanksAddUp(const gamedriver::GameDriver& d, const GameLog& log, int contestants) {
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

}  // namespace playtest
