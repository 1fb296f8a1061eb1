// The letter board's rig: the game art rig with the board's geometry of the
// 240 x 320 screen, a stand-in for the lit-tile picture, a board under the
// recording form and frame steps of the virtual clock.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/board/app_game_board.h"
#include "platform/shell/kr_device.h"
#include "tests/support/game_art_fixture.h"

namespace boardtest {

using krftest::Bytes;

// The board's layout entries: row step, cell step, tile height, tile width,
// x of rows 2 and 3, y of row 1.
inline constexpr gametest::LayoutValue kGeometry[] = {{777, 18}, {778, 15}, {779, 13}, {780, 10}, {781, 17}, {782, 44}};
inline constexpr krftest::PlainArt kLitArt[] = {{kAppBoardLitTile, 10, 13}, {kAppBoardCell, 10, 13}};
inline constexpr uint16_t kLitSet = 22;

// A layout text: the cells given by (cell, character), spaces elsewhere.
inline std::u16string cells(std::initializer_list<std::pair<int, char16_t>> at) {
  std::u16string s(kAppBoardCells, u' ');
  for (const auto& c : at) s[size_t(c.first)] = c.second;
  return s;
}
// A layout text of the answer laid out as the puzzle book lays it.
inline std::u16string laidOut(const char16_t* answer) {
  char16_t out[kAppBoardTextSize];
  EXPECT_EQ(AppLayoutBoardText(answer, out), kAppLayoutOk);
  return std::u16string(out);
}

// A scripted random source: the values in turn, then 0.
struct RandomScript {
  static inline std::vector<int> values;
  static inline size_t next = 0;
  static int draw() { return next < values.size() ? values[next++] : 0; }
  static void set(std::vector<int> v) {
    values = std::move(v);
    next = 0;
    KRSetRandomSource(&draw);
  }
};

class BoardTest : public gametest::GameArtTest {
 protected:
  void SetUp() override {
    gametest::GameArtTest::SetUp();
    if (HasFatalFailure()) return;
    for (const auto& v : kGeometry) app->table.values[v.index] = v.value;
    source->put(kKRTypeBst, kLitSet, krftest::plainArtSet(kLitArt, 2, {kLitColour, kCellColour}));
    ASSERT_EQ(app->graphics()->loadBlobSet(kLitSet), 0);
    // The letters in a colour of their own, to be seen on the white tiles.
    app->graphics()->releaseBlobSet(gametest::kGlyphSet);
    source->put(kKRTypeBst, gametest::kGlyphSet,
                krftest::plainGlyphSet(gametest::kFont, simpletest::kRepertoire, gametest::kGlyphWidth,
                                       gametest::kLineHeight, kBoardGlyphColour));
    ASSERT_EQ(app->graphics()->loadBlobSet(gametest::kGlyphSet), 0);
    headless->setNowMs(1000000);
    app->metrics()->step();
    board = std::make_unique<CAppGameBoard>(form.get());
  }
  void TearDown() override {
    board.reset();
    KRSetRandomSource(nullptr);
    if (app) app->graphics()->releaseBlobSet(kLitSet);
    gametest::GameArtTest::TearDown();
  }

  uint32_t now() const { return CKRFMetrics::getTicks(); }
  // One frame of the given ticks: the clock, the metrics, the board.
  void frame(uint32_t ticks = 2) {
    headless->advanceMs(uint64_t(ticks) * 10);
    app->metrics()->step();
    board->tick();
  }
  // Frames of 2 ticks until the board is idle (at most `limit` ticks).
  void runToIdle(uint32_t limit = 5000) {
    for (uint32_t t = 0; t < limit && !board->isIdle(); t += 2) frame(2);
  }
  void set(const std::u16string& text) { ASSERT_EQ(board->setPuzzle(text.c_str()), 0); }
  // A puzzle set and appeared.
  void setShown(const std::u16string& text) {
    set(text);
    runToIdle();
    ASSERT_TRUE(board->isIdle());
  }
  std::vector<uint32_t> states() const {
    std::vector<uint32_t> v;
    for (uint32_t i = 0; i < board->tileCount(); ++i) v.push_back(board->tile(i)->state());
    return v;
  }
  // The board drawn with everything dirty on a cleared screen.
  void drawBoard() {
    clearScreen();
    app->graphics()->invalidateAll();
    board->draw();
    app->graphics()->flip();
    app->graphics()->clearUpdateRegion();
  }

  static constexpr uint16_t kLitColour = 0x8410;
  static constexpr uint16_t kBoardGlyphColour = 0x001F;
  static constexpr uint16_t kCellColour = 0x0410;
  std::unique_ptr<CAppGameBoard> board;
};

}  // namespace boardtest
