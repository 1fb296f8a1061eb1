// The letter board: where the tiles lie, when they appear, light and turn,
// the toss-up's random letters, a typed solution, the puzzle's questions,
// drawing and saving.
#include <gtest/gtest.h>

#include "game/forms/game/app_game_form.h"
#include "krf/core/krf_stream.h"
#include "tests/game/board/board_rig.h"

namespace boardtest {
namespace {

using T = CAppGameBoardTile;

TEST_F(BoardTest, TilesLieOnTheFourRowsCentredOnTheGrid) {
  struct Case {
    int cell;
    int16_t x, y;
  } cases[] = {
      {0, 32, 44},   // row 1 starts one cell step right of rows 2 and 3
      {11, 197, 44}, {12, 17, 62}, {25, 212, 62}, {26, 17, 80}, {39, 212, 80},
      {40, 32, 98},  // row 4 likewise
      {51, 197, 98},
  };
  std::initializer_list<std::pair<int, char16_t>> at = {{0, u'A'},  {11, u'B'}, {12, u'C'}, {25, u'D'},
                                                         {26, u'E'}, {39, u'F'}, {40, u'G'}, {51, u'H'}};
  set(cells(at));
  ASSERT_EQ(board->tileCount(), 8);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(board->tile(uint32_t(i))->x(), cases[i].x) << "cell " << cases[i].cell;
    EXPECT_EQ(board->tile(uint32_t(i))->y(), cases[i].y) << "cell " << cases[i].cell;
  }
}

TEST_F(BoardTest, AnAnswerLaidOutGivesATilePerCharacterInCellOrder) {
  set(laidOut(u"ROCK 'N' ROLL"));
  EXPECT_EQ(board->tileCount(), 11);
  EXPECT_EQ(board->letterCount(), 9);
  EXPECT_EQ(board->lettersUnrevealed(), 9);
  std::u16string letters;
  int marks = 0;
  for (uint32_t i = 0; i < board->tileCount(); ++i) {
    letters += board->tile(i)->letter();
    if (board->tile(i)->isMark()) {
      ++marks;
      EXPECT_EQ(board->tile(i)->shownLetter(), board->tile(i)->letter());
    }
  }
  EXPECT_EQ(letters, u"ROCK'N'ROLL");
  EXPECT_EQ(marks, 2);
}

TEST_F(BoardTest, TilesAppearInTileOrderTenTicksApart) {
  // The first tile lies in cell 30: delays count tiles, not cells.
  set(cells({{30, u'A'}, {31, u'!'}, {45, u'B'}}));
  EXPECT_EQ(board->state(), CAppGameBoard::kAppearing);
  std::vector<uint32_t> delays;
  for (uint32_t i = 0; i < board->tileCount(); ++i) delays.push_back(board->tile(i)->timer());
  EXPECT_EQ(delays, (std::vector<uint32_t>{10, 20, 30}));
  frame(9);
  EXPECT_EQ(states(), (std::vector<uint32_t>{T::kAppearing, T::kAppearing, T::kAppearing}));
  frame(1);
  EXPECT_EQ(states(), (std::vector<uint32_t>{T::kHidden, T::kAppearing, T::kAppearing}));
  // A long frame counts at most 10 ticks; the mark appears shown.
  frame(200);
  EXPECT_EQ(states(), (std::vector<uint32_t>{T::kHidden, T::kShown, T::kAppearing}));
  EXPECT_EQ(board->state(), CAppGameBoard::kAppearing);
  frame(10);
  EXPECT_EQ(states(), (std::vector<uint32_t>{T::kHidden, T::kShown, T::kHidden}));
  EXPECT_TRUE(board->isIdle());
  EXPECT_GT(app->idleResets, 0);
}

TEST_F(BoardTest, ACalledLetterLightsEightyTicksApartThenTurnsThirtyApart) {
  setShown(cells({{12, u'A'}, {13, u'B'}, {14, u'A'}, {15, u'A'}}));
  const uint32_t t0 = now();
  EXPECT_EQ(board->revealLetter(u'A', false), 3);
  EXPECT_EQ(board->state(), CAppGameBoard::kLighting);
  EXPECT_EQ(states(), (std::vector<uint32_t>{T::kLitPending, T::kHidden, T::kLitPending, T::kLitPending}));
  EXPECT_EQ(board->tile(0)->timer(), t0 + 30);
  EXPECT_EQ(board->tile(2)->timer(), t0 + 110);
  EXPECT_EQ(board->tile(3)->timer(), t0 + 190);
  EXPECT_EQ(board->nextRevealTick(), t0 + 270);
  EXPECT_EQ(board->lettersUnrevealed(), 1);
  frame(29);
  EXPECT_EQ(board->tile(0)->state(), T::kLitPending);
  frame(1);
  EXPECT_EQ(board->tile(0)->state(), T::kLit);
  while (now() < t0 + 190) frame(10);
  // The frame that lights the last tile schedules the turns.
  const uint32_t t1 = now();
  EXPECT_EQ(board->state(), CAppGameBoard::kTurning);
  EXPECT_EQ(board->tile(0)->timer(), t1 + 30);
  EXPECT_EQ(board->tile(2)->timer(), t1 + 60);
  EXPECT_EQ(board->tile(3)->timer(), t1 + 90);
  frame(30);
  EXPECT_EQ(states(), (std::vector<uint32_t>{T::kShown, T::kHidden, T::kTurning, T::kTurning}));
  frame(60);
  EXPECT_EQ(states(), (std::vector<uint32_t>{T::kShown, T::kHidden, T::kShown, T::kShown}));
  EXPECT_TRUE(board->isIdle());
}

TEST_F(BoardTest, RevealsQueueAndCountShownTilesWithoutLightingThem) {
  setShown(cells({{12, u'A'}, {13, u'B'}, {14, u'A'}}));
  const uint32_t t0 = now();
  EXPECT_EQ(board->revealLetter(u'A', false), 2);
  frame(2);
  // The second letter queues behind the first letter's last tile.
  EXPECT_EQ(board->revealLetter(u'B', false), 1);
  EXPECT_EQ(board->tile(1)->timer(), t0 + 30 + 160);
  // Started now, it would not.
  EXPECT_EQ(board->revealLetter(u'B', true), 1);
  EXPECT_EQ(board->tile(1)->timer(), now() + 30);
  runToIdle();
  // Shown tiles still count and still move the chain on.
  const uint32_t t1 = now();
  EXPECT_EQ(board->revealLetter(u'A', true), 2);
  EXPECT_EQ(states(), (std::vector<uint32_t>{T::kShown, T::kShown, T::kShown}));
  EXPECT_TRUE(board->isIdle()) << "nothing to light: the board stays idle";
  EXPECT_EQ(board->nextRevealTick(), t1 + 30 + 160);
  EXPECT_EQ(board->revealLetter(u'Z', false), 0);
}

TEST_F(BoardTest, GivenLettersLightInCellOrderAndEachTileCountsOnce) {
  setShown(laidOut(u"SALTY TEA"));
  const uint32_t t0 = now();
  // "T" twice and a space: the T tiles count once each.
  EXPECT_EQ(board->revealLetters(u"TSTE "), 4);
  std::vector<uint32_t> timers;
  for (uint32_t i = 0; i < board->tileCount(); ++i)
    if (board->tile(i)->state() == T::kLitPending) timers.push_back(board->tile(i)->timer() - t0);
  EXPECT_EQ(timers, (std::vector<uint32_t>{30, 110, 190, 270}));
  EXPECT_EQ(board->revealLetters(u""), 0);
}

TEST_F(BoardTest, ATossUpUncoversRandomLettersAndTurnsTheLastBeforeItCountsAsSolved) {
  setShown(cells({{12, u'A'}, {13, u'B'}, {14, u'C'}}));
  board->setRandomReveal(true);
  // Picks 1, then 1 again (done) and 2, then 0.
  RandomScript::set({1, 1, 2, 0});
  frame(2);
  EXPECT_EQ(board->state(), CAppGameBoard::kLighting);
  EXPECT_EQ(board->tile(1)->state(), T::kLitPending);
  EXPECT_EQ(board->tile(1)->timer(), now() + 80);
  runToIdle();
  EXPECT_EQ(board->tile(1)->state(), T::kShown);
  frame(2);
  EXPECT_EQ(board->tile(2)->state(), T::kLitPending);
  runToIdle();
  frame(2);
  EXPECT_EQ(board->tile(0)->state(), T::kLitPending);
  EXPECT_EQ(board->lettersUnrevealed(), 0);
  // Every tile is done, yet the last letter has not shown: not solved yet.
  EXPECT_FALSE(board->isSolved());
  int frames = 0;
  while (!board->isSolved() && frames++ < 1000) frame(2);
  EXPECT_EQ(states(), (std::vector<uint32_t>{T::kShown, T::kShown, T::kShown}));
  EXPECT_TRUE(board->isIdle());
  // Solved: nothing more is picked.
  frame(2);
  EXPECT_TRUE(board->isIdle());
}

TEST_F(BoardTest, TypingASolutionMovesTheCursorOverTheHiddenTiles) {
  setShown(cells({{12, u'C'}, {13, u'A'}, {14, u'T'}, {15, u'!'}}));
  board->revealLetter(u'A', true);
  board->finishReveals();
  board->beginSolveEntry();
  EXPECT_EQ(board->state(), CAppGameBoard::kSolveEntry);
  EXPECT_EQ(board->entryCursor(), 0);
  EXPECT_EQ(states(), (std::vector<uint32_t>{T::kCursor, T::kShown, T::kHidden, T::kShown}));
  // With nothing typed the delete key keeps the cursor and says so.
  EXPECT_TRUE(board->backspace());
  EXPECT_EQ(board->entryCursor(), 0);
  EXPECT_TRUE(board->typeLetter(u'C'));
  EXPECT_EQ(board->entryCursor(), 2);
  // Back to the typed tile, which is the cursor again: nothing typed remains.
  EXPECT_TRUE(board->backspace());
  EXPECT_EQ(board->entryCursor(), 0);
  EXPECT_EQ(board->tile(0)->state(), T::kCursor);
  EXPECT_EQ(board->tile(2)->state(), T::kHidden);
  EXPECT_TRUE(board->typeLetter(u'C'));
  // The last free cell: false, the cursor rests on the board's last tile.
  EXPECT_FALSE(board->typeLetter(u'T'));
  EXPECT_EQ(board->entryCursor(), 3);
  EXPECT_TRUE(board->isSolved());
  // Taking back a full entry takes back its last letter only.
  EXPECT_FALSE(board->backspace());
  EXPECT_EQ(states(), (std::vector<uint32_t>{T::kTyped, T::kShown, T::kCursor, T::kShown}));
  EXPECT_FALSE(board->isSolved());
  EXPECT_FALSE(board->typeLetter(u'X'));
  EXPECT_FALSE(board->isSolved());
  board->clearTyped();
  EXPECT_TRUE(board->isIdle());
  EXPECT_EQ(states(), (std::vector<uint32_t>{T::kHidden, T::kShown, T::kHidden, T::kShown}));
  EXPECT_EQ(board->tile(0)->shownLetter(), u' ');
}

TEST_F(BoardTest, BackspaceGoesBackToTheClosestTypedTile) {
  setShown(cells({{12, u'A'}, {13, u'B'}, {14, u'C'}}));
  board->beginSolveEntry();
  EXPECT_TRUE(board->typeLetter(u'A'));
  EXPECT_TRUE(board->typeLetter(u'B'));
  EXPECT_EQ(board->entryCursor(), 2);
  EXPECT_FALSE(board->backspace());  // "A" is still typed before the cursor
  EXPECT_EQ(board->entryCursor(), 1);
  EXPECT_EQ(states(), (std::vector<uint32_t>{T::kTyped, T::kCursor, T::kHidden}));
  EXPECT_EQ(board->tile(1)->shownLetter(), u' ');
  EXPECT_TRUE(board->backspace());
  EXPECT_EQ(board->entryCursor(), 0);
  EXPECT_EQ(states(), (std::vector<uint32_t>{T::kCursor, T::kHidden, T::kHidden}));
}

TEST_F(BoardTest, QuestionsAboutThePuzzle) {
  struct Case {
    const char* name;
    std::u16string text;
    const char16_t* revealed;
    bool solved, vowel, consonant;
    uint8_t percent;
  } cases[] = {
      {"empty board", std::u16string(52, u' '), u"", true, false, false, 0},
      {"nothing called", cells({{12, u'A'}, {13, u'B'}, {14, u'-'}, {15, u'E'}}), u"", false, true, true, 25},
      {"vowels called", cells({{12, u'A'}, {13, u'B'}, {14, u'-'}, {15, u'E'}}), u"AE", false, false, true, 75},
      {"consonant called", cells({{12, u'A'}, {13, u'B'}, {14, u'-'}}), u"B", false, true, false, 66},
      {"all called", cells({{12, u'A'}, {13, u'B'}}), u"AB", true, false, false, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setShown(c.text);
    if (c.revealed[0]) board->revealLetters(c.revealed);
    EXPECT_EQ(board->isSolved(), c.solved);
    EXPECT_EQ(board->hasHiddenVowel(), c.vowel);
    EXPECT_EQ(board->hasHiddenConsonant(), c.consonant);
    EXPECT_EQ(board->percentShown(), c.percent);
  }
  setShown(cells({{12, u'A'}}));
  EXPECT_TRUE(board->containsLetter(u'A'));
  EXPECT_FALSE(board->containsLetter(u'B'));
}

TEST_F(BoardTest, FinishingAndShowingTheSolution) {
  set(cells({{12, u'A'}, {13, u'B'}, {14, u'?'}}));
  board->finishReveals();
  EXPECT_EQ(states(), (std::vector<uint32_t>{T::kHidden, T::kHidden, T::kShown}));
  board->revealLetter(u'A', false);
  board->finishReveals();
  EXPECT_TRUE(board->isIdle());
  EXPECT_EQ(states(), (std::vector<uint32_t>{T::kShown, T::kHidden, T::kShown}));
  board->showSolution();
  EXPECT_TRUE(board->isSolved());
  for (uint32_t i = 0; i < board->tileCount(); ++i) {
    EXPECT_EQ(board->tile(i)->state(), T::kTyped);
    EXPECT_EQ(board->tile(i)->shownLetter(), board->tile(i)->letter());
  }
}

TEST_F(BoardTest, ATextTooLongIsRefusedBeforeItIsCopiedAndLeavesNoOldTiles) {
  setShown(cells({{12, u'A'}, {13, u'B'}}));
  drawBoard();
  EXPECT_GT(count({17, 62, 10, 13}, 0xFFFF), 0);
  const std::u16string tooLong(53, u'X');
  app->graphics()->clearUpdateRegion();
  EXPECT_EQ(board->setPuzzle(tooLong.c_str()), kKRErrGeneral);
  EXPECT_EQ(board->tileCount(), 0);
  EXPECT_EQ(board->letterCount(), 0);
  EXPECT_EQ(std::u16string(board->layoutText()), u"");
  // The old tiles' cells are redrawn without them.
  EXPECT_TRUE(app->graphics()->isRectDirty(17, 62, 10, 13));
  EXPECT_TRUE(board->isSolved());
  EXPECT_EQ(board->setPuzzle(nullptr), kKRErrGeneral);
  // A text of exactly 52 cells fits.
  EXPECT_EQ(board->setPuzzle(std::u16string(52, u'Q').c_str()), 0);
  EXPECT_EQ(board->tileCount(), 52);
  board->clear();
  EXPECT_EQ(board->tileCount(), 0);
  EXPECT_TRUE(board->isIdle());
}

// Drawing: the picture of each state, at the tile's corner.
class BoardDrawTest : public BoardTest {
 protected:
  // The top-left pixel of the glyph white inside the tile, relative to it.
  std::pair<int, int> glyphOffset(const T* t) const {
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 10; ++x)
        if (pixel(t->x() + x, t->y() + y) == kBoardGlyphColour) return {x, y};
    return {-1, -1};
  }
};

TEST_F(BoardDrawTest, EachStateDrawsItsPicture) {
  set(cells({{12, u'A'}, {13, u'B'}, {14, u'!'}, {15, u'C'}}));
  drawBoard();
  EXPECT_EQ(count({0, 0, 240, 320}, 0xFFFF), 0) << "appearing tiles draw nothing";
  EXPECT_EQ(count({0, 0, 240, 320}, kCellColour), 52 * 130) << "but their empty cells";
  board->revealLetter(u'A', true);
  board->finishReveals();
  board->revealLetter(u'B', true);
  frame(30);
  // Lit, and at once turning (the only tile that was lighting).
  ASSERT_EQ(board->tile(1)->state(), T::kTurning);
  drawBoard();
  EXPECT_EQ(count({0, 0, 240, 320}, kCellColour), 48 * 130) << "the other cells are empty";
  const T* a = board->tile(0);
  const T* b = board->tile(1);
  const T* mark = board->tile(2);
  const T* c = board->tile(3);
  EXPECT_EQ(count({b->x(), b->y(), 10, 13}, kLitColour), 130) << "turning: the lit-tile picture";
  EXPECT_EQ(count({c->x(), c->y(), 10, 13}, 0xFFFF), 130) << "hidden: a blank white tile";
  // A shown letter and a mark are centred from the same origin.
  const auto letterAt = glyphOffset(a);
  EXPECT_EQ(letterAt, std::make_pair((10 - gametest::kGlyphWidth) / 2, (13 - gametest::kLineHeight) / 2));
  // (the mark centred as text, by its advance: at most a pixel apart).
  EXPECT_EQ(glyphOffset(mark).second, letterAt.second);
  EXPECT_NEAR(glyphOffset(mark).first, letterAt.first, 1);
  board->beginSolveEntry();
  drawBoard();
  EXPECT_NE(pixel(c->x(), c->y()), 0xFFFF) << "the cursor's green frame";
  EXPECT_EQ(pixel(c->x() + 5, c->y() + 5), 0xFFFF);
  EXPECT_FALSE(board->typeLetter(u'C'));
  drawBoard();
  EXPECT_EQ(glyphOffset(c), letterAt) << "typed: the typed letter";
  // Paused, the puzzle is hidden.
  CAppGameForm game;
  game.setParent(app.get());
  CAppGameBoard onForm(&game);
  ASSERT_EQ(onForm.setPuzzle(cells({{12, u'A'}}).c_str()), 0);
  onForm.finishReveals();
  game.setPaused(true);
  clearScreen();
  app->graphics()->invalidateAll();
  onForm.draw();
  app->graphics()->flip();
  EXPECT_EQ(count({0, 0, 240, 320}, 0xFFFF), 0);
  EXPECT_EQ(count({0, 0, 240, 320}, kCellColour), 52 * 130) << "an empty board while paused";
}

// Saving and reading a board.
Bytes saveBoard(CAppGameBoard& b, uint16_t version = 4) {
  KRStream m = KRStream::measure(version);
  EXPECT_EQ(b.serialise(&m), 0);
  Bytes out(m.position, 0);
  KRStream w = KRStream::writeMemory(out.data(), uint16_t(out.size()), version);
  EXPECT_EQ(b.serialise(&w), 0);
  EXPECT_EQ(w.position, m.position);
  return out;
}
int16_t readBoard(CAppGameBoard& b, const Bytes& data, uint16_t version = 4) {
  KRStream r = KRStream::readMemory(data.data(), uint16_t(data.size()), version);
  return b.serialise(&r);
}

TEST_F(BoardTest, ASavedBoardReadsBackLaidOutForTheCurrentScreen) {
  setShown(cells({{12, u'A'}, {13, u'B'}, {14, u'\''}, {40, u'C'}}));
  board->setRandomReveal(true);
  board->revealLetter(u'B', false);
  const Bytes saved = saveBoard(*board);
  // Board: 4 + 5 bytes and 53 characters; each tile 4 + 8 + 2 bytes.
  EXPECT_EQ(saved.size(), 9u + 106u + 4u * 14u);
  EXPECT_EQ(saved[4], 4);  // tile count
  // The screen changed: the tiles follow the new geometry.
  app->table.values[781] = 34;
  app->table.values[778] = 30;
  CAppGameBoard restored(form.get());
  ASSERT_EQ(readBoard(restored, saved), 0);
  EXPECT_EQ(restored.tileCount(), 4);
  EXPECT_EQ(restored.state(), CAppGameBoard::kLighting);
  EXPECT_TRUE(restored.randomReveal());
  EXPECT_EQ(restored.letterCount(), 3);
  EXPECT_EQ(restored.lettersUnrevealed(), 2);
  EXPECT_EQ(std::u16string(restored.layoutText()), std::u16string(board->layoutText()));
  EXPECT_EQ(restored.tile(1)->state(), T::kLitPending);
  EXPECT_EQ(restored.tile(1)->timer(), 0u);
  EXPECT_TRUE(restored.tile(2)->isMark());
  EXPECT_EQ(restored.tile(0)->x(), 34);
  EXPECT_EQ(restored.tile(3)->x(), 64);
  EXPECT_EQ(restored.tile(3)->y(), 98);
  // A restored lighting tile takes its step on the first tick: lit, and
  // being the last to light, turning.
  restored.tick();
  EXPECT_EQ(restored.tile(1)->state(), T::kTurning);
  EXPECT_EQ(restored.state(), CAppGameBoard::kTurning);
}

TEST_F(BoardTest, DamagedSavedBoardsAreRefusedAndLeaveItEmpty) {
  setShown(cells({{12, u'A'}, {13, u'B'}}));
  const Bytes saved = saveBoard(*board);
  CAppGameBoard restored(form.get());
  for (size_t n = 0; n < saved.size(); ++n) {
    ASSERT_EQ(readBoard(restored, Bytes(saved.begin(), saved.begin() + long(n))), kKRErrOverrun) << n;
    EXPECT_EQ(restored.tileCount(), 0) << n;
  }
  Bytes tooMany = saved;
  tooMany[4] = 53;
  EXPECT_EQ(readBoard(restored, tooMany), kKRErrOverrun);
  EXPECT_EQ(restored.tileCount(), 0);
  EXPECT_EQ(readBoard(restored, saved, 0), kKRErrVersion);
  EXPECT_FALSE(app->reports.empty());
  EXPECT_NE(app->reports.front().find("app_game_board"), std::string::npos);
  // Garbage in the cursor never reaches past the tiles.
  Bytes badCursor = saved;
  badCursor[5] = 200;
  ASSERT_EQ(readBoard(restored, badCursor), 0);
  EXPECT_LT(restored.entryCursor(), restored.tileCount());
  EXPECT_FALSE(restored.typeLetter(u'A'));
  EXPECT_TRUE(restored.backspace());
}

}  // namespace
}  // namespace boardtest
