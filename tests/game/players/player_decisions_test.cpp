// The computer contestant's decisions over scripted random draws at the
// three skill levels: buy a vowel, spin or solve, buzzing in a toss-up,
// which letter it calls, and how fast it types a solution.
#include <string>

#include "game/forms/game/app_game_form.h"
#include "krf/core/krf_application.h"
#include "players_fixture.h"

namespace {

using namespace playertest;
using P = CAppGamePlayer;
using F = CAppGameForm;

class PlayerDecisions : public ::testing::Test {
 protected:
  void SetUp() override {
    // No application here: a contestant made bare reads no layout table
    // (an earlier test's table is gone with its application).
    gKRFLayoutTable = nullptr;
    KRSetRandomSource(&scripted);
    setScript({});
  }
  void TearDown() override { KRSetRandomSource(nullptr); }
};

P::Situation turn(uint8_t skill, int32_t score, uint32_t shown) {
  P::Situation s;
  s.roundType = F::kNormal;
  s.phase = F::kPhaseTurn;
  s.current = true;
  s.skill = skill;
  s.roundScore = score;
  s.percentShown = shown;
  return s;
}

TEST_F(PlayerDecisions, MainRoundTurnBuysSolvesOrSpins) {
  struct Case {
    const char* name;
    P::Situation s;
    std::vector<int> draws;
    P::Move want;
    size_t drawn;  // random numbers taken
  } cases[] = {
      // Buying a vowel: above 250, below skill 60, a draw under 5.
      {"skill 15 buys with 251", turn(15, 251, 0), {4}, P::kMoveBuyVowel, 1},
      {"skill 40 buys with 251", turn(40, 251, 0), {0}, P::kMoveBuyVowel, 1},
      {"skill 40 draws 5: spins", turn(40, 251, 0), {5, 0}, P::kMoveSpin, 1},
      {"skill 65 never buys", turn(65, 5000, 0), {0}, P::kMoveSpin, 0},
      {"exactly 250 never buys", turn(15, 250, 0), {0}, P::kMoveSpin, 0},
      // Solving: the hidden share below skill and a draw above 5.
      {"skill 65, 36% hidden, draws 6: solves", turn(65, 0, 64), {6}, P::kMoveSolve, 1},
      {"skill 65, 36% hidden, draws 5: spins", turn(65, 0, 64), {5}, P::kMoveSpin, 1},
      {"skill 65, 65% hidden: no draw, spins", turn(65, 0, 35), {9}, P::kMoveSpin, 0},
      {"skill 40, 39% hidden, draws 9: solves", turn(40, 0, 61), {9}, P::kMoveSolve, 1},
      {"skill 15, 15% hidden: spins", turn(15, 0, 85), {9}, P::kMoveSpin, 0},
      {"skill 15, 14% hidden, draws 7: solves", turn(15, 0, 86), {7}, P::kMoveSolve, 1},
      {"skill 15 with money: vowel draw fails, then solves", turn(15, 900, 90), {5, 8}, P::kMoveSolve, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setScript(c.draws);
    EXPECT_EQ(P::decide(c.s), c.want);
    EXPECT_EQ(draws(), c.drawn);
  }
}

TEST_F(PlayerDecisions, TurnWaitsAndFallsBackToSolving) {
  P::Situation noVowels = turn(15, 900, 0);
  noVowels.vowelsAllowed = false;
  P::Situation noSpin = turn(40, 0, 0);
  noSpin.spinAllowed = false;
  P::Situation notCurrent = turn(40, 0, 99);
  notCurrent.current = false;
  P::Situation busy = turn(40, 0, 99);
  busy.captionBusy = true;
  P::Situation covered = turn(40, 0, 99);
  covered.interactive = false;
  struct Case {
    const char* name;
    P::Situation s;
    std::vector<int> draws;
    P::Move want;
  } cases[] = {
      {"no vowel left: the vowel draw is spent, then spins", noVowels, {0}, P::kMoveSpin},
      {"no consonant left: solves", noSpin, {}, P::kMoveSolve},
      {"not its turn", notCurrent, {9}, P::kMoveNone},
      {"the caption strip is busy", busy, {9}, P::kMoveNone},
      {"a form covers the game", covered, {9}, P::kMoveNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setScript(c.draws);
    EXPECT_EQ(P::decide(c.s), c.want);
  }
}

TEST_F(PlayerDecisions, LetterPhasesAndTyping) {
  struct Case {
    const char* name;
    uint32_t roundType, phase;
    bool current, busy;
    P::Move want;
  } cases[] = {
      {"vowel phase", F::kJackpot, F::kPhaseVowel, true, false, P::kMoveCallVowel},
      {"vowel phase waits for the caption", F::kJackpot, F::kPhaseVowel, true, true, P::kMoveNone},
      {"consonant phase", F::kMystery, F::kPhaseConsonant, true, false, P::kMoveCallConsonant},
      {"consonant phase waits for the caption", F::kMystery, F::kPhaseConsonant, true, true, P::kMoveNone},
      {"another's consonant", F::kNormal, F::kPhaseConsonant, false, false, P::kMoveNone},
      {"solving types", F::kNormal, F::kPhaseSolving, true, true, P::kMoveType},
      {"toss-up solving types for the current", F::kTossUp, F::kPhaseSolving, true, false, P::kMoveType},
      {"toss-up solving: others wait", F::kTossUp, F::kPhaseSolving, false, false, P::kMoveNone},
      {"reveal phase: nothing", F::kNormal, F::kPhaseReveal, true, false, P::kMoveNone},
      {"wheels: nothing", F::kNormal, F::kPhaseWheels, true, false, P::kMoveNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    P::Situation s = turn(40, 0, 0);
    s.roundType = c.roundType;
    s.phase = c.phase;
    s.current = c.current;
    s.captionBusy = c.busy;
    setScript({});
    EXPECT_EQ(P::decide(s), c.want);
    EXPECT_EQ(draws(), 0u);
  }
}

TEST_F(PlayerDecisions, TossUpBuzzOnceTheShownSharePassesTheSkill) {
  struct Case {
    const char* name;
    uint8_t skill;
    uint32_t shown;
    int draw;
    P::Move want;
    size_t drawn;
  } cases[] = {
      {"skill 70 at 30%: hidden 70 is not below 70", 70, 30, 9, P::kMoveNone, 0},
      {"skill 70 at 31%, draws 6: buzzes", 70, 31, 6, P::kMoveBuzz, 1},
      {"skill 70 at 31%, draws 5: waits", 70, 31, 5, P::kMoveNone, 1},
      {"skill 65 at 36%, draws 9", 65, 36, 9, P::kMoveBuzz, 1},
      {"skill 65 at 35%", 65, 35, 9, P::kMoveNone, 0},
      {"skill 40 at 61%, draws 6", 40, 61, 6, P::kMoveBuzz, 1},
      {"skill 40 at 60%", 40, 60, 9, P::kMoveNone, 0},
      {"skill 15 at 86%, draws 7", 15, 86, 7, P::kMoveBuzz, 1},
      {"skill 15 at 85%", 15, 85, 9, P::kMoveNone, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    P::Situation s = turn(c.skill, 0, c.shown);
    s.roundType = F::kTossUp;
    // Any contestant may buzz, also behind a busy caption or a message.
    s.current = false;
    s.captionBusy = true;
    s.interactive = false;
    // Only when the buzz decision is due.
    s.buzzCheckDue = true;
    setScript({c.draw});
    EXPECT_EQ(P::decide(s), c.want);
    EXPECT_EQ(draws(), c.drawn);
    s.buzzCheckDue = false;
    setScript({c.draw});
    EXPECT_EQ(P::decide(s), P::kMoveNone);
    EXPECT_EQ(draws(), 0u);
  }
}

constexpr char16_t kVowels[] = u"AEIOU";
constexpr char16_t kConsonants[] = u"BCDFGHJKLMNPQRSTVWXYZ";

uint32_t mask(const std::u16string& letters) {
  uint32_t m = 0;
  for (char16_t c : letters) m |= 1u << (c - u'A');
  return m;
}

TEST_F(PlayerDecisions, LetterChoiceBySkill) {
  // The puzzle holds E and O; draw 1: the first pick (index), draw 2: the
  // skill test (below skill: a letter in the puzzle), then the retries.
  struct Case {
    const char* name;
    const char16_t* letters;
    int count;
    const char16_t* called;
    uint32_t inPuzzle;
    uint8_t skill;
    std::vector<int> draws;
    char16_t want;
  } cases[] = {
      {"skill 15, draws 30: a miss, A is outside", kVowels, 5, u"", mask(u"EO"), 15, {0, 30}, u'A'},
      {"skill 40, draws 30: a hit, retries from A to E", kVowels, 5, u"", mask(u"EO"), 40, {0, 30, 1}, u'E'},
      {"skill 65, draws 30: a hit, O at once", kVowels, 5, u"", mask(u"EO"), 65, {3, 30}, u'O'},
      {"skill 65, draws 70: a miss, retries past E and O to U", kVowels, 5, u"", mask(u"EO"), 65, {1, 70, 3, 4},
       u'U'},
      {"skill 40, draws 14: a hit, skips the called E", kVowels, 5, u"E", mask(u"EO"), 40, {1, 14, 3}, u'O'},
      {"every vowel left is in the puzzle: whatever the skill draw", kVowels, 5, u"AIU", mask(u"EO"), 15,
       {0, 99, 2, 4, 1}, u'E'},
      {"consonants, skill 65, draws 64: T was called, C", kConsonants, 21, u"RSTLN", mask(u"TRHC"), 65, {15, 64, 1}, u'C'},
      {"consonants, skill 15, draws 15: a miss, B", kConsonants, 21, u"", mask(u"TRHC"), 15, {0, 15}, u'B'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setScript(c.draws);
    EXPECT_EQ(P::chooseLetter(c.letters, c.count, c.called, c.inPuzzle, c.skill), c.want);
    EXPECT_EQ(draws(), c.draws.size());
  }
}

TEST_F(PlayerDecisions, LetterChoiceIsBoundedAndFallsBackToAFreeLetter) {
  struct Case {
    const char* name;
    const char16_t* called;
    uint32_t inPuzzle;
    std::vector<int> draws;  // then 0 for ever
    char16_t want;
  } cases[] = {
      // Wanting a hit with none in the puzzle used to retry for ever.
      {"no vowel in the puzzle, a hit wanted: a free one", u"", 0, {2, 0}, u'I'},
      {"every hit called: a free letter, not a called one", u"EO", mask(u"EO"), {1, 0}, u'A'},
      {"every vowel called: still an answer", u"AEIOU", mask(u"EO"), {1, 0}, u'E'},
      // A source that keeps drawing a letter that never qualifies.
      {"a stuck source: the next qualifying letter in order", u"", mask(u"U"), {0, 0}, u'U'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setScript(c.draws);
    EXPECT_EQ(P::chooseLetter(kVowels, 5, c.called, c.inPuzzle, 40), c.want);
    EXPECT_LE(draws(), 1002u);
  }
}

TEST_F(PlayerDecisions, TypingSpeed) {
  struct Case {
    const char* name;
    std::vector<uint32_t> frames;
    std::vector<bool> typed;
  } cases[] = {
      {"2-tick frames: a letter every 11th frame", {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
       {false, false, false, false, false, false, false, false, false, false, true}},
      {"10-tick frames: every third", {10, 10, 10, 10, 10, 10}, {false, false, true, false, false, true}},
      {"a long frame counts 50 at most", {500, 20}, {true, false}},
      {"exactly 21", {21, 21}, {true, true}},
      {"20 is not yet", {20, 1}, {false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    P p;
    for (size_t i = 0; i < c.frames.size(); ++i) EXPECT_EQ(p.advanceTyping(c.frames[i]), c.typed[i]) << i;
  }
  P p;
  p.advanceTyping(500);
  EXPECT_EQ(p.typingTimer(), 0u);  // restarts from 0, the overshoot dropped
}

// A toss-up's buzz is decided on a fixed cadence of the game's ticks, one
// decision every 50 ticks whatever the frame rate: a second of the turn
// phase gives two decisions at 1, 2, 10 or 50 ticks a frame alike.
TEST_F(PlayerDecisions, TossUpBuzzIsDecidedEveryFiftyTicksAtAnyFrameRate) {
  for (uint32_t perFrame : {1u, 2u, 7u, 10u, 25u, 50u}) {
    SCOPED_TRACE(perFrame);
    P p;
    int due = 0;
    uint32_t ticks = 0;
    for (; ticks + perFrame <= 350; ticks += perFrame) due += p.advanceBuzzCheck(perFrame, true) ? 1 : 0;
    EXPECT_EQ(due, int(ticks / P::kBuzzCheckTicks));
  }
  // A long frame counts 50 at most; leaving the turn phase starts the count
  // again.
  P p;
  EXPECT_TRUE(p.advanceBuzzCheck(500, true));
  EXPECT_EQ(p.buzzTimer(), 0u);
  EXPECT_FALSE(p.advanceBuzzCheck(40, true));
  EXPECT_FALSE(p.advanceBuzzCheck(20, false));
  EXPECT_EQ(p.buzzTimer(), 0u);
  EXPECT_FALSE(p.advanceBuzzCheck(40, true));
  EXPECT_TRUE(p.advanceBuzzCheck(10, true));
}

}  // namespace
