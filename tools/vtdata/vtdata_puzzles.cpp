// The puzzle book of the data set (see vtdata_puzzles.h). A source holds
//   books = ["stop_0.toml", ...]   optional: more sources of the book
//   [[puzzle]]
//   name = "fresh_air"             how lists name the puzzle
//   category = "PHRASE"
//   answer = "A BREATH OF FRESH AIR"
//   [[list]]
//   id = 30                        "qGAM" id: stop * 10 + game, 100 + n
//   puzzles = ["fresh_air", ...]   in playing order
#include "tools/vtdata/vtdata_puzzles.h"

#include <map>
#include <set>

#include "game/board/app_board_layout.h"
#include "game/board/app_puzzle_db.h"
#include "host/host.h"
#include "platform/shell/kr_text.h"
#include "tools/vtdata/vtdata_build.h"

namespace vtdata {

namespace {

// On failure `out` keeps the bytes narrowed so far, so callers pass a scratch vector and drop it.
bool narrow(const std::u16string& text, std::vector<uint8_t>& out) {
  for (char16_t c : text) {
    uint8_t b = 0;
    if (!KRNarrow1252(c, b)) return false;
    out.push_back(b);
  }
  return true;
}

// The length is 16 bits, high byte first: PHRASE becomes 00 06 and its six bytes. The text must be
// shorter than 65536 bytes, which buildPuzzleResource ensures with its limits.
void putCounted(std::vector<uint8_t>& out, const std::vector<uint8_t>& text) {
  out.push_back(uint8_t(text.size() >> 8));
  out.push_back(uint8_t(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// Collects the marks by asking the board's own rule about each character from '!' to '~', so the
// message follows that rule when it changes.
std::string marks() {
  std::string s;
  for (char16_t c = u' ' + 1; c < 0x7F; ++c)
    if (AppIsBoardMark(c)) s += char(c);
  return s;
}

// A category as the caption strip shows it: a glyph for every character.
bool checkCategory(const std::u16string& category, std::string& error) {
  if (category.empty()) {
    error = "the category is empty";
    return false;
  }
  if (category.size() > apppuz::kMaxShownCategory) {
    error = "the category has " + std::to_string(category.size()) + " characters; the caption shows " +
            std::to_string(apppuz::kMaxShownCategory);
    return false;
  }
  for (char16_t c : category) {
    // A space is let through without asking the fonts.
    if (c != u' ' && !fontsHoldGlyph(c)) {
      error = "the category has '" + host::toUtf8(std::u16string(1, c)) + "', which has no glyph";
      return false;
    }
  }
  return true;
}

struct Puzzle {
  uint16_t id = 0;
  std::string where;  // for messages
};

// A list after its names have been looked up: puzzle ids in playing order.
struct List {
  uint16_t id = 0;
  std::vector<uint16_t> puzzles;
};

// Carries the state of one book across all its sources, so names, answers and ids are unique over
// the whole book and not just within a file. The calls must come in order: readPuzzles for every
// source, then readLists for every source, then checkGroups. After a failure `items` may already
// hold some of the puzzles.
struct BookReader {
  BookReader(std::vector<ResourceItem>& out, std::string& message) : items(out), error(message) {}

  std::map<std::string, Puzzle> byName;
  // Holds the answers as laid out on the board, not as written in the source.
  std::set<std::u16string> answers;
  // Ordered by id, so the list resources come out in ascending order whatever the order of the
  // sources.
  std::map<uint16_t, List> lists;
  std::map<uint16_t, std::string> nameOf;  // of each puzzle id, for messages
  // This and `error` refer to the caller's objects, which must outlive the reader.
  std::vector<ResourceItem>& items;
  std::string& error;
  uint16_t nextId = 1;

  bool fail(const std::string& m) {
    error = m;
    return false;
  }

  bool readPuzzle(const toml::table& t, const std::string& file) {
    auto name = t["name"].value<std::string>();
    auto category = t["category"].value<std::string>();
    auto answer = t["answer"].value<std::string>();
    if (!name || name->empty()) return fail(file + ": a puzzle needs a name");
    const std::string where = file + ": puzzle '" + *name + "'";
    if (!category || !answer) return fail(where + " needs a category and an answer");
    if (byName.count(*name)) return fail(where + " is given twice");
    std::u16string cat = host::fromUtf8(*category), board;
    std::string e;
    if (!checkCategory(cat, e)) return fail(where + ": " + e);
    if (!layoutAnswer(*answer, board, e)) return fail(where + " (" + *answer + "): " + e);
    // Comparing board text catches answers that differ only in case: "Fresh air" and "FRESH AIR"
    // give the same cells.
    if (!answers.insert(board).second) return fail(where + " (" + *answer + ") repeats another puzzle's answer");
    // The last id given out is 65534; this also keeps the counter from wrapping to 0.
    if (nextId == 0xFFFF) return fail(where + ": too many puzzles");
    ResourceItem item;
    item.type = apppuz::kTypePuzzle;
    item.id = nextId++;
    if (!buildPuzzleResource(cat, board, item.data)) return fail(where + " has a character Windows-1252 lacks");
    // Registered only once the bytes are built, so lists can name only puzzles that have a
    // resource.
    byName[*name] = {item.id, where};
    nameOf[item.id] = *name;
    items.push_back(std::move(item));
    return true;
  }

  bool readList(const toml::table& t, const std::string& file) {
    auto id = t["id"].value<int64_t>();
    // The range is tested on the 64-bit value before any narrowing; otherwise 65566 would turn
    // into list 30.
    if (!id || *id < 0 || *id >= 0xFFFF) return fail(file + ": a list needs an id from 0 to 65534");
    const std::string where = file + ": list " + std::to_string(*id);
    if (lists.count(uint16_t(*id))) return fail(where + " is given twice");
    const toml::array* names = t["puzzles"].as_array();
    if (!names || names->empty()) return fail(where + " needs puzzles = [names]");
    List list;
    list.id = uint16_t(*id);
    for (const toml::node& n : *names) {
      auto name = n.value<std::string>();
      if (!name) return fail(where + ": puzzles are named by text");
      auto p = byName.find(*name);
      // The lookup relies on every source's puzzles having been read already, so an unknown name
      // is a real fault and not a matter of order.
      if (p == byName.end()) return fail(where + " names the unknown puzzle '" + *name + "'");
      for (uint16_t other : list.puzzles)
        if (other == p->second.id) return fail(where + " has the puzzle '" + *name + "' twice");
      list.puzzles.push_back(p->second.id);
    }
    if (list.puzzles.size() > 0x7FFF) return fail(where + " is too long");
    lists[list.id] = std::move(list);
    return true;
  }

  template <typename F>
  bool eachTable(const toml::table& root, const char* key, const std::string& file, F one) {
    // A missing key is no fault, as a source may hold only puzzles or only lists. Iteration stops
    // at the first table `one` refuses, and `one` has set the message by then.
    const toml::node* n = root.get(key);
    if (!n) return true;
    const toml::array* a = n->as_array();
    if (!a) return fail(file + ": " + key + " must be written [[" + key + "]]");
    for (const toml::node& e : *a) {
      const toml::table* t = e.as_table();
      if (!t) return fail(file + ": each " + key + " must be a table");
      if (!one(*t)) return false;
    }
    return true;
  }

  // Puzzles first, so that a source's lists may name the puzzles after them.
  bool readPuzzles(const toml::table& root, const std::string& file) {
    return eachTable(root, "puzzle", file, [&](const toml::table& t) { return readPuzzle(t, file); });
  }
  bool readLists(const toml::table& root, const std::string& file) {
    return eachTable(root, "list", file, [&](const toml::table& t) { return readList(t, file); });
  }

  // Within a group (the same tens) no puzzle comes twice.
  bool checkGroups() {
    std::map<uint16_t, std::map<uint16_t, uint16_t>> seen;  // group -> puzzle -> list
    for (const auto& [id, list] : lists) {
      for (uint16_t p : list.puzzles) {
        // The integer division makes the group: lists 30 and 31 both fall in group 3. emplace
        // keeps an entry that is already there, so if puzzle 7 is in both, the second call finds
        // 30 stored and the message names 30 and 31.
        auto [it, fresh] = seen[id / 10].emplace(p, id);
        if (!fresh)
          return fail("lists " + std::to_string(it->second) + " and " + std::to_string(id) + " both have the puzzle '" +
                      nameOf[p] + "' (one stop's lists must not repeat a puzzle)");
      }
    }
    // The lists become resources only after every group has passed, and so follow all the puzzles
    // in `items`.
    for (const auto& [id, list] : lists) {
      ResourceItem item;
      item.type = apppuz::kTypeList;
      item.id = id;
      item.data = buildPuzzleList(list.puzzles);
      items.push_back(std::move(item));
    }
    return true;
  }
};

}  // namespace

bool buildPuzzleResource(const std::u16string& category, const std::u16string& boardText, std::vector<uint8_t>& out) {
  std::vector<uint8_t> cat, answer;
  if (category.size() > apppuz::kMaxCategory || boardText.size() > apppuz::kMaxAnswer) return false;
  if (!narrow(category, cat) || !narrow(boardText, answer)) return false;
  // Cleared only when both texts have been narrowed, so a refusal leaves the caller's bytes alone.
  out.clear();
  putCounted(out, cat);
  putCounted(out, answer);
  return true;
}

std::vector<uint8_t> buildPuzzleList(const std::vector<uint16_t>& ids) {
  std::vector<uint8_t> out(apppuz::kListHeaderSize + ids.size() * apppuz::kListEntrySize);
  be::put16(out.data(), uint16_t(ids.size()));
  // Entry i starts 2 * i bytes past the header, high byte first, so the third id is 4 bytes in.
  for (size_t i = 0; i < ids.size(); ++i) be::put16(out.data() + apppuz::kListHeaderSize + 2 * i, ids[i]);
  return out;
}

bool layoutAnswer(const std::string& answerUtf8, std::u16string& boardText, std::string& error) {
  std::u16string answer = host::fromUtf8(answerUtf8);
  // Only a to z are raised; an accented letter stays as written and is left to the layout rule to
  // accept or refuse.
  for (char16_t& c : answer)
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  char16_t cells[kAppBoardTextSize];
  size_t at = 0;
  // On a fault `at` tells where in the answer it lies: the bad character itself, or the start of
  // the word that is too long.
  switch (AppLayoutBoardText(answer, cells, &at)) {
    case kAppLayoutOk:
      // The explicit length takes every cell of the board, 12 + 14 + 14 + 12 = 52, with the empty
      // ones included.
      boardText.assign(cells, kAppBoardCells);
      return true;
    case kAppLayoutEmpty:
      error = "the answer has no word";
      break;
    case kAppLayoutBadCharacter:
      error = host::toUtf8(answer.substr(at, 1));
      error.insert(error.begin(), '\'');
      error += "' cannot be shown on the board (letters, spaces and " + marks() + " only)";
      break;
    case kAppLayoutWordTooLong: {
      // The word runs to the next space, or to the end of the answer when none follows: from 2
      // with a space at 18 it has 16 characters.
      size_t end = answer.find(u' ', at);
      error = "the word " + host::toUtf8(answer.substr(at, end == std::u16string::npos ? end : end - at)) +
              " is longer than a row of the board (14 cells)";
      break;
    }
    case kAppLayoutTooLong:
      error = "the words do not fit the board's rows of 12, 14, 14 and 12 cells without splitting a word";
      break;
  }
  return false;
}

bool readPuzzleBook(const toml::table& root, const std::string& folder, std::vector<ResourceItem>& items,
                    std::string& error) {
  // A source without any of the three keys has no puzzle book, which is fine and adds nothing.
  if (!root.get("puzzle") && !root.get("list") && !root.get("books")) return true;
  std::vector<std::pair<std::string, toml::table>> books;
  if (const toml::node* n = root.get("books")) {
    const toml::array* a = n->as_array();
    if (!a) {
      error = "books must be a list of file names";
      return false;
    }
    for (const toml::node& b : *a) {
      auto file = b.value<std::string>();
      if (!file || file->empty()) {
        error = "books must be a list of file names";
        return false;
      }
      books.emplace_back(*file, toml::table{});
      // A relative name is joined to `folder` as it stands, so `folder` must be empty or end in a
      // slash.
      if (!parseSource((*file)[0] == '/' ? *file : folder + *file, books.back().second, error)) return false;
      // With one level only, books cannot name each other in a circle.
      if (books.back().second.get("books")) {
        error = *file + ": a book names no further books";
        return false;
      }
    }
  }
  BookReader r(items, error);
  // The source's own puzzles take the first ids, then those of each book in the order named;
  // inserting a puzzle therefore renumbers all that follow. Lists wait until every puzzle is
  // known, so a list may name puzzles from another source.
  if (!r.readPuzzles(root, "the source")) return false;
  for (const auto& [file, table] : books)
    if (!r.readPuzzles(table, file)) return false;
  if (!r.readLists(root, "the source")) return false;
  for (const auto& [file, table] : books)
    if (!r.readLists(table, file)) return false;
  // Besides checking, this call adds the list resources, so without it the book would have puzzles
  // only.
  return r.checkGroups();
}

// Damage still returns true, with the fault written in `line`; false means only that the type is
// neither of the two.
bool describePuzzleResource(uint32_t type, const uint8_t* data, uint32_t size, std::string& line) {
  if (type == apppuz::kTypeList) {
    KRCursor c(data, size);
    const uint16_t count = c.be16();
    line = "  puzzles";
    // The stored count is not relied on: the loop ends at the first entry that cannot be read, so
    // a count of 65535 over a short resource costs one message.
    for (uint32_t i = 0; c.ok() && i < count; ++i) {
      int32_t id = AppReadPuzzleListEntry(data, size, i);
      if (id < 0) {
        line += " (damaged: the count runs past the data)";
        break;
      }
      line += ' ';
      line += std::to_string(id);
    }
    if (!c.ok()) line += " (damaged: no count)";
    return true;
  }
  if (type != apppuz::kTypePuzzle) return false;
  char16_t answer[apppuz::kAnswerSize], category[apppuz::kCategorySize];
  if (AppReadPuzzle(data, size, answer, category) != kKROk) {
    line = "  (damaged: a length runs past the data or the program's buffer)";
    return true;
  }
  // The board text row by row, each row without its empty cells.
  std::u16string text(answer), shown;
  for (const AppBoardRow& row : kAppBoardRows) {
    // The text may end before a later row begins, and substr throws when its start lies past the
    // end; such a row counts as blank.
    std::u16string cells = row.firstCell < text.size() ? text.substr(row.firstCell, row.cellCount) : u"";
    size_t first = cells.find_first_not_of(u' '), last = cells.find_last_not_of(u' ');
    // Skipping a blank row also keeps its separator out of the line.
    if (first == std::u16string::npos) continue;
    if (!shown.empty()) shown += u" / ";
    // Spaces between words stay. In a row of 14 cells holding OF FRESH from cell 2, first is 2 and
    // last is 9, so 8 characters are taken.
    shown += cells.substr(first, last - first + 1);
  }
  line = "  " + host::toUtf8(category) + ": " + host::toUtf8(shown);
  return true;
}

}  // namespace vtdata
