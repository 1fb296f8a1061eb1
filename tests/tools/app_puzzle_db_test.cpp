// The puzzle database over files written by the data tool's writers: its
// name, its lists and puzzles, and damaged resources, which give a failure
// or the missing puzzle's answer, never more than the data or the buffers
// hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/board/app_puzzle_db.h"
#include "platform/kr_db_test_folders.h"
#include "platform/shell/kr_startup.h"
#include "tools/vtdata/vtdata_pdb_writer.h"
#include "tools/vtdata/vtdata_puzzles.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kCreator = KRFourCC("KRZP");

Bytes puzzle(const std::u16string& category, const std::string& answer) {
  std::u16string board;
  std::string error;
  EXPECT_TRUE(vtdata::layoutAnswer(answer, board, error)) << error;
  Bytes b;
  EXPECT_TRUE(vtdata::buildPuzzleResource(category, board, b));
  return b;
}

// A counted text of any length and content, for damaged puzzles.
Bytes counted(uint16_t length, size_t bytes, char fill) {
  Bytes b(2 + bytes, uint8_t(fill));
  be::put16(b.data(), length);
  return b;
}
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::u16string boardOf(const std::string& answer) {
  std::u16string board;
  std::string error;
  vtdata::layoutAnswer(answer, board, error);
  return board;
}

class PuzzleDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    install_ = folders_.use("InstallDir");
    KRGetStartupRecord().creatorCode = kCreator;
  }
  void TearDown() override { KRGetStartupRecord() = KRStartupRecord{}; }

  // The fixture: stop 3's two games, a roadside list, three puzzles and the
  // damaged resources of `extra`.
  void write(const std::vector<vtdata::ResourceItem>& extra = {}, const std::u16string& name = u"KRZP-Puzzles",
             uint32_t type = apppuz::kTypeDatabase) {
    vtdata::ResourceDatabaseWriter w(name, type, kCreator);
    ASSERT_EQ(w.add(apppuz::kTypePuzzle, 1, puzzle(u"PHRASE", "A BREATH OF FRESH AIR")), 0);
    ASSERT_EQ(w.add(apppuz::kTypePuzzle, 2, puzzle(u"FOOD & DRINK", "Lemon Tart")), 0);
    ASSERT_EQ(w.add(apppuz::kTypePuzzle, 7, puzzle(u"AROUND THE HOUSE", "A SQUEAKY FRONT DOOR HINGE")), 0);
    ASSERT_EQ(w.add(apppuz::kTypeList, 30, vtdata::buildPuzzleList({1, 2, 7})), 0);
    ASSERT_EQ(w.add(apppuz::kTypeList, 31, vtdata::buildPuzzleList({7})), 0);
    ASSERT_EQ(w.add(apppuz::kTypeList, 102, vtdata::buildPuzzleList({2})), 0);
    for (const vtdata::ResourceItem& it : extra) ASSERT_EQ(w.add(it.type, it.id, it.data), 0);
    ASSERT_EQ(w.write(install_ + "/KRZP-Puzzles.pdb"), 0);
  }

  kr_test::TestFolders folders_;
  std::string install_;
};

TEST_F(PuzzleDatabase, HandsOutItsListsInPlayingOrder) {
  write();
  CQuestionDB db(nullptr);
  ASSERT_EQ(db.open(), 0);
  EXPECT_EQ(db.databaseName(), u"KRZP-Puzzles");
  struct Case {
    int a, b, n;
    int32_t id;
  } cases[] = {
      {3, 0, 0, 1}, {3, 0, 1, 2}, {3, 0, 2, 7},  // the first game of stop 3
      {3, 0, 3, -1},                             // n equal to the count
      {3, 1, 0, 7}, {3, 1, 1, -1},               // the second game
      {10, 2, 0, 2},                             // the roadside round of stops 5 and 6
      {4, 0, 0, -1},                             // a list that is not there
      {3, 0, -1, -1}, {-1, 0, 0, -1}, {0, 0, 0, -1}, {6553, 5, 0, -1}, {100000, 0, 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(db.getPuzzleId(c.a, c.b, c.n), c.id) << c.a << " " << c.b << " " << c.n;
  EXPECT_EQ(db.close(), 0);
  EXPECT_EQ(db.getPuzzleId(3, 0, 0), -1);  // closed
}

TEST_F(PuzzleDatabase, ReadsAPuzzleAsItLiesOnTheBoard) {
  write();
  CQuestionDB db(nullptr);
  ASSERT_EQ(db.open(), 0);
  char16_t answer[apppuz::kAnswerSize], category[apppuz::kCategorySize];
  ASSERT_EQ(db.getPuzzle(7, answer, category), 0);
  EXPECT_EQ(std::u16string(category), u"AROUND THE HOUSE");
  EXPECT_EQ(std::u16string(answer), boardOf("A SQUEAKY FRONT DOOR HINGE"));
  EXPECT_EQ(std::u16string(answer).size(), 52u);
  ASSERT_EQ(db.getPuzzle(2, answer, category), 0);
  EXPECT_EQ(std::u16string(answer), boardOf("LEMON TART"));  // raised to capitals by the tool

  // A missing puzzle: "A" and no category, and no failure.
  for (int32_t id : {3, -1, 0xFFFF, 0x10000}) {
    EXPECT_EQ(db.getPuzzle(id, answer, category), 0) << id;
    EXPECT_EQ(std::u16string(answer), u"A");
    EXPECT_EQ(category[0], 0);
  }
}

TEST_F(PuzzleDatabase, DamagedResourcesNeverReadPastTheirDataOrBuffers) {
  auto item = [](uint32_t type, uint16_t id, Bytes data) { return vtdata::ResourceItem{type, id, std::move(data)}; };
  const uint32_t L = apppuz::kTypeList, P = apppuz::kTypePuzzle;
  write({
      item(L, 40, {0x00, 0x05, 0x00, 0x01, 0x00, 0x02}),  // count 5, two entries
      item(L, 41, {}),
      item(L, 42, {0x00}),
      item(L, 43, {0xFF, 0xFF, 0x00, 0x01, 0x00}),  // the second entry cut in half
      item(P, 20, {}),
      item(P, 21, {0x00}),
      item(P, 22, counted(6, 3, 'C')),                              // category past the data
      item(P, 23, counted(6, 6, 'C')),                              // no answer length
      item(P, 24, counted(6, 6, 'C') + counted(52, 51, 'X')),        // answer past the data
      item(P, 25, counted(100, 100, 'C') + counted(1, 1, 'X')),      // category of 100
      item(P, 26, counted(6, 6, 'C') + counted(53, 53, 'X')),        // answer of 53
      item(P, 27, counted(99, 99, 'C') + counted(52, 52, 'X') + Bytes{1, 2, 3}),  // the limits, data after
      item(P, 28, counted(0, 0, 0) + counted(0, 0, 0)),              // both empty
  });
  CQuestionDB db(nullptr);
  ASSERT_EQ(db.open(), 0);
  EXPECT_EQ(db.getPuzzleId(4, 0, 1), 2);  // what lies in the data still reads
  EXPECT_EQ(db.getPuzzleId(4, 0, 2), -1);
  EXPECT_EQ(db.getPuzzleId(4, 1, 0), -1);
  EXPECT_EQ(db.getPuzzleId(4, 2, 0), -1);
  EXPECT_EQ(db.getPuzzleId(4, 3, 0), 1);
  EXPECT_EQ(db.getPuzzleId(4, 3, 1), -1);
  EXPECT_EQ(db.getPuzzleId(4, 3, 60000), -1);

  struct Case {
    int32_t id;
    KRStatus status;
    size_t answerLength, categoryLength;
  } cases[] = {
      {20, -1, 1, 0}, {21, -1, 1, 0}, {22, -1, 1, 0}, {23, -1, 1, 0}, {24, -1, 1, 0},
      {25, -1, 1, 0}, {26, -1, 1, 0}, {27, 0, 52, 99}, {28, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    char16_t answer[apppuz::kAnswerSize], category[apppuz::kCategorySize];
    std::fill(std::begin(answer), std::end(answer), u'Z');
    std::fill(std::begin(category), std::end(category), u'Z');
    EXPECT_EQ(db.getPuzzle(c.id, answer, category), c.status);
    // Terminated inside the buffers, whatever was there before.
    ASSERT_EQ(std::u16string(answer, std::char_traits<char16_t>::length(answer)).size(), c.answerLength);
    ASSERT_EQ(std::char_traits<char16_t>::length(category), c.categoryLength);
    if (c.status < 0) {
      EXPECT_EQ(std::u16string(answer), u"A");
    }
  }
}

TEST_F(PuzzleDatabase, OpensOnlyTheGamesOwnPuzzleFile) {
  CQuestionDB none(nullptr);
  EXPECT_EQ(none.open(), kKRErrSizeMismatch);  // no file at all
  EXPECT_EQ(none.getPuzzleId(3, 0, 0), -1);
  char16_t answer[apppuz::kAnswerSize], category[apppuz::kCategorySize];
  EXPECT_EQ(none.getPuzzle(1, answer, category), 0);
  EXPECT_EQ(std::u16string(answer), u"A");

  struct Case {
    const char* what;
    std::u16string name;
    uint32_t type;
  } cases[] = {
      {"another type", u"KRZP-Puzzles", KRFourCC("QRES")},
      {"another stored name", u"KRZP-Riddles", apppuz::kTypeDatabase},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write({}, c.name, c.type);
    CQuestionDB db(nullptr);
    EXPECT_EQ(db.open(), kKRErrSizeMismatch);
  }
  // The creator code names the file.
  write();
  KRGetStartupRecord().creatorCode = KRFourCC("QRZP");
  CQuestionDB other(nullptr);
  EXPECT_EQ(other.open(), kKRErrSizeMismatch);
  EXPECT_EQ(other.databaseName(), u"QRZP-Puzzles");
}

}  // namespace
