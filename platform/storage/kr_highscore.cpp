// High-score tables and the submission code.
#include "platform/storage/kr_highscore.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "host/bytes.h"
#include "platform/storage/kr_checksum.h"
#include "platform/shell/kr_device.h"
#include "platform/storage/kr_preferences.h"
#include "platform/storage/kr_resource.h"
#include "platform/shell/kr_startup.h"

namespace {
// Does no bounds check: n must be below countOf(t). Entry 0 starts at byte 64 and entry 2 at byte
// 128.
uint8_t* entryAt(KRHighscoreTable* t, uint32_t n) {
  return t->bytes.data() + krhs::kHeaderSize + n * krhs::kEntrySize;
}
const uint8_t* entryAt(const KRHighscoreTable* t, uint32_t n) {
  return t->bytes.data() + krhs::kHeaderSize + n * krhs::kEntrySize;
}

// The count, bounded by the table's own size.
uint32_t countOf(const KRHighscoreTable* t) {
  // Null and images too short for a header count as empty, so callers that test against this count
  // need no null check of their own.
  if (!t || t->bytes.size() < krhs::kHeaderSize) return 0;
  uint32_t count = le::u16(t->bytes.data() + krhs::kOffCount);
  // A table for 10 entries has 384 bytes, so (384 - 64) / 32 gives room for 10; a header that
  // claimed 5000 would still yield 10.
  uint32_t room = uint32_t((t->bytes.size() - krhs::kHeaderSize) / krhs::kEntrySize);
  return count < room ? count : room;
}

void putName(uint8_t* entry, const char16_t* name) {
  // Clears all 12 units first and copies at most 11, so the terminator is always there and no
  // remains of a longer name stay behind. A null name leaves the field blank.
  std::memset(entry + krhs::kEntryOffName, 0, (krhs::kNameLength + 1) * 2);
  for (uint32_t i = 0; name && i < krhs::kNameLength && name[i]; ++i)
    le::put16(entry + krhs::kEntryOffName + 2 * i, uint16_t(name[i]));
}

// Strict comparison makes a tie lose, which puts a new score below its equals. The tests for 0
// come first because with lower scores better, an empty place would otherwise outrank every real
// score.
bool beats(uint32_t score, uint32_t other, uint16_t order) {
  if (score == 0) return false;
  if (other == 0) return true;  // an empty place
  return order == 0 ? score > other : score < other;
}

void scrambleEntries(std::vector<uint8_t>& bytes) {
  if (bytes.size() < krhs::kHeaderSize || bytes[krhs::kOffEncoding] != 1) return;
  // The key lies in the header, outside the scrambled range, so it can be read in either state.
  // The checksum must therefore not change between scrambling and unscrambling.
  uint32_t key = le::u32(bytes.data() + krhs::kOffChecksum);
  KRScrambleBytes(bytes.data() + krhs::kHeaderSize, uint32_t(bytes.size() - krhs::kHeaderSize), key);
}

// Sums the plain scores with their indexes; names and extras do not enter. The encoding byte picks
// the formula, so it must be set before the sum is taken, and scrambled entries must be restored
// first.
uint32_t checksumOf(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < krhs::kHeaderSize) return 0;
  uint32_t count = le::u16(bytes.data() + krhs::kOffCount);
  uint32_t room = uint32_t((bytes.size() - krhs::kHeaderSize) / krhs::kEntrySize);
  if (count > room) count = room;
  uint8_t encoding = bytes[krhs::kOffEncoding];
  uint32_t v = krsum::kHighscoreSeed;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t score = le::u32(bytes.data() + krhs::kHeaderSize + i * krhs::kEntrySize + krhs::kEntryOffScore);
    if (encoding == 0)
      v = v * krsum::kHighscoreFactor0 + score + i;
    else
      v = ((v ^ score) * krsum::kHighscoreFactor1 + i) ^ (v >> 15);
  }
  return KRModPower(v, krsum::kHighscoreExponent, krsum::kHighscoreModulus);
}

void updateChecksum(KRHighscoreTable* t) {
  le::put32(t->bytes.data() + krhs::kOffChecksum, checksumOf(t->bytes));
}

// The default string's text, at most 256 characters.
bool defaultText(uint16_t stringId, std::u16string& out) {
  // One unit more than the longest text, for the terminator.
  char16_t buf[krhs::kMaxDefaultText + 1];
  if (!KRCopyStringResource(stringId, buf, int(krhs::kMaxDefaultText + 1))) return false;
  out = buf;
  // An empty text is treated like a missing one.
  return !out.empty();
}

// Reads an unsigned number with optional spaces on both sides and leaves i on the first character
// after them, so the caller can demand a comma or the end of the line. At least one digit is
// required.
bool parseNumber(const std::u16string& s, size_t& i, uint32_t& value) {
  while (i < s.size() && s[i] == u' ') ++i;
  size_t start = i;
  uint64_t v = 0;
  while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
    v = v * 10 + uint32_t(s[i] - u'0');
    // Checked after each digit, so the 64-bit value stays far from overflowing: 4294967295 passes
    // and 4294967296 fails.
    if (v > 0xFFFFFFFFu) return false;
    ++i;
  }
  while (i < s.size() && s[i] == u' ') ++i;
  value = uint32_t(v);
  return i > start;
}

std::u16string lineAt(const std::u16string& s, size_t& pos) {
  size_t end = s.find(u'\n', pos);
  if (end == std::u16string::npos) end = s.size();
  std::u16string line = s.substr(pos, end - pos);
  // Moves past the line break, or to the end of the text after the last line, which is what ends
  // the loop in fillEntries.
  pos = end < s.size() ? end + 1 : end;
  if (!line.empty() && line.back() == u'\r') line.pop_back();
  return line;
}

// The count line of a default string; false when it is not a number.
bool parseCount(const std::u16string& text, size_t& pos, uint32_t& count) {
  std::u16string first = lineAt(text, pos);
  size_t i = 0;
  // The number must use up the whole line: "10" passes, "10 x" does not.
  return parseNumber(first, i, count) && i == first.size();
}

// Fills the entries from the lines after the count; lines that are not
// "name,score[,extra]" are passed over.
void fillEntries(KRHighscoreTable* t, const std::u16string& text, size_t pos) {
  uint32_t count = countOf(t);
  if (t->bytes.size() < krhs::kHeaderSize) return;
  // Places for which the text has no valid line stay zero, and a score of 0 marks them as empty.
  std::fill(t->bytes.begin() + krhs::kHeaderSize, t->bytes.end(), uint8_t(0));
  uint32_t n = 0;
  // n moves on only for an accepted line, so skipped lines leave no gaps; lines beyond the count
  // are ignored. Nothing is sorted here, so the text must list its scores in ranking order for
  // KRGetHighscorePosition to work.
  while (n < count && pos < text.size()) {
    std::u16string line = lineAt(text, pos);
    // The first comma ends the name, so a name cannot contain one. "Ann,5000,3" gives the name
    // "Ann", score 5000 and extra 3.
    size_t comma = line.find(u',');
    if (comma == std::u16string::npos) continue;
    size_t i = comma + 1;
    uint32_t score = 0;
    if (!parseNumber(line, i, score)) continue;
    uint32_t extra = 0;
    if (i < line.size()) {
      if (line[i] != u',') continue;
      ++i;
      if (!parseNumber(line, i, extra) || i != line.size()) continue;
    }
    uint8_t* e = entryAt(t, n++);
    le::put32(e + krhs::kEntryOffScore, score);
    le::put32(e + krhs::kEntryOffExtra, extra);
    putName(e, line.substr(0, comma).c_str());
  }
}
}  // namespace

KRHighscoreTable* KRCreateHighscoreTable(uint16_t count, uint16_t order) {
  if (count > krhs::kMaxCount) return nullptr;
  KRHighscoreTable* t = new (std::nothrow) KRHighscoreTable;
  if (!t) return nullptr;
  // A count of 0 is allowed and gives a bare 64-byte header. The encoding byte stays 0 until
  // KRResetHighscoreTable fills the table.
  t->bytes.assign(krhs::tableSize(count), 0);
  uint8_t* h = t->bytes.data();
  le::put16(h + krhs::kOffCount, count);
  le::put16(h + krhs::kOffMarker, 0xFFFF);
  le::put16(h + krhs::kOffOrder, order);
  h[krhs::kOffVersion] = KRGetStartupRecord().highscoreVersion;
  return t;
}

void KRDeleteHighscoreTable(KRHighscoreTable* table) { delete table; }

uint16_t KRGetHighscoreCount(const KRHighscoreTable* table) { return uint16_t(countOf(table)); }

// The pointer leads straight into the table's bytes. It becomes invalid when the table is deleted
// or a successful KRReadHighscoreTable replaces the bytes. Scores changed through it leave the
// stored checksum stale until KRWriteHighscoreTable renews it.
uint8_t* KRGetHighscoreEntries(KRHighscoreTable* table) {
  return table && table->bytes.size() >= krhs::kHeaderSize ? table->bytes.data() + krhs::kHeaderSize : nullptr;
}

// Like the two getters below, gives 0 for null or an image without a full header.
uint16_t KRGetHighscoreOrder(const KRHighscoreTable* t) {
  return t && t->bytes.size() >= krhs::kHeaderSize ? le::u16(t->bytes.data() + krhs::kOffOrder) : 0;
}
uint8_t KRGetHighscoreEncoding(const KRHighscoreTable* t) {
  return t && t->bytes.size() >= krhs::kHeaderSize ? t->bytes[krhs::kOffEncoding] : 0;
}
uint8_t KRGetHighscoreVersion(const KRHighscoreTable* t) {
  return t && t->bytes.size() >= krhs::kHeaderSize ? t->bytes[krhs::kOffVersion] : 0;
}

KRHighscoreEntry KRGetHighscoreEntry(const KRHighscoreTable* table, uint32_t n) {
  KRHighscoreEntry out;
  if (n >= countOf(table)) return out;
  const uint8_t* e = entryAt(table, n);
  out.score = le::u32(e + krhs::kEntryOffScore);
  out.extra = le::u32(e + krhs::kEntryOffExtra);
  for (uint32_t i = 0; i < krhs::kNameLength; ++i) out.name[i] = char16_t(le::u16(e + krhs::kEntryOffName + 2 * i));
  // Ends the name even when the stored field has no terminator.
  out.name[krhs::kNameLength] = 0;
  return out;
}

// Relies on entries being in ranking order with the empty ones last. With scores 900, 500, 500, 0
// and higher better, a new 500 beats the last entry, ties with both equals and gets index 3.
int KRGetHighscorePosition(const KRHighscoreTable* table, uint32_t score) {
  uint32_t count = countOf(table);
  if (count == 0) return -1;
  uint16_t order = KRGetHighscoreOrder(table);
  auto scoreAt = [&](uint32_t i) { return le::u32(entryAt(table, i) + krhs::kEntryOffScore); };
  // Once the last entry is beaten, the search below must stop at count - 1 at the latest, so the
  // result is always a valid index.
  if (!beats(score, scoreAt(count - 1), order)) return -1;
  uint32_t i = 0;
  while (i < count && !beats(score, scoreAt(i), order)) ++i;
  return int(i);
}

int KRInsertHighscore(KRHighscoreTable* table, uint32_t score, const char16_t* name, uint32_t extra) {
  int pos = KRGetHighscorePosition(table, score);
  if (pos < 0) return -1;
  uint32_t count = countOf(table);
  uint8_t* at = entryAt(table, uint32_t(pos));
  // Source and target overlap, hence memmove. With 10 entries and position 3, entries 3 to 8 move
  // to 4 to 9 and the old entry 9 is overwritten; at the last position nothing moves.
  std::memmove(at + krhs::kEntrySize, at, (count - 1 - uint32_t(pos)) * krhs::kEntrySize);
  std::memset(at, 0, krhs::kEntrySize);
  le::put32(at + krhs::kEntryOffScore, score);
  le::put32(at + krhs::kEntryOffExtra, extra);
  // May come before the name is written, because the checksum covers scores only.
  updateChecksum(table);
  putName(at, name);
  return pos;
}

KRHighscoreTable* KRGetDefaultHighscoreTable(uint16_t stringId) {
  std::u16string text;
  if (!defaultText(stringId, text)) return nullptr;
  size_t pos = 0;
  uint32_t count = 0;
  if (!parseCount(text, pos, count) || count == 0 || count > krhs::kMaxCount) return nullptr;
  // The order is 0, so tables made from a default string rank higher scores first.
  KRHighscoreTable* t = KRCreateHighscoreTable(uint16_t(count), 0);
  if (!t) return nullptr;
  // Reads and parses the string a second time to fill the entries; a failure there must not leak
  // the new table.
  if (KRResetHighscoreTable(t, stringId) != kKROk) {
    KRDeleteHighscoreTable(t);
    return nullptr;
  }
  return t;
}

KRStatus KRResetHighscoreTable(KRHighscoreTable* table, uint16_t stringId) {
  if (!table || table->bytes.size() < krhs::kHeaderSize) return kKRErrGeneral;
  std::u16string text;
  if (!defaultText(stringId, text)) return kKRErrNotFound;
  size_t pos = 0;
  uint32_t count = 0;
  // Compared with the raw header count as well, because countOf limits its result and would hide a
  // header that claims more entries than the image holds.
  if (!parseCount(text, pos, count) || count != countOf(table) ||
      count != le::u16(table->bytes.data() + krhs::kOffCount))
    return kKRErrGeneral;
  fillEntries(table, text, pos);
  table->bytes[krhs::kOffVersion] = KRGetStartupRecord().highscoreVersion;
  // Set before the checksum, whose formula depends on it; from here on the table is also scrambled
  // when written.
  table->bytes[krhs::kOffEncoding] = 1;
  updateChecksum(table);
  return kKROk;
}

uint32_t KRComputeHighscoreChecksum(const KRHighscoreTable* table) { return table ? checksumOf(table->bytes) : 0; }

void _ScrambleHighscoreTable(KRHighscoreTable* table) {
  if (table) scrambleEntries(table->bytes);
}

KRStatus KRReadHighscoreTable(KRHighscoreTable* table, uint16_t n) {
  if (!table || table->bytes.size() < krhs::kHeaderSize) return kKRErrGeneral;
  uint32_t count = countOf(table);
  // Sized for the caller's count. KRReadPreferences demands an exact length, so a record of a
  // table with another count is refused. Working in a separate buffer keeps the caller's table
  // intact on failure.
  std::vector<uint8_t> bytes(krhs::tableSize(count));
  // No preference checksum is asked for: it would occupy the first four bytes, where a table keeps
  // its count and marker.
  KRStatus st = KRReadPreferences(uint16_t(krprefs::kHighscoreIdBase + n), true, bytes.data(),
                                  uint32_t(bytes.size()), false);
  if (st < 0) return st;
  // The stored count must be the table's: the record holds no more entries.
  if (le::u16(bytes.data() + krhs::kOffCount) != count) return kKRErrChecksum;
  // Must precede the checksum test, which works on plain scores.
  scrambleEntries(bytes);
  if (checksumOf(bytes) != le::u32(bytes.data() + krhs::kOffChecksum)) return kKRErrChecksum;
  const KRStartupRecord& rec = KRGetStartupRecord();
  if (bytes[krhs::kOffVersion] != rec.highscoreVersion || bytes[krhs::kOffEncoding] < rec.highscoreOldestRevision)
    return kKRErrVersion;
  table->bytes = std::move(bytes);
  return kKROk;
}

KRStatus KRWriteHighscoreTable(KRHighscoreTable* table, uint16_t n) {
  if (!table || table->bytes.size() < krhs::kHeaderSize) return kKRErrGeneral;
  // The stored checksum always matches the scores (it keys the scramble).
  updateChecksum(table);
  // Only a copy is scrambled, so the caller's table stays readable.
  std::vector<uint8_t> bytes = table->bytes;
  scrambleEntries(bytes);
  return KRWritePreferences(uint16_t(krprefs::kHighscoreIdBase + n), true, bytes.data(), uint32_t(bytes.size()));
}

// ---------------------------------------------------------------------------
// The submission code.

namespace {
// Digits and capital letters without I, L, O and U.
constexpr char16_t kSymbols[] = u"0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// Writes five bits per symbol with the highest first, and drops bits that do not fit. The value 33
// in two symbols is "11", since 33 = 1 * 32 + 1.
void putSymbols(char16_t* out, uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    out[i] = KRCodeAlphabet::symbol(value & 31);
    value >>= 5;
  }
}

// Five symbols of the device type and the submission parameter.
void _EncodeDeviceType(char16_t* out) {
  // The low nine bits of the parameter take bits 16 to 24 above the device type, 25 bits in all
  // for five symbols. A device type wider than 16 bits would run into them.
  uint32_t v = (uint32_t(uint16_t(KRGetStartupRecord().submissionParameter)) & 0x1FF) << 16 | KRGetDeviceType();
  putSymbols(out, v, 5);
}
}  // namespace

char16_t KRCodeAlphabet::symbol(uint32_t n) { return n < 32 ? kSymbols[n] : u'*'; }

int KRCodeAlphabet::value(char16_t c) {
  if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  if (c == u'O') c = u'0';
  if (c == u'I' || c == u'L') c = u'1';
  // Bounded by kSize, so the terminator of kSymbols is not searched and a zero character gives -1.
  // So does 'U', which has no look-alike rule.
  for (int i = 0; i < kSize; ++i) {
    if (kSymbols[i] == c) return i;
  }
  return -1;
}

KRStatus KREncodeHighscore(uint32_t score, int16_t gameId, uint8_t tableCode, uint16_t tableIndex,
                           char16_t code[21]) {
  if (!code) return kKRErrGeneral;
  // Leaves an empty string behind when the score is refused.
  code[0] = 0;
  if (score == 0) return kKRErrGeneral;
  // The score is split over both groups: its low 20 bits go here above ten bits of game id, its
  // high 12 bits into the second group above the table code and ten bits of table index. A score
  // of 1500000 splits into 451424 and 1.
  uint32_t first = ((score & 0xFFFFFu) << 10) | (uint32_t(uint16_t(gameId)) & 0x3FFu);
  uint32_t second = (((score >> 20) & 0xFFFu) << 18) | (uint32_t(tableCode) << 10) | (tableIndex & 0x3FFu);
  // Six symbols carry 30 bits, so the results must stay below 2^30 to be written whole.
  first = KRModPower(first, krsum::kSubmissionExponent, krsum::kSubmissionModulus);
  second = KRModPower(second, krsum::kSubmissionExponent, krsum::kSubmissionModulus);
  putSymbols(code, first, 6);
  code[6] = u' ';
  putSymbols(code + 7, second, 6);
  code[13] = u' ';
  uint32_t check = 0;
  for (int i = 0; i < 13; ++i) {
    // Each symbol is weighted by its position, so exchanging two different symbols usually changes
    // the sum. The blank at index 6 has no value and is skipped; the device symbols are not
    // covered.
    if (i != 6) check += uint32_t(KRCodeAlphabet::value(code[i])) * uint32_t(i + 1);
  }
  code[14] = KRCodeAlphabet::symbol(check & 31);
  _EncodeDeviceType(code + 15);
  code[20] = 0;
  return kKROk;
}

int16_t KRGetHighscoreGameId() {
  char16_t buf[128];
  if (!KRCopyStringResource(KRGetStartupRecord().submissionStringId, buf, 128)) return -1;
  std::u16string s = buf;
  size_t i = 0;
  int32_t third = -1;
  // Numbers are separated by spaces or tabs only, and each pass overwrites the last result: "12 -3
  // 407" gives 407, while "1,2,3" gives -1 at the first comma.
  for (int n = 0; n < 3; ++n) {
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
    bool negative = i < s.size() && s[i] == u'-';
    if (negative) ++i;
    size_t start = i;
    // Digits are taken only while v is below 100000, so it never exceeds 999999 and cannot
    // overflow.
    int32_t v = 0;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9' && v < 100000) v = v * 10 + (s[i++] - u'0');
    if (i == start) return -1;
    third = negative ? -v : v;
  }
  return int16_t(third);
}
