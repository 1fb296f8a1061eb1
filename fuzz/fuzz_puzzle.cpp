// The puzzle database's readers and the board layout. The input is a puzzle
// list entry index (u16), the list's length (u16), the "qGAM" bytes, then
// the "qPUZ" bytes; the answer read is laid on the board again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/board/app_board_layout.h"
#include "game/board/app_puzzle_db.h"
#include "host/bytes.h"
#include "tools/vtdata/vtdata_puzzles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KRCursor in(data, size);
  const uint16_t entry = in.be16();
  const uint16_t listLength = in.be16();
  if (!in.ok()) return 0;
  const size_t n = listLength < in.remaining() ? listLength : in.remaining();
  const uint8_t* p = in.bytes(n);
  // Exact-size copies, so that a read past the end shows.
  const std::vector<uint8_t> list(p, p + n);
  const std::vector<uint8_t> puzzle(data + in.position(), data + size);

  const int32_t id = AppReadPuzzleListEntry(list.data(), uint32_t(list.size()), entry);
  if (id < -1 || id > 0xFFFF) __builtin_trap();

  char16_t answer[apppuz::kAnswerSize], category[apppuz::kCategorySize];
  for (char16_t& c : answer) c = u'Z';
  for (char16_t& c : category) c = u'Z';
  const KRStatus st = AppReadPuzzle(puzzle.data(), uint32_t(puzzle.size()), answer, category);
  const std::u16string a(answer, std::char_traits<char16_t>::length(answer));
  const std::u16string c(category, std::char_traits<char16_t>::length(category));
  if (a.size() > apppuz::kMaxAnswer || c.size() > apppuz::kMaxCategory) __builtin_trap();
  if (st < 0 && (a != u"A" || !c.empty())) __builtin_trap();

  char16_t board[kAppBoardTextSize];
  if (AppLayoutBoardText(a, board) == kAppLayoutOk && board[kAppBoardCells] != 0) __builtin_trap();

  std::string line;
  vtdata::describePuzzleResource(apppuz::kTypeList, list.data(), uint32_t(list.size()), line);
  vtdata::describePuzzleResource(apppuz::kTypePuzzle, puzzle.data(), uint32_t(puzzle.size()), line);
  return 0;
}
