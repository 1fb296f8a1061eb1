// The data set's puzzle book, built from data/puzzles and read through the
// game's puzzle database: every list the game reads is there and full, no
// stop repeats a puzzle, and each answer suits the round that plays it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/board/app_puzzle_db.h"
#include "platform/kr_db_test_folders.h"
#include "platform/shell/kr_startup.h"
#include "platform/storage/kr_database.h"
#include "tools/vtdata/vtdata_build.h"

namespace {

// Builds the puzzle book and judges it through the calls the game uses: a list position gives a
// puzzle id, the id gives board text and category, and the text is reduced to an Answer. There
// letters holds each letter once, while letterCount counts repeats too. The tests set limits on
// these numbers round by round, compare words over the puzzles a journey plays, and last walk the
// file itself, which also reaches puzzles outside those lists.
struct Answer {
  std::u16string words;  // the board's rows joined by spaces
  std::set<char16_t> letters;
  size_t letterCount = 0;
  size_t wordCount = 0;
};

// Cuts the board into rows, trims each and skips blank ones, then counts in one pass over the
// joined words. The board text must reach the start of every row, as substr throws beyond the end.
Answer read(const char16_t* board) {
  Answer a;
  std::u16string cells(board);
  for (const AppBoardRow& row : kAppBoardRows) {
    std::u16string r = cells.substr(row.firstCell, row.cellCount);
    size_t first = r.find_first_not_of(u' ');
    if (first == std::u16string::npos) continue;
    if (!a.words.empty()) a.words += u' ';
    a.words += r.substr(first, r.find_last_not_of(u' ') - first + 1);
  }
  bool inWord = false;
  for (char16_t c : a.words) {
    if (AppIsBoardLetter(c)) {
      a.letters.insert(c);
      ++a.letterCount;
    }
    // A word is counted at its first character after a space or the start, so punctuation inside
    // it does not split it.
    if (c != u' ' && !inWord) ++a.wordCount;
    inWord = c != u' ';
  }
  return a;
}

// Works on the distinct letters, so a repeated one counts once: STONE gives 1, for the O.
size_t lettersBeyondTheGiven(const Answer& a) {
  size_t n = 0;
  for (char16_t c : a.letters) n += std::u16string_view(u"RSTLNE").find(c) == std::u16string_view::npos;
  return n;
}

class PuzzleBookData : public ::testing::Test {
 protected:
  void SetUp() override {
    // open() takes no path, so the install folder, the creator code and the built file have to be
    // in place before it is called.
    std::string dir = folders_.use("InstallDir");
    KRGetStartupRecord().creatorCode = KRFourCC("KRZP");
    path_ = dir + "/KRZP-Puzzles.pdb";
    std::string error;
    ASSERT_EQ(vtdata::buildDataFile(VANTELO_SOURCE_DIR "/data/puzzles/puzzles.toml", path_, error), 0) << error;
    ASSERT_EQ(db_.open(), 0);
  }
  void TearDown() override {
    db_.close();
    KRGetStartupRecord() = KRStartupRecord{};
  }

  // Fetches a puzzle by id and reduces it; an empty category is taken as a missing puzzle. The
  // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
  Answer puzzle(int32_t id, std::u16string* category = nullptr) {
    char16_t answer[apppuz::kAnswerSize], cat[apppuz::kCategorySize];
    EXPECT_EQ(db_.getPuzzle(id, answer, cat), 0);
    EXPECT_NE(cat[0], 0) << "puzzle " << id << " is missing";
    if (category) *category = cat;
    return read(answer);
  }

  kr_test::TestFolders folders_;
  std::string path_;
  CQuestionDB db_{nullptr};
};

TEST_F(PuzzleBookData, EveryRoundOfEveryStopHasAFittingPuzzle) {
  for (uint32_t stop = 0; stop < apppuz::kStopCount; ++stop) {
    // One set serves all games of a stop, so a repeat between its games is caught too, while
    // another stop may use the same puzzle.
    std::set<int32_t> atStop;
    for (uint32_t game = 0; game < apppuz::kGamesPerStop; ++game) {
      for (uint32_t round = 0; round < apppuz::kRoundsPerGame; ++round) {
        SCOPED_TRACE("stop " + std::to_string(stop) + " game " + std::to_string(game) + " round " +
                     std::to_string(round + 1));
        const int32_t id = db_.getPuzzleId(int(stop), int(game), int(round));
        ASSERT_GE(id, 0);
        EXPECT_TRUE(atStop.insert(id).second) << "puzzle " << id << " twice at one stop";
        const Answer a = puzzle(id);
        EXPECT_GE(lettersBeyondTheGiven(a), 4u) << std::string(a.words.begin(), a.words.end());
        if (round == 5) {  // the bonus round: short
          EXPECT_GE(a.wordCount, 2u);
          EXPECT_LE(a.wordCount, 3u);
          EXPECT_GE(a.letterCount, 8u);
          EXPECT_LE(a.letterCount, 14u);
        } else {
          EXPECT_GE(a.wordCount, 2u);
          EXPECT_LE(a.wordCount, 5u);
        }
      }
      EXPECT_EQ(db_.getPuzzleId(int(stop), int(game), int(apppuz::kRoundsPerGame)), -1);
    }
  }
}

TEST_F(PuzzleBookData, EveryRoadsideRoundHasLettersToCollect) {
  // The game form asks for list (10, (stop - 1) / 2) after each odd stop, the
  // user form for (10, stop / 2) when it awards a letter: the same list.
  for (int stop = 1; stop < int(apppuz::kStopCount); stop += 2) {
    SCOPED_TRACE("after stop " + std::to_string(stop));
    const int32_t id = db_.getPuzzleId(10, (stop - 1) / 2, 0);
    ASSERT_GE(id, 0);
    // For an odd stop integer division drops the half, so both formulas name one list: stop 7
    // gives 3 either way.
    EXPECT_EQ(db_.getPuzzleId(10, stop / 2, 0), id);
    EXPECT_GE(lettersBeyondTheGiven(puzzle(id)), 7u);
  }
}

// Over every puzzle a journey plays (both games of each stop and the
// roadside rounds): no word of four letters or more answers more than two
// puzzles, and few answers open with an article.
TEST_F(PuzzleBookData, PlayedAnswersDoNotRepeatTheirWords) {
  std::vector<int32_t> played;
  for (uint32_t stop = 0; stop < apppuz::kStopCount; ++stop)
    for (uint32_t game = 0; game < apppuz::kGamesPerStop; ++game)
      for (uint32_t round = 0; round < apppuz::kRoundsPerGame; ++round)
        played.push_back(db_.getPuzzleId(int(stop), int(game), int(round)));
  for (int n = 0; n < int(apppuz::kStopCount) / 2; ++n) played.push_back(db_.getPuzzleId(10, n, 0));
  std::map<std::string, std::vector<std::string>> answersOf;  // word -> the answers using it
  size_t articles = 0;
  for (int32_t id : played) {
    ASSERT_GE(id, 0);
    const Answer a = puzzle(id);
    const std::string words(a.words.begin(), a.words.end());
    std::set<std::string> seen;
    std::string word;
    // Runs one step past the end, where a space stands in and closes the last word.
    for (size_t i = 0; i <= words.size(); ++i) {
      const char c = i < words.size() ? words[i] : ' ';
      if ((c >= 'A' && c <= 'Z') || c == '\'') {
        word += c;
        continue;
      }
      // An answer that uses a word twice is entered for it once. The apostrophe counts towards the
      // four characters, so IT'S is long enough.
      if (word.size() >= 4 && seen.insert(word).second) answersOf[word].push_back(words);
      word.clear();
    }
    // The space after each article keeps words such as ANT or THEME from counting.
    for (const char* article : {"A ", "AN ", "THE "})
      if (words.rfind(article, 0) == 0) ++articles;
  }
  EXPECT_EQ(played.size(), 125u);
  for (const auto& [word, answers] : answersOf) {
    std::string all;
    for (const std::string& a : answers) all += " / " + a;
    EXPECT_LE(answers.size(), 2u) << word << " answers" << all;
  }
  // The division drops the remainder, so 125 played answers allow 10.
  EXPECT_LE(articles, played.size() / 12) << "answers opening with A, AN or THE";
}

TEST_F(PuzzleBookData, TheBookIsLargeAndVaried) {
  CKRResourceDatabaseWin32 file;
  ASSERT_EQ(file.openPath(path_, false), 0);
  std::set<std::u16string> categories, answers;
  uint32_t puzzles = 0;
  for (uint32_t i = 0; i < file.resourceCount(); ++i) {
    uint32_t type = 0, size = 0;
    uint16_t id = 0;
    ASSERT_TRUE(file.resourceAt(i, type, id, size));
    if (type != apppuz::kTypePuzzle) continue;
    ++puzzles;
    std::u16string category;
    Answer a = puzzle(id, &category);
    categories.insert(category);
    // The rows are joined before comparing, so the same words laid out on other rows still count
    // as a repeat.
    EXPECT_TRUE(answers.insert(a.words).second);
    EXPECT_LE(category.size(), apppuz::kMaxShownCategory);
  }
  EXPECT_GE(puzzles, 150u);
  EXPECT_GE(categories.size(), 12u);
}

}  // namespace
