// High-score tables, their checksum and scramble, and the off-line
// submission code.
//
// A table is one little-endian memory image, in memory and in its settings
// record (preference id "h0" + n): a 64-byte header, then `count` entries of
// 32 bytes, (count + 2) x 32 bytes in all.
#pragma once

#include <cstdint>
#include <vector>

#include "host/kr_types.h"

namespace krhs {
constexpr uint32_t kHeaderSize = 64;
constexpr uint32_t kEntrySize = 32;
constexpr uint32_t kOffCount = 0;
constexpr uint32_t kOffMarker = 2;  // -1
constexpr uint32_t kOffOrder = 48;  // 0: higher scores are better
constexpr uint32_t kOffChecksum = 52;
constexpr uint32_t kOffVersion = 56;
constexpr uint32_t kOffEncoding = 57;  // 0 new and empty, 1 filled from its defaults (stored scrambled)

constexpr uint32_t kEntryOffScore = 0;
constexpr uint32_t kEntryOffName = 4;
constexpr uint32_t kEntryOffExtra = 28;
constexpr uint32_t kNameLength = 11;  // wide characters, then a terminator

constexpr uint32_t kMaxDefaultText = 256;  // characters of a default string read
constexpr uint16_t kMaxCount = 256;

constexpr uint32_t tableSize(uint32_t count) { return (count + 2) * kEntrySize; }
}  // namespace krhs

struct KRHighscoreTable {
  std::vector<uint8_t> bytes;
};

struct KRHighscoreEntry {
  uint32_t score = 0;  // 0: an empty entry
  char16_t name[krhs::kNameLength + 1] = {};
  uint32_t extra = 0;
};

// A zeroed table with count, -1, the order, checksum 0 and the start-up
// record's version; null without memory or for a count above kMaxCount.
KRHighscoreTable* KRCreateHighscoreTable(uint16_t count, uint16_t order);
void KRDeleteHighscoreTable(KRHighscoreTable* table);
uint16_t KRGetHighscoreCount(const KRHighscoreTable* table);
uint8_t* KRGetHighscoreEntries(KRHighscoreTable* table);
uint16_t KRGetHighscoreOrder(const KRHighscoreTable* table);
uint8_t KRGetHighscoreEncoding(const KRHighscoreTable* table);
uint8_t KRGetHighscoreVersion(const KRHighscoreTable* table);
// Entry n decoded; an empty entry past the end.
KRHighscoreEntry KRGetHighscoreEntry(const KRHighscoreTable* table, uint32_t n);

// The index a score would take, -1 unless it beats the last entry; ties go
// below equal scores.
int KRGetHighscorePosition(const KRHighscoreTable* table, uint32_t score);
// Inserts at that position (the last entry drops out); the index or -1.
int KRInsertHighscore(KRHighscoreTable* table, uint32_t score, const char16_t* name, uint32_t extra);

// A table made from a default string: "count\nname,score[,extra]\n..."; null
// when the string is missing, empty or its count is not 1 to kMaxCount.
KRHighscoreTable* KRGetDefaultHighscoreTable(uint16_t stringId);
// Fills a table from its default string: -5 when missing, -1 when its count
// differs from the table's.
KRStatus KRResetHighscoreTable(KRHighscoreTable* table, uint16_t stringId);
// Reads table n from the settings database; on any failure the table stays
// as it was. -13 checksum mismatch (or a damaged record), -14 version, else
// the read status.
KRStatus KRReadHighscoreTable(KRHighscoreTable* table, uint16_t n);
// Writes table n (scrambled on file); the write status.
KRStatus KRWriteHighscoreTable(KRHighscoreTable* table, uint16_t n);

uint32_t KRComputeHighscoreChecksum(const KRHighscoreTable* table);
// For encoding 1 only: XORs the entries with the key stream of the stored
// checksum; applying it twice restores them.
void _ScrambleHighscoreTable(KRHighscoreTable* table);

// The 32 symbols of the submission code and the reading of typed characters.
struct KRCodeAlphabet {
  static constexpr int kSize = 32;
  // The symbol of a value; '*' above 31.
  static char16_t symbol(uint32_t n);
  // The value of a typed character (case and look-alikes folded); -1 when it
  // names no symbol.
  static int value(char16_t c);
};

// The submission code of a score: "AAAAAA BBBBBB CDDDDD" (20 characters and a
// terminator into `code`): two groups of six symbols, each a 30-bit value
// through KRModPower, a check symbol and five symbols of the device type.
// -1 for a score of 0.
KRStatus KREncodeHighscore(uint32_t score, int16_t gameId, uint8_t tableCode, uint16_t tableIndex,
                           char16_t code[21]);
// The third number of the submission string; -1 when it is missing.
int16_t KRGetHighscoreGameId();
