/*
 * Finds a puzzle in two steps: a list entry yields a puzzle id, and that id yields the category
 * and answer texts. The class fetches a resource from the database that open() opened, passes its
 * bytes to a free reader function, and releases it once the values are copied out. The readers
 * keep no state and work on a plain byte buffer with its size.
 */
#include "game/board/app_puzzle_db.h"

#include "platform/shell/kr_startup.h"
#include "platform/shell/kr_text.h"
#include "platform/storage/kr_database.h"

namespace {

// One counted text of a puzzle into a buffer of `capacity` characters with
// its terminator; false when the count runs past the data or the buffer.
bool readText(KRCursor& c, char16_t* out, uint32_t capacity) {
  const uint16_t length = c.be16();
  // Equality is refused too, to leave room for the terminator: a capacity of 100 takes at most 99
  // characters.
  if (!c.ok() || length >= capacity) return false;
  const uint8_t* p = c.bytes(length);
  if (!p) return false;
  for (uint32_t i = 0; i < length; ++i) out[i] = KRWiden1252(p[i]);
  out[length] = 0;
  return true;
}

void missingPuzzle(char16_t (&answer)[apppuz::kAnswerSize], char16_t (&category)[apppuz::kCategorySize]) {
  answer[0] = u'A';
  answer[1] = 0;
  category[0] = 0;
}

}  // namespace

int32_t AppReadPuzzleListEntry(const uint8_t* data, uint32_t size, uint32_t n) {
  KRCursor c(data, size);
  const uint16_t count = c.be16();
  if (!c.ok() || n >= count) return -1;
  // Entry 3 starts at byte 2 + 3 * 2 = 8. The stored count may promise more entries than the data
  // holds, so the seek and the read are checked as well.
  if (!c.seek(apppuz::kListHeaderSize + size_t(n) * apppuz::kListEntrySize)) return -1;
  const uint16_t id = c.be16();
  return c.ok() ? int32_t(id) : -1;
}

KRStatus AppReadPuzzle(const uint8_t* data, uint32_t size, char16_t (&answer)[apppuz::kAnswerSize],
                       char16_t (&category)[apppuz::kCategorySize]) {
  KRCursor c(data, size);
  if (readText(c, category, apppuz::kCategorySize) && readText(c, answer, apppuz::kAnswerSize)) return kKROk;
  // The category may already be filled when the answer fails, so both buffers are reset together.
  missingPuzzle(answer, category);
  return kKRErrGeneral;
}

CQuestionDB::CQuestionDB(CKRFObject* parent) : CKRFObject(parent) {}

CQuestionDB::~CQuestionDB() { close(); }

KRStatus CQuestionDB::open() {
  const uint32_t creator = KRGetStartupRecord().creatorCode;
  name_.clear();
  for (int shift = 24; shift >= 0; shift -= 8) name_ += KRWiden1252(uint8_t(creator >> shift));
  name_ += apppuz::kNameSuffix;
  if (!db_.valid() || db_.open(name_, creator, apppuz::kTypeDatabase, false) != kKROk) return kKRErrSizeMismatch;
  return kKROk;
}

KRStatus CQuestionDB::close() {
  db_.close();
  return kKROk;
}

const uint8_t* CQuestionDB::resource(uint32_t type, uint32_t id, uint32_t& size) {
  size = 0;
  // The range check comes before the narrowing to 16 bits; otherwise 65536 would fetch resource 0.
  if (id >= 0xFFFF || !db_.platform()) return nullptr;
  const uint8_t* data = db_.getResource(type, uint16_t(id));
  if (data) size = db_.platform()->getResourceSize(type, uint16_t(id));
  return data;
}

int32_t CQuestionDB::getPuzzleId(int32_t a, int32_t b, int32_t n) {
  // Computed in 64 bits so that a large `a` cannot overflow. Lists above 0xFFFF are clamped to
  // 0xFFFF below, which resource() refuses.
  const int64_t list = int64_t(a) * 10 + b;
  if (list < 0 || n < 0) return -1;
  uint32_t size = 0;
  const uint8_t* data = resource(apppuz::kTypeList, uint32_t(list > 0xFFFF ? 0xFFFF : list), size);
  if (!data) return -1;
  const int32_t id = AppReadPuzzleListEntry(data, size, uint32_t(n));
  db_.releaseResource(apppuz::kTypeList, uint16_t(list));
  return id;
}

KRStatus CQuestionDB::getPuzzle(int32_t id, char16_t (&answer)[apppuz::kAnswerSize],
                                char16_t (&category)[apppuz::kCategorySize]) {
  // Set first, so a missing puzzle returns kKROk with usable texts.
  missingPuzzle(answer, category);
  uint32_t size = 0;
  const uint8_t* data = id < 0 ? nullptr : resource(apppuz::kTypePuzzle, uint32_t(id), size);
  if (!data) return kKROk;
  const KRStatus st = AppReadPuzzle(data, size, answer, category);
  db_.releaseResource(apppuz::kTypePuzzle, uint16_t(id));
  return st;
}

bool CQuestionDB::hasPuzzle(int32_t id) {
  uint32_t size = 0;
  if (id < 0 || !resource(apppuz::kTypePuzzle, uint32_t(id), size)) return false;
  // The lookup fetched the resource, so it is released even though its data goes unread.
  db_.releaseResource(apppuz::kTypePuzzle, uint16_t(id));
  return true;
}

int16_t CQuestionDB::serialise(KRStream* stream) {
  (void)stream;
  return 0;
}
