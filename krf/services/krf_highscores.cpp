// The high-score front end.
#include "krf/services/krf_highscores.h"

#include <new>

#include "host/bytes.h"
#include "krf/core/krf_application.h"
#include "platform/storage/kr_highscore.h"

namespace {
// Keeps an array of score tables whose position serves both as the settings slot and as the offset
// of their default strings. init creates and loads them, callers then query and insert by table
// index, and shutdown saves before freeing. Access by index goes through table(), which turns a
// bad index into null, so the callers' methods answer -1, null or nothing.
constexpr const char* kSource = ".\\krf_highscores";
}

CKRFHighscores::CKRFHighscores(CKRFObject* parent) : CKRFObject(parent) { setType(kKRFTypeHighscores, this); }

CKRFHighscores::~CKRFHighscores() { shutdown(); }

KRHighscoreTable* CKRFHighscores::table(int n) const {
  return (tables_ && n >= 0 && n < count_) ? tables_[n] : nullptr;
}

KRStatus CKRFHighscores::init(uint16_t tableCount, uint16_t entriesPerTable, uint16_t firstStringId,
                              uint16_t secondStringBase) {
  if (tables_) shutdown();
  firstString_ = firstStringId;
  secondString_ = secondStringBase;
  entries_ = entriesPerTable;
  // The trailing parentheses zero the array, so slots not yet created are null and save can skip
  // them if init stops halfway.
  tables_ = new (std::nothrow) KRHighscoreTable*[tableCount ? tableCount : 1]();
  if (!tables_) {
    KRFReportError(this, kSource, __LINE__, kKRErrNoMemory);
    return kKRErrNoMemory;
  }
  // Set before the loop because reset reaches its table through table(), which rejects indexes at
  // or above count_.
  count_ = tableCount;
  for (uint16_t i = 0; i < count_; ++i) {
    tables_[i] = KRCreateHighscoreTable(entriesPerTable, 0);
    if (!tables_[i]) {
      KRFReportError(this, kSource, __LINE__, kKRErrNoMemory);
      return kKRErrNoMemory;
    }
    if (KRReadHighscoreTable(tables_[i], i) < 0) reset(i);
  }
  return kKROk;
}

void CKRFHighscores::reset(int n) {
  KRHighscoreTable* t = table(n);
  if (!t) return;
  // With first string 100 and second base 200, table 2 uses strings 102 and 202. A second base of
  // 0 means there is no second string.
  KRResetHighscoreTable(t, uint16_t(firstString_ + n));
  if (secondString_) KRResetHighscoreTable(t, uint16_t(secondString_ + n));
}

void CKRFHighscores::resetAll() {
  for (int i = 0; i < count_; ++i) reset(i);
}

KRStatus CKRFHighscores::save() {
  KRStatus first = kKROk;
  for (uint16_t i = 0; i < count_; ++i) {
    // A failed write does not end the loop, so the remaining tables still get their chance to be
    // stored.
    if (!tables_[i]) continue;
    KRStatus st = KRWriteHighscoreTable(tables_[i], i);
    if (st < 0 && first == kKROk) {
      KRFReportError(this, kSource, __LINE__, st);
      first = st;
    }
  }
  return first;
}

void CKRFHighscores::shutdown() {
  if (!tables_) return;
  save();
  for (uint16_t i = 0; i < count_; ++i) KRDeleteHighscoreTable(tables_[i]);
  delete[] tables_;
  tables_ = nullptr;
  count_ = 0;
}

int CKRFHighscores::getPosition(int n, uint32_t score) const {
  KRHighscoreTable* t = table(n);
  return t ? KRGetHighscorePosition(t, score) : -1;
}

int CKRFHighscores::insert(int n, uint32_t score, const char16_t* name, uint32_t extra) {
  KRHighscoreTable* t = table(n);
  return t ? KRInsertHighscore(t, score, name ? name : u"", extra) : -1;
}

const uint8_t* CKRFHighscores::getEntry(int n, int entry) const {
  KRHighscoreTable* t = table(n);
  if (!t || entry < 0 || entry >= KRGetHighscoreCount(t)) return nullptr;
  // Entries lie end to end, so entry 3 starts 96 bytes in.
  return KRGetHighscoreEntries(t) + uint32_t(entry) * krhs::kEntrySize;
}

void CKRFHighscores::setLowerIsBetter(int n) {
  KRHighscoreTable* t = table(n);
  if (t && t->bytes.size() >= krhs::kHeaderSize) le::put16(&t->bytes[krhs::kOffOrder], 1);
}

char16_t* CKRFHighscores::getSubmissionCode(int n, char16_t* buffer) {
  KRHighscoreTable* t = table(n);
  if (!t || !buffer || KRGetHighscoreCount(t) == 0) return nullptr;
  KRHighscoreTable* defaults = KRGetDefaultHighscoreTable(uint16_t(firstString_ + n));
  uint32_t defaultTop = defaults ? KRGetHighscoreEntry(defaults, 0).score : 0;
  // The default table is created just for this comparison, so it is freed once its top score has
  // been copied out.
  KRDeleteHighscoreTable(defaults);
  uint32_t top = KRGetHighscoreEntry(t, 0).score;
  if (top == 0) return nullptr;
  bool lower = KRGetHighscoreOrder(t) != 0;
  // A tie does not count: against a default of 1000, 1000 fails and 1001 passes. When lower is
  // better, 85 beats 90, and a default of 0 counts as no score to beat.
  bool beats = lower ? (defaultTop == 0 || top < defaultTop) : top > defaultTop;
  if (!beats) return nullptr;
  // The tables carry no code byte of their own: 0.
  if (KREncodeHighscore(top, KRGetHighscoreGameId(), 0, uint16_t(n), buffer) < 0) return nullptr;
  return buffer;
}
