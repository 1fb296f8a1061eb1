// The layouts of the resources the resource manager itself reads (string
// sets "qSTH" and "qSTB", the id remapping "qRIL", the graphics-mode list
// "qGML"), defined once for the program and the data tool, with bounded
// readers over byte buffers. All big-endian.
#pragma once

#include <cstdint>
#include <vector>

#include "host/bytes.h"
#include "host/kr_types.h"

namespace krres {
constexpr uint32_t kTypeStringHeader = KRFourCC("qSTH");
constexpr uint32_t kTypeStringBlock = KRFourCC("qSTB");
constexpr uint32_t kTypeRemapList = KRFourCC("qRIL");
constexpr uint32_t kTypeGraphicsModeList = KRFourCC("qGML");
constexpr uint32_t kTypeText = KRFourCC("qSTR");       // 8-bit text in a data file
constexpr uint32_t kTypeExeString = KRFourCC("tSTR");  // the program's string table
constexpr uint32_t kTypeResourceFile = KRFourCC("QRES");

constexpr uint16_t kStringHeaderId = 0;
constexpr uint16_t kRemapListId = 1;
constexpr uint16_t kGraphicsModeListId = 0;
constexpr uint16_t kNoId = 0xFFFF;

constexpr uint16_t kLanguageEnglishUS = 1033;

// "qSTH": block count (u16 at 0), a byte not read (2), set count (u16 at 3),
// then the sets.
constexpr uint32_t kStringHeaderSize = 5;
constexpr uint32_t kStringSetSize = 5;
constexpr uint32_t kSetOffLanguage = 0;
constexpr uint32_t kSetOffMode = 2;
constexpr uint32_t kSetOffFirstBlock = 3;

// "qSTB": entry count (u8 at 0), then the entries sorted by string id.
constexpr uint32_t kStringBlockHeaderSize = 1;
constexpr uint32_t kStringEntrySize = 6;
constexpr uint32_t kMaxStringBlockEntries = 255;
constexpr uint32_t kMaxStringBlockSize = 0xFFFF;  // text offsets are 16-bit

// "qRIL": a word not read (0), entry count (i16 at 2), stride (u16 at 4).
constexpr uint32_t kRemapHeaderSize = 6;
constexpr uint32_t kRemapEntrySize = 12;  // the fields below; the stride may be larger
constexpr uint32_t kRemapOffMode = 0;
constexpr uint32_t kRemapOffType = 2;
constexpr uint32_t kRemapOffLanguage = 6;
constexpr uint32_t kRemapOffId = 8;
constexpr uint32_t kRemapOffNewId = 10;

// "qGML": entries of 10 bytes, the first u16 of each a graphics-mode id.
constexpr uint32_t kGraphicsModeEntrySize = 10;

// Scores of a string set against the current language and graphics mode.
constexpr int kScoreLanguage = 32;
constexpr int kScoreEnglish = 16;
constexpr int kScoreMode = 2;
constexpr int kScoreAnyMode = 1;
constexpr int kScoreBest = kScoreLanguage + kScoreMode;  // 34

// The block that holds a string id in a set.
constexpr uint16_t blockFor(uint16_t firstBlock, uint16_t blockCount, uint16_t stringId) {
  return uint16_t(firstBlock + stringId % blockCount);
}
}  // namespace krres

struct KRStringSetInfo {
  uint16_t language = 0;  // a Windows locale id
  uint8_t mode = 0;       // graphics mode, 0 for any
  uint16_t firstBlock = 0;
};

struct KRStringSetHeader {
  uint16_t blockCount = 0;
  std::vector<KRStringSetInfo> sets;
};

// Reads a "qSTH"; -1 when it is short, names more sets than it holds, or has
// zero blocks per set (no id could be placed in a block).
KRStatus KRParseStringSetHeader(const uint8_t* data, uint32_t size, KRStringSetHeader& out);
int KRScoreStringSet(const KRStringSetInfo& set, uint16_t language, int16_t mode);
// The index of the chosen set: the first of the highest score above 0, the
// scan stopping at the best possible score; -1 when none scores.
int KRChooseStringSet(const KRStringSetHeader& header, uint16_t language, int16_t mode);

// Finds a string id in a "qSTB" by binary search. 0 with the text's bytes;
// -5 when the block lacks the id; -1 when the block is damaged (entry list or
// the found text past the end of the block).
KRStatus KRFindStringInBlock(const uint8_t* data, uint32_t size, uint16_t stringId, const uint8_t*& text,
                             uint16_t& length);

struct KRRemapEntry {
  uint16_t mode = 0;  // 0 for any
  uint32_t type = 0;
  uint16_t language = 0;  // 0 for any
  uint16_t id = 0;
  uint16_t newId = 0;
};
// Reads a "qRIL"; a count of 0 or less gives no entries. -1 when the
// resource is short, the count goes past its end, or the stride is smaller
// than an entry.
KRStatus KRParseRemapList(const uint8_t* data, uint32_t size, std::vector<KRRemapEntry>& out);

// Reads a "qGML": one mode id per whole 10-byte entry.
KRStatus KRParseGraphicsModeList(const uint8_t* data, uint32_t size, std::vector<uint16_t>& out);
