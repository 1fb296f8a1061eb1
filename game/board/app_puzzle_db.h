// The puzzle database: a read-only resource database of type "PUZZ" named
// after the game's creator code ("KRZP-Puzzles"), holding the puzzle lists
// "qGAM" and the puzzles "qPUZ". All numbers big-endian; texts 8-bit
// (Windows-1252), widened on reading.
//
// "qGAM", id = list a * 10 + b: count n (u16), then n puzzle ids (u16 each),
// in playing order. The game reads list stop * 10 + game (game 0 or 1) with
// one entry per round, and lists 100 + n for the roadside rounds.
// "qPUZ": category length c (u16), c characters, answer length m (u16), m
// characters: the answer as it lies on the board, one character per cell.
//
// The layout is defined here once; the data tool writes it with these
// constants.
#pragma once

#include <cstdint>
#include <string>

#include "game/board/app_board_layout.h"
#include "host/bytes.h"
#include "host/kr_types.h"
#include "krf/core/krf_object.h"
#include "krf/services/krf_database.h"

namespace apppuz {
constexpr uint32_t kTypeDatabase = KRFourCC("PUZZ");
constexpr uint32_t kTypeList = KRFourCC("qGAM");
constexpr uint32_t kTypePuzzle = KRFourCC("qPUZ");
constexpr char16_t kNameSuffix[] = u"-Puzzles";

constexpr uint32_t kListHeaderSize = 2;
constexpr uint32_t kListEntrySize = 2;
constexpr uint32_t kLengthSize = 2;  // before each text of a puzzle

// The buffers a puzzle is read into, with their terminators: the board's
// layout text and the game form's category field.
constexpr uint32_t kAnswerSize = kAppBoardTextSize;
constexpr uint32_t kCategorySize = 100;
constexpr uint32_t kMaxAnswer = kAnswerSize - 1;
constexpr uint32_t kMaxCategory = kCategorySize - 1;
// What the caption strip shows of a category (its copy holds 40 characters
// with the terminator); the data tool keeps categories within it.
constexpr uint32_t kMaxShownCategory = 39;

// The lists the game reads.
constexpr uint32_t kStopCount = 10;
constexpr uint32_t kGamesPerStop = 2;
constexpr uint32_t kRoundsPerGame = 6;
constexpr uint32_t kRoadsideListBase = 100;
constexpr uint32_t kRoadsideRounds = 5;  // one per pair of stops
constexpr uint32_t listId(uint32_t a, uint32_t b) { return a * 10 + b; }
}  // namespace apppuz

// Bounded readers of the two resources (what the database hands out, and
// what the fuzz target feeds).
// The id at entry n of a "qGAM"; -1 when n is not below its count or the
// entry lies past the data.
int32_t AppReadPuzzleListEntry(const uint8_t* data, uint32_t size, uint32_t n);
// Reads a "qPUZ" into both buffers, terminated; 0. A resource whose lengths
// run past its data or past a buffer (category over 99, answer over 52
// characters) is damaged: -1, and the buffers hold the missing puzzle's
// answer "A" and an empty category.
KRStatus AppReadPuzzle(const uint8_t* data, uint32_t size, char16_t (&answer)[apppuz::kAnswerSize],
                       char16_t (&category)[apppuz::kCategorySize]);

class CQuestionDB : public CKRFObject {
 public:
  explicit CQuestionDB(CKRFObject* parent);
  ~CQuestionDB() override;

  // Builds the name from the creator code (its characters, most significant
  // first, then "-Puzzles") and opens the database of that exact name with
  // the creator code and type "PUZZ"; 0, or -4 on any failure.
  KRStatus open();
  KRStatus close();

  // The puzzle id at entry n of list a * 10 + b; -1 when there is none.
  int32_t getPuzzleId(int32_t a, int32_t b, int32_t n);
  // The answer and category of puzzle `id`. The answer is "A" and the
  // category empty unless the puzzle exists and reads: 0 when it was read or
  // is missing, -1 when it is damaged (see AppReadPuzzle).
  KRStatus getPuzzle(int32_t id, char16_t (&answer)[apppuz::kAnswerSize],
                     char16_t (&category)[apppuz::kCategorySize]);
  // Whether puzzle `id` is in the database (read or not).
  bool hasPuzzle(int32_t id);

  // Nothing of the database is saved.
  int16_t serialise(KRStream* stream) override;

  const std::u16string& databaseName() const { return name_; }

 private:
  // A resource's data and its 32-bit size; null when it is missing.
  const uint8_t* resource(uint32_t type, uint32_t id, uint32_t& size);

  std::u16string name_;
  CKRFRsrcDatabase db_;
};
