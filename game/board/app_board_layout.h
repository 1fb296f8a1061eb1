// The letter board's cells and how an answer is laid on them. The board has
// 52 cells in four rows of 12, 14, 14 and 12, centred on a 14-cell grid
// (rows 1 and 4 start one cell step to the right). A layout text holds one
// character per cell, row by row; a space is an empty cell.
//
// One definition for the program and the data tool: the board places its
// tiles by these rows, and the tool lays every answer of the puzzle book out
// with AppLayoutBoardText.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr uint32_t kAppBoardCells = 52;
constexpr uint32_t kAppBoardRowCount = 4;
constexpr uint32_t kAppBoardGridColumns = 14;
// A layout text with its terminator.
constexpr uint32_t kAppBoardTextSize = kAppBoardCells + 1;

struct AppBoardRow {
  uint8_t firstCell;
  uint8_t cellCount;
  uint8_t gridColumn;  // the grid column of the row's first cell
};
inline constexpr AppBoardRow kAppBoardRows[kAppBoardRowCount] = {
    {0, 12, 1}, {12, 14, 0}, {26, 14, 0}, {40, 12, 1}};

// The row (0 to 3) and the grid column (0 to 13) of a cell; -1 for a cell
// past the board.
int AppBoardRowOf(uint32_t cell);
int AppBoardGridColumnOf(uint32_t cell);

// "A" to "Z": a letter tile, hidden until called.
constexpr bool AppIsBoardLetter(char16_t c) { return c >= u'A' && c <= u'Z'; }
// A mark an answer may hold besides letters: the punctuation of the glyph
// repertoire, a tile that is always shown.
bool AppIsBoardMark(char16_t c);

enum AppLayoutResult : int {
  kAppLayoutOk = 0,
  kAppLayoutEmpty,         // no word at all
  kAppLayoutBadCharacter,  // not a capital letter, a mark or a space
  kAppLayoutWordTooLong,   // a word longer than the longest row
  kAppLayoutTooLong,       // the words do not fit the four rows
};

// Lays an answer (words of capitals and marks, separated by spaces) on the
// board: words are never split across rows, and the layout takes as few rows
// as the words fit, in the middle rows first (one line: row 2; two: rows 2
// and 3; three: rows 1 to 3 or 2 to 4; four: all). Among the ways to break
// the words into that many lines the one whose lines fill their rows most
// evenly wins (least sum of squared empty cells; on a tie, more words on the
// upper lines, then the upper rows). Each line is centred in its row, an odd
// cell left over on the right. `out` gets the 52 cells and a terminator; on failure it
// is all spaces and `badAt` (when given) gets the index in the answer of the
// offending character or of the first character of the offending word.
AppLayoutResult AppLayoutBoardText(std::u16string_view answer, char16_t (&out)[kAppBoardTextSize],
                                   size_t* badAt = nullptr);
