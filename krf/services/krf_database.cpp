// The database wrappers.
#include "krf/services/krf_database.h"

#include "platform/storage/kr_database.h"

// Without a platform object (out of memory) nothing is read or written.
void CKRFDatabase::copyBytesIn(uint8_t* b, const uint8_t* s, uint32_t o, uint32_t n) {
  if (core_) core_->copyBytesIn(b, s, o, n);
}
void CKRFDatabase::copyWideToBytesIn(uint8_t* b, const char16_t* s, uint32_t o, uint32_t n) {
  if (core_) core_->copyWideToBytesIn(b, s, o, n);
}
void CKRFDatabase::copyBytesOut(uint8_t* d, const uint8_t* b, uint32_t o, uint32_t n) {
  if (core_) core_->copyBytesOut(d, b, o, n);
}
void CKRFDatabase::copyBytesToWide(char16_t* d, const uint8_t* b, uint32_t o, uint32_t n) {
  if (core_) core_->copyBytesToWide(d, b, o, n);
}
// The offset comes before the source here, whereas copyBytesIn takes the source first. Both offset
// and count are uint32_t, so swapping those two would compile without complaint.
void CKRFDatabase::moveIn(uint8_t* b, uint32_t o, const uint8_t* s, uint32_t n) {
  if (core_) core_->moveIn(b, o, s, n);
}
void CKRFDatabase::moveOut(uint8_t* d, const uint8_t* b, uint32_t o, uint32_t n) {
  if (core_) core_->moveOut(d, b, o, n);
}
void CKRFDatabase::putByte(uint8_t* b, uint32_t o, uint8_t v) {
  if (core_) core_->putByte(b, o, v);
}
// Without core_ the getters answer 0, which looks the same as a stored zero; valid() tells the two
// apart.
uint8_t CKRFDatabase::getByte(const uint8_t* b, uint32_t o) { return core_ ? core_->getByte(b, o) : 0; }
void CKRFDatabase::putU16(uint8_t* b, uint32_t o, uint16_t v) {
  if (core_) core_->putU16(b, o, v);
}
uint16_t CKRFDatabase::getU16(const uint8_t* b, uint32_t o) { return core_ ? core_->getU16(b, o) : 0; }
void CKRFDatabase::putU32(uint8_t* b, uint32_t o, uint32_t v) {
  if (core_) core_->putU32(b, o, v);
}
uint32_t CKRFDatabase::getU32(const uint8_t* b, uint32_t o) { return core_ ? core_->getU32(b, o) : 0; }
void CKRFDatabase::putU64(uint8_t* b, uint32_t o, uint64_t v) {
  if (core_) core_->putU64(b, o, v);
}
uint64_t CKRFDatabase::getU64(const uint8_t* b, uint32_t o) { return core_ ? core_->getU64(b, o) : 0; }

// ---------------------------------------------------------------------------

template <class Platform>
CKRFDatabaseOf<Platform>::CKRFDatabaseOf(Platform* db) : db_(db) {
  // core_ points at the core object reached through db_ and is not owned separately. It is set
  // here once, so the null checks on core_ in the base class and on db_ in this one agree for the
  // life of the wrapper.
  if (db_) core_ = &db_->core();
}
// Deleting db_ also ends the use of core_, which must not be deleted itself. A caller that wants
// the status of a save or close has to call it beforehand, as a destructor can return none.
template <class Platform>
CKRFDatabaseOf<Platform>::~CKRFDatabaseOf() {
  delete db_;
}
// The search goes through the shared core object rather than the resource or record database
// itself. Without a platform object the name is left untouched, so the status has to be checked
// before the name is used.
template <class Platform>
KRStatus CKRFDatabaseOf<Platform>::findDatabase(uint32_t creator, uint32_t type, bool restart, std::u16string& name) {
  return db_ ? db_->core().findDatabase(creator, type, restart, name) : kKRErrGeneral;
}
template <class Platform>
KRStatus CKRFDatabaseOf<Platform>::create(const std::u16string& name, uint32_t creator, uint32_t type) {
  return db_ ? db_->create(name, creator, type) : kKRErrGeneral;
}
template <class Platform>
KRStatus CKRFDatabaseOf<Platform>::save() {
  return db_ ? db_->save() : kKRErrGeneral;
}
template <class Platform>
KRStatus CKRFDatabaseOf<Platform>::close() {
  return db_ ? db_->close() : kKRErrGeneral;
}
template <class Platform>
KRStatus CKRFDatabaseOf<Platform>::deleteDatabase() {
  return db_ ? db_->remove() : kKRErrGeneral;
}

// The template bodies live in this file, so these instantiations supply the code that the header's
// extern declarations promise. Another platform type would need a line in both places. The type
// must also be complete here, because the destructor deletes it while the header only
// forward-declares it.
template class CKRFDatabaseOf<CKRResourceDatabaseWin32>;
template class CKRFDatabaseOf<CKRRecordDatabaseWin32>;

// ---------------------------------------------------------------------------

CKRFRsrcDatabase::CKRFRsrcDatabase() : CKRFDatabaseOf(KRNewResourceDatabase()) {}

// The platform's resource open takes an extra flag before anyName, fixed to false here; the record
// open further down has no such argument.
KRStatus CKRFRsrcDatabase::open(const std::u16string& name, uint32_t creator, uint32_t type, bool anyName) {
  return db_ ? db_->open(name, creator, type, false, anyName) : kKRErrGeneral;
}
KRStatus CKRFRsrcDatabase::addResource(uint32_t type, uint16_t id, uint32_t size, const void* data) {
  return db_ ? db_->addResource(type, id, size, data) : kKRErrGeneral;
}
KRStatus CKRFRsrcDatabase::resizeResource(uint32_t type, uint16_t id, uint32_t size) {
  return db_ ? db_->resizeResource(type, id, size) : kKRErrGeneral;
}
KRStatus CKRFRsrcDatabase::removeResource(uint32_t type, uint16_t id) {
  return db_ ? db_->removeResource(type, id) : kKRErrGeneral;
}
// Bytes changed directly through this pointer bypass put8, put16 and put32, and so miss the change
// mark those set.
uint8_t* CKRFRsrcDatabase::getResource(uint32_t type, uint16_t id) {
  return db_ ? db_->getResource(type, id) : nullptr;
}
// A result of 65535 means that size or more. A resource of 70000 bytes gives 65535, where a plain
// cast would give 4464.
uint16_t CKRFRsrcDatabase::getResourceSize(uint32_t type, uint16_t id) {
  uint32_t n = db_ ? db_->getResourceSize(type, id) : 0;
  // Saturates rather than wrapping: a 64 KiB resource must not look empty.
  return n > 0xFFFFu ? uint16_t(0xFFFF) : uint16_t(n);
}
KRStatus CKRFRsrcDatabase::releaseResource(uint32_t type, uint16_t id) {
  return db_ ? db_->releaseResource(type, id) : kKRErrGeneral;
}

// The three stream reads go through the inherited getters, so fields are big-endian: bytes 0x12
// 0x34 read by get16 give 0x1234. They have no status to return, and a missing platform object
// reads as 0.
uint8_t CKRFRsrcDatabase::get8(const uint8_t* data, uint32_t offset) { return getByte(data, offset); }
uint16_t CKRFRsrcDatabase::get16(const uint8_t* data, uint32_t offset) { return getU16(data, offset); }
uint32_t CKRFRsrcDatabase::get32(const uint8_t* data, uint32_t offset) { return getU32(data, offset); }

namespace {
// A stream's write into resource data in place, which the database must
// learn of so that its close writes the file.
template <class Put>
KRStatus putInPlace(CKRResourceDatabaseWin32* db, const uint8_t* data, Put put) {
  // Checked before the write, so a failed call changes nothing and leaves the database unmarked.
  // Unlike the reads, a write can report the missing object.
  if (!db || !data) return kKRErrGeneral;
  // The stream interface passes const pointers even for writing. The cast is valid only because
  // data is expected to point into writable resource memory, never at a constant object.
  put(const_cast<uint8_t*>(data));
  db->markChanged();
  return kKROk;
}
}  // namespace

// Each put differs only in the field width its lambda writes; the guard and the change mark stay
// in putInPlace, so a new width should go through it too.
KRStatus CKRFRsrcDatabase::put8(const uint8_t* data, uint32_t offset, uint8_t value) {
  return putInPlace(db_, data, [&](uint8_t* d) { putByte(d, offset, value); });
}
KRStatus CKRFRsrcDatabase::put16(const uint8_t* data, uint32_t offset, uint16_t value) {
  return putInPlace(db_, data, [&](uint8_t* d) { putU16(d, offset, value); });
}
KRStatus CKRFRsrcDatabase::put32(const uint8_t* data, uint32_t offset, uint32_t value) {
  return putInPlace(db_, data, [&](uint8_t* d) { putU32(d, offset, value); });
}

// ---------------------------------------------------------------------------

CKRFRecDatabase::CKRFRecDatabase() : CKRFDatabaseOf(KRNewRecordDatabase()) {}

KRStatus CKRFRecDatabase::open(const std::u16string& name, uint32_t creator, uint32_t type, bool anyName) {
  return db_ ? db_->open(name, creator, type, anyName) : kKRErrGeneral;
}
// A count of 0 can mean an empty database or no platform object at all.
uint32_t CKRFRecDatabase::getRecordCount() { return db_ ? db_->getRecordCount() : 0; }
uint8_t* CKRFRecDatabase::getRecord(uint32_t n) { return db_ ? db_->getRecord(n) : nullptr; }
uint32_t CKRFRecDatabase::getRecordSize(uint32_t n) { return db_ ? db_->getRecordSize(n) : 0; }
// Without a platform object the result is null and *index is not written, so test the pointer
// before using the index.
uint8_t* CKRFRecDatabase::appendRecord(uint32_t size, uint32_t* index) {
  return db_ ? db_->appendRecord(size, index) : nullptr;
}
KRStatus CKRFRecDatabase::releaseRecord(uint32_t n) { return db_ ? db_->releaseRecord(n) : kKRErrGeneral; }
