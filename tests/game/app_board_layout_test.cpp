// The board's rows and how answers are laid on them: fewest rows, middle rows
// first, words whole, lines centred; and what cannot be laid out.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "game/board/app_board_layout.h"

namespace {

// The four rows of a layout text, each as its cells.
std::vector<std::u16string> rowsOf(const char16_t* text) {
  // Cuts the text by the table of rows, so the text must hold all the cells; nothing separates one
  // row from the next.
  std::vector<std::u16string> rows;
  for (const AppBoardRow& r : kAppBoardRows) rows.emplace_back(text + r.firstCell, r.cellCount);
  return rows;
}

std::string narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// The cases take the first and last cell of each row. The outer rows have 12 cells and start at
// grid column 1, so cell 40 lies in column 1 and cell 51 in 1 + 11 = 12. Cell 52 is one past the
// end and gives -1 for both.
TEST(AppBoardLayout, CellsLieOnTheFourteenColumnGrid) {
  struct Case {
    uint32_t cell;
    int row, column;
  } cases[] = {
      {0, 0, 1},   {11, 0, 12}, {12, 1, 0},  {25, 1, 13}, {26, 2, 0},
      {39, 2, 13}, {40, 3, 1},  {51, 3, 12}, {52, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppBoardRowOf(c.cell), c.row) << c.cell;
    EXPECT_EQ(AppBoardGridColumnOf(c.cell), c.column) << c.cell;
  }
}

// The case names count rows from 1, unlike AppBoardRowOf, which counts from 0. The break is chosen
// for even lines: A BREATH OF / FRESH AIR is 11 and 9 units, a difference of 2, while A BREATH /
// OF FRESH AIR would be 8 and 12.
TEST(AppBoardLayout, LaysAnswersOnTheFewestMiddleRows) {
  struct Case {
    const char* what;
    const char16_t* answer;
    std::vector<std::string> rows;
  } cases[] = {
      {"one word, centred in row 2", u"HELLO",
       {"            ", "    HELLO     ", "              ", "            "}},
      {"two lines in rows 2 and 3, the more even break", u"A BREATH OF FRESH AIR",
       {"            ", " A BREATH OF  ", "  FRESH AIR   ", "            "}},
      {"spaces run together", u"  HAPPY   TRAILS ",
       {"            ", " HAPPY TRAILS ", "              ", "            "}},
      {"a fourteen-letter word fills a middle row", u"ABCDEFGHIJKLMN",
       {"            ", "ABCDEFGHIJKLMN", "              ", "            "}},
      {"marks stay in their words", u"DON'T STOP - GO!",
       {"            ", "  DON'T STOP  ", "    - GO!     ", "            "}},
      {"three lines: rows 1 to 3 when they fill as evenly", u"ONCE UPON A TIME IN A LAND FAR FAR AWAY",
       {"ONCE UPON A ", "TIME IN A LAND", " FAR FAR AWAY ", "            "}},
      {"a 13-letter first word cannot open on row 1: rows 2 to 4", u"ABCDEFGHIJKLM ABCDEFGHIJKLMN X",
       {"            ", "ABCDEFGHIJKLM ", "ABCDEFGHIJKLMN", "     X      "}},
      {"four lines", u"WHEN THE CATS ARE AWAY THE MICE WILL PLAY",
       {"  WHEN THE  ", "CATS ARE AWAY ", "   THE MICE   ", " WILL PLAY  "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char16_t out[kAppBoardTextSize];
    ASSERT_EQ(AppLayoutBoardText(c.answer, out), kAppLayoutOk);
    EXPECT_EQ(out[kAppBoardCells], 0);
    std::vector<std::string> got;
    for (const std::u16string& row : rowsOf(out)) got.push_back(narrow(row));
    EXPECT_EQ(got, c.rows);
  }
}

TEST(AppBoardLayout, RefusesWhatTheBoardCannotHold) {
  struct Case {
    const char* what;
    const char16_t* answer;
    AppLayoutResult result;
    // Index in the answer of the unit refused, or of the start of a word that is too long. The
    // 53-letter answer gives 55: five words of 10 and five spaces stand before its last word.
    size_t badAt;
  } cases[] = {
      {"nothing", u"", kAppLayoutEmpty, 0},
      {"only spaces", u"    ", kAppLayoutEmpty, 0},
      {"lower case", u"GOOD day", kAppLayoutBadCharacter, 5},
      {"a digit", u"CATCH 22", kAppLayoutBadCharacter, 6},
      {"a tab", u"TAB\tSTOP", kAppLayoutBadCharacter, 3},
      {"a letter with an accent", u"CAF\u00C9", kAppLayoutBadCharacter, 3},
      {"a mark outside the repertoire", u"A;B", kAppLayoutBadCharacter, 1},
      {"a word of 15", u"AN ABCDEFGHIJKLMNO", kAppLayoutWordTooLong, 3},
      {"three words of 13 fit only the middle rows", u"ABCDEFGHIJKLM ABCDEFGHIJKLM ABCDEFGHIJKLM",
       kAppLayoutTooLong, 0},
      {"53 letters", u"ABCDEFGHIJ ABCDEFGHIJ ABCDEFGHIJ ABCDEFGHIJ ABCDEFGHIJ ABC", kAppLayoutTooLong, 55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char16_t out[kAppBoardTextSize];
    // No case expects 999, so a call that leaves the index unset fails, even where 0 is wanted.
    size_t at = 999;
    EXPECT_EQ(AppLayoutBoardText(c.answer, out, &at), c.result);
    EXPECT_EQ(at, c.badAt);
    // A refusal must still leave a blank, terminated board: the comparison reads up to the first
    // zero and wants exactly kAppBoardCells spaces.
    EXPECT_EQ(std::u16string(out), std::u16string(kAppBoardCells, u' '));
  }
}

// Any answer that lays out reads back, row by row, as its words in order;
// each line is whole words, centred in its row; a refused answer of valid
// words really needs more room than the rows give.
TEST(AppBoardLayout, EveryLayoutReadsBackAsItsWords) {
  std::mt19937 rng(7);
  int laidOut = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    std::vector<std::u16string> words(1 + rng() % 9);
    std::u16string answer;
    for (std::u16string& w : words) {
      // Twelve letters fit even the short outer rows, so no word here is too long by itself and a
      // refusal can only be about room.
      w.assign(1 + rng() % 12, u'A');
      for (char16_t& ch : w) ch = char16_t(u'A' + rng() % 26);
      if (rng() % 8 == 0) w.back() = u'!';
      if (!answer.empty()) answer += u' ';
      answer += w;
    }
    char16_t out[kAppBoardTextSize];
    if (AppLayoutBoardText(answer, out) != kAppLayoutOk) {
      size_t letters = 0;
      for (const std::u16string& w : words) letters += w.size();
      EXPECT_GT(letters + words.size() - 1, 14u) << narrow(answer);  // one middle row always takes a short line
      continue;
    }
    ++laidOut;
    std::u16string joined;
    int lines = 0;
    for (size_t r = 0; r < kAppBoardRowCount; ++r) {
      std::u16string row(out + kAppBoardRows[r].firstCell, kAppBoardRows[r].cellCount);
      size_t first = row.find_first_not_of(u' ');
      if (first == std::u16string::npos) continue;
      size_t last = row.find_last_not_of(u' ');
      const size_t used = last - first + 1;
      // Odd spare space goes to the right: 5 units in 14 cells leave 9, so the line starts at 9 /
      // 2 = 4.
      EXPECT_EQ(first, (row.size() - used) / 2) << narrow(answer);
      if (!joined.empty()) joined += u' ';
      joined += row.substr(first, used);
      ++lines;
    }
    // The break between two rows stands for one space, so a word split over rows would come back
    // with a space inside it and fail here.
    EXPECT_EQ(joined, answer);
    // Never two lines for what one middle row holds.
    if (lines == 2) {
      EXPECT_GT(answer.size(), 14u) << narrow(answer);
    }
  }
  // A refused trial skips the row checks above; this floor keeps the test from passing when hardly
  // anything is laid out.
  EXPECT_GT(laidOut, 1000);
}

}  // namespace
