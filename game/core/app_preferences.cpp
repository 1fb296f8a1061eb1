/*
 * Keeps the users as a packed array: names fill slots 0 to count_ - 1, and adding or deleting
 * keeps them without gaps. One routine both reads and writes the stored record, which carries a
 * single name slot, so the order of its fields is the storage format. Lookup, adding and deleting
 * all work on the same count_ and current_, which must change together.
 */
#include "game/core/app_preferences.h"

#include <cstring>

#include "krf/core/krf_application.h"
#include "krf/core/krf_stream.h"
#include "platform/storage/kr_database.h"
#include "platform/storage/kr_preferences.h"

namespace {
constexpr const char* kSource = ".\\app_preferences";
// Where a failing field is reported.
constexpr int kLineCount = 47;
constexpr int kLineCurrent = 48;
constexpr int kLineName = 51;

size_t nameLength(const char16_t* name) {
  size_t n = 0;
  while (n < CAppPreferences::kMaxNameLength && name[n]) ++n;
  return n;
}
}  // namespace

CAppPreferences::CAppPreferences(CKRFObject* parent) : CKRFPreferences(parent, krprefs::id("pr"), 1) {}

CAppPreferences::~CAppPreferences() { delete[] text_; }

void CAppPreferences::setDefaults() {
  delete[] text_;
  text_ = nullptr;
  clearUsers();
}

// setCurrentUser stores its index unchecked, so the range is tested here before the index reaches
// names_.
int CAppPreferences::recordSlot() const { return current_ >= 0 && current_ < kMaxUsers ? current_ : 0; }

KRStatus CAppPreferences::serialiseFields(KRStream* stream) {
  KRStatus st = KRStreamSerialiseWord(stream, count_, 1);
  if (st < 0) {
    KRFReportError(this, kSource, kLineCount, st);
    return st;
  }
  st = KRStreamSerialiseWord(stream, current_, 1);
  if (st < 0) {
    KRFReportError(this, kSource, kLineCurrent, st);
    return st;
  }
  const bool reading = KRStreamDirection(stream) == 1;
  if (reading) {
    // A stored record may hold anything: the count and the current user
    // index the name slots from here on.
    if (count_ < 0) count_ = 0;
    if (count_ > int16_t(kMaxUsers)) count_ = kMaxUsers;
    // The count is limited before this, because the current user's upper limit depends on it: a
    // stored count of 3 with current user 7 gives 2, and a count of 0 gives -1, which selects slot
    // 0.
    if (current_ < -1) current_ = -1;
    if (current_ > count_ - 1) current_ = int16_t(count_ - 1);
  }
  char16_t* slot = names_[recordSlot()];
  st = KRStreamSerialiseChars(stream, slot, kNameSize, 1);
  // nameLength stops at 10, so the terminator lands inside the 11-unit slot even when the stored
  // name had none.
  if (reading) slot[nameLength(slot)] = 0;
  if (st >= 0) st = KRStreamSerialiseCountedString(stream, &text_, 1);
  if (st < 0) KRFReportError(this, kSource, kLineName, st);
  return st;
}

bool CAppPreferences::getUserName(int i, std::u16string& out) const {
  if (!isValidUser(i)) return false;
  out.assign(names_[i], nameLength(names_[i]));
  return true;
}

bool CAppPreferences::setUserName(int i, std::u16string_view name) {
  if (!isValidUser(i) || name.size() > kMaxNameLength) return false;
  // Clearing the whole slot first removes the tail of a longer old name and leaves the new one
  // terminated.
  std::memset(names_[i], 0, sizeof names_[i]);
  std::memcpy(names_[i], name.data(), name.size() * sizeof(char16_t));
  return true;
}

bool CAppPreferences::getSaveName(int i, std::u16string& out) const {
  if (!getUserName(i, out)) return false;
  out += kSaveSuffix;
  return true;
}

// Names that differ only in the case of their letters are one user: they
// find the same save database.
int16_t CAppPreferences::findUser(std::u16string_view name) const {
  for (int16_t i = 0; i < count_; ++i)
    if (krdb::namesMatch(std::u16string_view(names_[i], nameLength(names_[i])), name)) return i;
  return -1;
}

bool CAppPreferences::addUser(std::u16string_view name, int16_t* index) {
  if (name.size() > kMaxNameLength || count_ >= int16_t(kMaxUsers)) return false;
  int16_t same = findUser(name);
  if (same >= 0) deleteUser(same);
  // The count grows before the name is set, since setUserName refuses an index that is not yet
  // valid. Adding B to A, B, C removes the old B, leaving A, C, and puts the new one at index 2.
  const int16_t at = count_++;
  setUserName(at, name);
  current_ = at;
  if (index) *index = at;
  return true;
}

bool CAppPreferences::deleteUser(int i) {
  if (!isValidUser(i)) return false;
  for (int k = i; k + 1 < count_; ++k) std::memcpy(names_[k], names_[k + 1], sizeof names_[k]);
  std::memset(names_[count_ - 1], 0, sizeof names_[count_ - 1]);
  // Keeps current_ on the same person after the move: with user 3 current, deleting user 1 makes
  // it 2.
  if (current_ > i) --current_;
  --count_;
  return true;
}

void CAppPreferences::clearUsers() {
  std::memset(names_, 0, sizeof names_);
  count_ = 0;
  current_ = -1;
}
