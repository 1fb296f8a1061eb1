// The data tool's puzzle book: sources with books, puzzles and lists built
// and read back through the program's puzzle database; every puzzle the tool
// must refuse, with a message that names it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "game/board/app_puzzle_db.h"
#include "platform/kr_db_test_folders.h"
#include "platform/shell/kr_startup.h"
#include "platform/storage/kr_database.h"
#include "tools/vtdata/vtdata_build.h"
#include "tools/vtdata/vtdata_puzzles.h"

namespace {

// build() puts these lines before every body. They must come first, because a top-level key
// written after a table header would belong to that table.
const char kHeader[] = "name = \"KRZP-Puzzles\"\ntype = \"PUZZ\"\ncreator = \"KRZP\"\n";

// Gives each test a folder of its own, in use as InstallDir, and a startup record with the creator
// code that the built file carries.
class PuzzleBook : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = folders_.use("InstallDir");
    KRGetStartupRecord().creatorCode = KRFourCC("KRZP");
  }
  // The startup record outlives the test, so it is reset as a whole to keep the creator code from
  // reaching later tests.
  void TearDown() override { KRGetStartupRecord() = KRStartupRecord{}; }

  // Returns the full path; the stream has already closed by then, so the file can be read at once.
  std::string put(const std::string& file, const std::string& body) {
    std::ofstream(dir_ + "/" + file) << body;
    return dir_ + "/" + file;
  }
  KRStatus build(const std::string& body, std::string& error) {
    return vtdata::buildDataFile(put("puzzles.toml", kHeader + body), dir_ + "/KRZP-Puzzles.pdb", error);
  }

  kr_test::TestFolders folders_;
  std::string dir_;
};

// Names work across files in both directions: the book's list uses "air" from the main source, and
// the source's list uses "tart" from the book.
TEST_F(PuzzleBook, BuildsPuzzlesAndListsFromTheSourceAndItsBooks) {
  put("stop_3.toml",
      "[[puzzle]]\nname = \"tart\"\ncategory = \"FOOD & DRINK\"\nanswer = \"lemon tart\"\n"
      "[[list]]\nid = 41\npuzzles = [\"air\"]\n");
  std::string error;
  ASSERT_EQ(build("books = [\"stop_3.toml\"]\n"
                  "[[puzzle]]\nname = \"air\"\ncategory = \"PHRASE\"\nanswer = \"A BREATH OF FRESH AIR\"\n"
                  "[[list]]\nid = 30\npuzzles = [\"tart\", \"air\"]\n",
                  error),
            0)
      << error;

  CQuestionDB db(nullptr);
  ASSERT_EQ(db.open(), 0);
  // Ids in the order given: the source's puzzles, then each book's.
  EXPECT_EQ(db.getPuzzleId(3, 0, 0), 2);
  // List 30 is read as stop 3, game 0, and list 41 as stop 4, game 1: the tens give the stop and
  // the units the game. "air" is puzzle 1 because the main source is numbered before its books,
  // even though the books key stands above it.
  EXPECT_EQ(db.getPuzzleId(3, 0, 1), 1);
  // List 30 has two puzzles, so position 2 is past its end and gives -1.
  EXPECT_EQ(db.getPuzzleId(3, 0, 2), -1);
  EXPECT_EQ(db.getPuzzleId(4, 1, 0), 1);
  char16_t answer[apppuz::kAnswerSize], category[apppuz::kCategorySize];
  ASSERT_EQ(db.getPuzzle(2, answer, category), 0);
  EXPECT_EQ(std::u16string(category), u"FOOD & DRINK");
  char16_t want[kAppBoardTextSize];
  // The source has "lemon tart" in small letters. The stored answer must equal the capitals after
  // the game's own board layout, so the tool has to do both conversions.
  ASSERT_EQ(AppLayoutBoardText(u"LEMON TART", want), kAppLayoutOk);
  EXPECT_EQ(std::u16string(answer), std::u16string(want));
  db.close();

  // What `vtdata list` shows of them.
  CKRResourceDatabaseWin32 file;
  ASSERT_EQ(file.openPath(dir_ + "/KRZP-Puzzles.pdb", false), 0);
  std::string line;
  ASSERT_TRUE(vtdata::describePuzzleResource(apppuz::kTypePuzzle, file.getResource(apppuz::kTypePuzzle, 1),
                                             file.getResourceSize(apppuz::kTypePuzzle, 1), line));
  // The slash marks where the layout breaks the answer into rows.
  EXPECT_EQ(line, "  PHRASE: A BREATH OF / FRESH AIR");
  ASSERT_TRUE(vtdata::describePuzzleResource(apppuz::kTypeList, file.getResource(apppuz::kTypeList, 30),
                                             file.getResourceSize(apppuz::kTypeList, 30), line));
  // The listing shows puzzle ids in the list's own order, which is tart and then air.
  EXPECT_EQ(line, "  puzzles 2 1");
  // Read as a list, these bytes are a count of 3 followed by the single id 1. The description
  // prints the id that is there and then reports the damage. Read as a puzzle, the same bytes hold
  // a length that does not fit.
  const uint8_t cut[] = {0, 3, 0, 1};
  ASSERT_TRUE(vtdata::describePuzzleResource(apppuz::kTypeList, cut, sizeof cut, line));
  EXPECT_EQ(line, "  puzzles 1 (damaged: the count runs past the data)");
  ASSERT_TRUE(vtdata::describePuzzleResource(apppuz::kTypePuzzle, cut, sizeof cut, line));
  EXPECT_EQ(line, "  (damaged: a length runs past the data or the program's buffer)");
  // The result tells whether the type is one this function describes, not whether the data is
  // sound: damaged puzzles and lists above still return true.
  EXPECT_FALSE(vtdata::describePuzzleResource(KRFourCC("qPLN"), cut, sizeof cut, line));
}

TEST_F(PuzzleBook, RefusesWhatTheGameCannotPlay) {
  // The values go between quotes as they are, so they must not contain a quote or a backslash.
  auto p = [](const std::string& name, const std::string& category, const std::string& answer) {
    return "[[puzzle]]\nname = \"" + name + "\"\ncategory = \"" + category + "\"\nanswer = \"" + answer + "\"\n";
  };
  // Two valid puzzles for the cases about duplicates and lists. "a kite" in one of them must clash
  // with "A KITE" here, so answers are compared without regard to case.
  const std::string two = p("one", "THING", "A KITE") + p("two", "THING", "A BALLOON");
  // The case of one stop's lists gives 31 before 30 yet expects "lists 30 and 31", so the message
  // does not follow the order in the source.
  struct Case {
    const char* what;
    std::string body;
    std::string message;  // a part of the error
  } cases[] = {
      {"a word longer than a row", p("long", "THING", "AN UNFATHOMABLENESS"),
       "puzzle 'long' (AN UNFATHOMABLENESS): the word UNFATHOMABLENESS is longer than a row"},
      {"more words than the rows hold",
       p("wordy", "PHRASE", "THE LONGEST WINDING ROAD TO THE VERY FARTHEST SEASIDE TOWN"),
       "puzzle 'wordy' (THE LONGEST WINDING ROAD TO THE VERY FARTHEST SEASIDE TOWN): the words do not fit"},
      {"a digit", p("digit", "THING", "SEVEN 11"), "puzzle 'digit' (SEVEN 11): '1' cannot be shown"},
      {"a letter with an accent", p("accent", "FOOD & DRINK", "CR\u00C8ME"), "'\u00C8' cannot be shown"},
      {"no answer", "[[puzzle]]\nname = \"bare\"\ncategory = \"THING\"\n", "puzzle 'bare' needs a category"},
      {"a blank answer", p("blank", "THING", "   "), "the answer has no word"},
      {"an empty category", p("nocat", "", "A KITE"), "puzzle 'nocat': the category is empty"},
      {"a category the caption cannot show", p("wide", std::string(40, 'C'), "A KITE"),
       "the category has 40 characters; the caption shows 39"},
      {"a category character without a glyph", p("semi", "THING; STUFF", "A KITE"), "the category has ';', which has no glyph"},
      {"a name given twice", two + p("one", "THING", "A DRUM"), "puzzle 'one' is given twice"},
      {"an answer given twice", two + p("three", "PLACE", "a kite"), "repeats another puzzle's answer"},
      {"a list of an unknown puzzle", two + "[[list]]\nid = 30\npuzzles = [\"one\", \"four\"]\n",
       "list 30 names the unknown puzzle 'four'"},
      {"a puzzle twice in one list", two + "[[list]]\nid = 30\npuzzles = [\"one\", \"two\", \"one\"]\n",
       "list 30 has the puzzle 'one' twice"},
      {"one stop's lists repeating a puzzle",
       two + "[[list]]\nid = 31\npuzzles = [\"two\"]\n[[list]]\nid = 30\npuzzles = [\"one\", \"two\"]\n",
       "lists 30 and 31 both have the puzzle 'two'"},
      {"a list given twice", two + "[[list]]\nid = 30\npuzzles = [\"one\"]\n[[list]]\nid = 30\npuzzles = [\"two\"]\n",
       "list 30 is given twice"},
      {"a list without an id", two + "[[list]]\npuzzles = [\"one\"]\n", "a list needs an id"},
      {"an empty list", two + "[[list]]\nid = 30\npuzzles = []\n", "list 30 needs puzzles"},
      {"puzzle written as a table", "[puzzle]\nname = \"x\"\n", "puzzle must be written [[puzzle]]"},
      {"a book that is missing", "books = [\"nowhere.toml\"]\n", "nowhere.toml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_NE(build(c.body, error), 0);
    // The expected text may stand anywhere in the error, so a case can leave out whatever comes
    // before it.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // Two games of different stops may share a puzzle.
  std::string error;
  // Lists 30 and 40 belong to stops 3 and 4, so "one" may be in both, whereas lists 30 and 31
  // above share stop 3 and are refused.
  EXPECT_EQ(build(two + "[[list]]\nid = 30\npuzzles = [\"one\"]\n[[list]]\nid = 40\npuzzles = [\"one\"]\n", error), 0)
      << error;
}

}  // namespace
