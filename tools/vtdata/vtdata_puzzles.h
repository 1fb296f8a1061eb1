// The puzzle book: the "qPUZ" puzzles and "qGAM" puzzle lists `vtdata build`
// writes from [[puzzle]] and [[list]] entries (layout in
// game/app_puzzle_db.h). Each answer is laid on the board by the program's
// own layout rule (game/app_board_layout.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <toml++/toml.h>

#include "tools/vtdata/vtdata_resources.h"

namespace vtdata {

// A "qPUZ": the category and the board text (one character per cell),
// narrowed to Windows-1252. False when a character has no byte or a text is
// longer than the program's buffer for it (99 and 52 characters).
bool buildPuzzleResource(const std::u16string& category, const std::u16string& boardText, std::vector<uint8_t>& out);
// A "qGAM": the count and the ids.
std::vector<uint8_t> buildPuzzleList(const std::vector<uint16_t>& ids);

// Checks an answer and lays it on the board: capitals (lower case is raised),
// the board's marks and spaces; words never split across rows. False and a
// message saying what does not fit.
bool layoutAnswer(const std::string& answerUtf8, std::u16string& boardText, std::string& error);

// The puzzle book of a source: its [[puzzle]] entries (name, category,
// answer) and [[list]] entries (id, puzzles by name), and those of the
// sources named by `books` (paths relative to `folder`), in that order.
// Puzzles get the ids 1, 2, ... in the order they are given. False and a
// message naming the puzzle or list at the first fault: a puzzle that cannot
// be laid out, a category that is empty, too long to show (39 characters) or
// holds a character without a glyph, a name or answer given twice, a list
// naming an unknown puzzle, a puzzle twice in one list or in two lists of
// one group (ids with the same tens: the two games of a stop).
bool readPuzzleBook(const toml::table& root, const std::string& folder, std::vector<ResourceItem>& items,
                    std::string& error);

// One line describing a "qPUZ" ("CATEGORY: ROW / ROW") or "qGAM" ("puzzles 1
// 2 3"), read within `size` bytes; false for other types. A damaged
// resource says so.
bool describePuzzleResource(uint32_t type, const uint8_t* data, uint32_t size, std::string& line);

}  // namespace vtdata
