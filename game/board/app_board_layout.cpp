#include "game/board/app_board_layout.h"

#include "game/core/app_application.h"

namespace {

constexpr uint32_t kMaxRowCells = 14;

struct Word {
  size_t start;   // in the answer
  uint32_t size;  // characters
};

// The rows each number of lines may take, tried in this order.
struct RowSet {
  uint8_t count;
  uint8_t rows[kAppBoardRowCount];
};
constexpr RowSet kRowSets[] = {
    {1, {1}}, {2, {1, 2}}, {3, {0, 1, 2}}, {3, {1, 2, 3}}, {4, {0, 1, 2, 3}},
};

// The best break of words[first..] into the remaining lines of a row set:
// the cost (sum of squared empty cells) and, in `lineStart`, the first word
// of each line. Tries the longest upper line first, so that of two breaks of
// equal cost the one with more words above wins. -1 when nothing fits.
long bestBreak(const Word* words, uint32_t wordCount, uint32_t first, const RowSet& set, uint32_t line,
               uint32_t* lineStart) {
  const uint32_t width = kAppBoardRows[set.rows[line]].cellCount;
  const uint32_t linesLeft = set.count - line;
  if (linesLeft == 1) {
    uint32_t cells = 0;
    for (uint32_t w = first; w < wordCount; ++w) cells += words[w].size + (w > first ? 1 : 0);
    if (cells > width) return -1;
    lineStart[line] = first;
    return long(width - cells) * long(width - cells);
  }
  // Words on this line: at least one, and one left for each line below.
  uint32_t most = 0, cells = 0;
  for (uint32_t w = first; w + linesLeft - 1 < wordCount; ++w) {
    uint32_t next = cells + words[w].size + (w > first ? 1 : 0);
    if (next > width) break;
    cells = next;
    ++most;
  }
  long best = -1;
  uint32_t bestStarts[kAppBoardRowCount] = {};
  for (uint32_t n = most; n >= 1; --n) {
    uint32_t used = 0;
    for (uint32_t w = first; w < first + n; ++w) used += words[w].size + (w > first ? 1 : 0);
    uint32_t starts[kAppBoardRowCount] = {};
    long rest = bestBreak(words, wordCount, first + n, set, line + 1, starts);
    if (rest < 0) continue;
    long cost = long(width - used) * long(width - used) + rest;
    if (best < 0 || cost < best) {
      best = cost;
      for (uint32_t l = line + 1; l < set.count; ++l) bestStarts[l] = starts[l];
    }
  }
  if (best >= 0) {
    lineStart[line] = first;
    for (uint32_t l = line + 1; l < set.count; ++l) lineStart[l] = bestStarts[l];
  }
  return best;
}

void clear(char16_t (&out)[kAppBoardTextSize]) {
  for (uint32_t i = 0; i < kAppBoardCells; ++i) out[i] = u' ';
  out[kAppBoardCells] = 0;
}

AppLayoutResult failAt(AppLayoutResult r, size_t at, size_t* badAt) {
  if (badAt) *badAt = at;
  return r;
}

}  // namespace

int AppBoardRowOf(uint32_t cell) {
  for (uint32_t r = 0; r < kAppBoardRowCount; ++r)
    if (cell < uint32_t(kAppBoardRows[r].firstCell) + kAppBoardRows[r].cellCount) return int(r);
  return -1;
}

int AppBoardGridColumnOf(uint32_t cell) {
  int r = AppBoardRowOf(cell);
  if (r < 0) return -1;
  return int(kAppBoardRows[r].gridColumn + (cell - kAppBoardRows[r].firstCell));
}

bool AppIsBoardMark(char16_t c) {
  if (c <= u' ' || c >= 0x7F || AppIsBoardLetter(c) || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
    return false;
  for (const char16_t* p = kAppGlyphRepertoire; *p; ++p)
    if (*p == c) return true;
  return false;
}

AppLayoutResult AppLayoutBoardText(std::u16string_view answer, char16_t (&out)[kAppBoardTextSize], size_t* badAt) {
  clear(out);
  // More words than cells can never fit; the bound keeps the word table fixed.
  Word words[kAppBoardCells];
  uint32_t wordCount = 0, letters = 0;
  for (size_t i = 0; i < answer.size();) {
    if (answer[i] == u' ') {
      ++i;
      continue;
    }
    size_t start = i;
    for (; i < answer.size() && answer[i] != u' '; ++i)
      if (!AppIsBoardLetter(answer[i]) && !AppIsBoardMark(answer[i]))
        return failAt(kAppLayoutBadCharacter, i, badAt);
    if (i - start > kMaxRowCells) return failAt(kAppLayoutWordTooLong, start, badAt);
    letters += uint32_t(i - start);
    if (wordCount == kAppBoardCells || letters > kAppBoardCells) return failAt(kAppLayoutTooLong, start, badAt);
    words[wordCount++] = {start, uint32_t(i - start)};
  }
  if (wordCount == 0) return failAt(kAppLayoutEmpty, 0, badAt);

  // The fewest lines that hold the words; of the row sets for that many
  // lines, the one filled most evenly (the upper one on a tie).
  for (uint32_t lines = 1; lines <= kAppBoardRowCount; ++lines) {
    const RowSet* chosen = nullptr;
    long best = -1;
    uint32_t starts[kAppBoardRowCount] = {};
    for (const RowSet& set : kRowSets) {
      if (set.count != lines || lines > wordCount) continue;
      uint32_t s[kAppBoardRowCount] = {};
      long cost = bestBreak(words, wordCount, 0, set, 0, s);
      if (cost >= 0 && (best < 0 || cost < best)) {
        best = cost;
        chosen = &set;
        for (uint32_t l = 0; l < lines; ++l) starts[l] = s[l];
      }
    }
    if (!chosen) continue;
    for (uint32_t l = 0; l < lines; ++l) {
      const AppBoardRow& row = kAppBoardRows[chosen->rows[l]];
      const uint32_t end = l + 1 < lines ? starts[l + 1] : wordCount;
      uint32_t cells = 0;
      for (uint32_t w = starts[l]; w < end; ++w) cells += words[w].size + (w > starts[l] ? 1 : 0);
      uint32_t cell = row.firstCell + (row.cellCount - cells) / 2;
      for (uint32_t w = starts[l]; w < end; ++w) {
        if (w > starts[l]) ++cell;  // the space between words
        for (uint32_t k = 0; k < words[w].size; ++k) out[cell++] = answer[words[w].start + k];
      }
    }
    return kAppLayoutOk;
  }
  return failAt(kAppLayoutTooLong, 0, badAt);
}
