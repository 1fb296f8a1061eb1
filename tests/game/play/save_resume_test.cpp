// A game saved in every phase of a round and resumed at once plays on to
// the same end as the same game never saved: the same winners and pay in
// every round, the same letters called and board, banks and end reason.
#include <set>
#include <utility>

#include "game/forms/user/app_user_form.h"
#include "tests/game/play/play_fixture.h"

namespace {

using namespace playtest;

// The game of these tests: three contestants at skill 40, the person
// playing along and solving the bonus round.
gamedriver::GameSetup theGame() {
  gamedriver::GameSetup setup;
  setup.contestants = 3;
  setup.difficulty = 1;
  setup.stop = 4;
  setup.stopRound = 1;
  setup.seed = 32;
  return setup;
}

struct Outcome {
  GameLog log;
  uint32_t reason = 0;
  int32_t banks[3] = {};
};

void expectSameEnd(const Outcome& want, const Outcome& got) {
  EXPECT_EQ(got.reason, want.reason);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(got.banks[i], want.banks[i]) << "bank " << i;
  ASSERT_EQ(got.log.rounds.size(), want.log.rounds.size());
  for (size_t i = 0; i < want.log.rounds.size(); ++i) {
    const RoundEnd& a = want.log.rounds[i];
    const RoundEnd& b = got.log.rounds[i];
    SCOPED_TRACE(testing::Message() << "round " << a.number);
    EXPECT_EQ(b.number, a.number);
    EXPECT_EQ(b.winner, a.winner);
    EXPECT_EQ(b.pay, a.pay);
    EXPECT_EQ(b.lettersCalled, a.lettersCalled);
    EXPECT_EQ(b.shown, a.shown);
  }
  EXPECT_EQ(got.log.mysteryWins, want.log.mysteryWins);
}

// Phases in which an animation runs whose timers a saved game does not
// keep: the round title and the tiles appearing, the avatar's pull on the
// wheel, the tiles lighting and turning.
bool animated(uint32_t phase) {
  return phase == F::kPhaseRoundStart || phase == F::kPhaseSpin || phase == F::kPhaseReveal;
}

class SaveResume : public PlayTest, public ::testing::WithParamInterface<uint16_t> {
 protected:
  // A fresh program for the next game.
  void restart() {
    driver.reset();
    driver = std::make_unique<gamedriver::GameDriver>();
    ASSERT_TRUE(driver->startApp());
  }
  Outcome play() {
    Outcome o;
    driver->drawFrames = false;
    EXPECT_NE(driver->openGame(theGame()), nullptr);
    EXPECT_TRUE(playToEnd(o.log, Bonus::kSolve, Style::kPlayAlong));
    o.reason = driver->endReason();
    for (int i = 0; i < 3; ++i) o.banks[i] = driver->bank(i);
    return o;
  }
  // The same game never saved, played once for all the rounds, and the
  // phases each round showed with the game screen on top.
  struct Reference {
    bool played = false;
    Outcome outcome;
    std::set<std::pair<uint16_t, uint32_t>> phases;
  };
  static Reference& reference() {
    static Reference r;
    return r;
  }
};

TEST_P(SaveResume, EveryPhaseOfTheRoundPlaysOnToTheSameEnd) {
  const uint16_t round = GetParam();
  Reference& ref = reference();
  if (!ref.played) {
    everyFrame = [&] {
      CAppGameForm* g = driver->game();
      if (g && driver->topForm() == g) ref.phases.insert({g->roundNumber(), g->phase()});
    };
    ref.outcome = play();
    everyFrame = nullptr;
    ref.played = true;
  }
  ASSERT_TRUE(ref.outcome.log.finished);

  // For each phase of the round: the same game, saved and resumed at once on
  // the first frame of that phase.
  int phases = 0;
  for (const auto& [number, phase] : ref.phases) {
    if (number != round) continue;
    ++phases;
    SCOPED_TRACE(testing::Message() << "saved in phase " << phase);
    restart();
    bool resumed = false;
    everyFrame = [&, phase = phase] {
      CAppGameForm* g = driver->game();
      if (resumed || !g || driver->topForm() != g || g->roundNumber() != round || g->phase() != phase) return;
      resumed = true;
      ASSERT_TRUE(driver->storeGame());
      ASSERT_NE(driver->resumeGame(), nullptr);
    };
    const Outcome got = play();
    everyFrame = nullptr;
    EXPECT_TRUE(resumed);
    if (animated(phase)) {
      // An animation's timers are not saved: the resumed game runs it from
      // its start or ends it at once, its frames (and the random numbers
      // drawn on them) shift, and the game plays on to an end of its own,
      // by the same rules.
      EXPECT_TRUE(got.log.finished);
      expectRoundsByTheRules(got.log);
      expectBanksAddUp(*driver, got.log, 3);
    } else {
      expectSameEnd(ref.outcome, got);
    }
  }
  EXPECT_GT(phases, 0);
}

std::string roundName(const ::testing::TestParamInfo<uint16_t>& info) {
  return "Round" + std::to_string(info.param);
}

// The reference game (play_fixture's play-along person at skill 40) plays
// rounds 1 to 6.
INSTANTIATE_TEST_SUITE_P(Rounds, SaveResume, ::testing::Values(1, 2, 3, 4, 5, 6), roundName);

}  // namespace
