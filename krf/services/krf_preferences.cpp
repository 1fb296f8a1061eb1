/*
 * Moves one preference record between an object's fields and the settings database. load() and
 * save() both take the record's length from expectedSize(), and getFixedSize() decides whether the
 * bytes go through loadRaw() and saveRaw() or through a stream. In the stream form one
 * serialiseFields() measures, reads and writes, so its fields must come in the same order in each
 * mode.
 */
#include "krf/services/krf_preferences.h"

#include <memory>
#include <new>

#include "krf/core/krf_application.h"
#include "krf/core/krf_stream.h"
#include "platform/storage/kr_preferences.h"

namespace {
constexpr const char* kSource = ".\\krf_preferences";
// A stream holds at most this many bytes.
constexpr uint32_t kMaxStreamSize = 0xFFFF;
}  // namespace

CKRFPreferences::CKRFPreferences(CKRFObject* parent, uint16_t preferenceId, uint8_t saved)
    : CKRFObject(parent), saved_(saved), id_(preferenceId) {
  setType(kKRFTypePreferences, this);
}

KRStatus CKRFPreferences::serialiseFields(KRStream* stream) {
  (void)stream;
  // The base versions succeed without touching anything, so a derived class overrides just the
  // form it uses.
  return 0;
}

uint32_t CKRFPreferences::getFixedSize() { return 0; }

KRStatus CKRFPreferences::saveRaw(uint8_t* buffer, uint32_t size) {
  (void)buffer;
  (void)size;
  return 0;
}

KRStatus CKRFPreferences::loadRaw(uint32_t size, const uint8_t* data) {
  (void)size;
  (void)data;
  return 0;
}

int64_t CKRFPreferences::expectedSize() {
  uint32_t fixed = getFixedSize();
  // A fixed size of 20 gives a record of 24 bytes, and no stream is needed.
  if (fixed) return int64_t(fixed) + kChecksumSize;
  KRStream m = KRStream::measure(kStreamVersion);
  uint32_t checksum = 0;
  // The checksum goes through the measuring stream first, so the final position counts it along
  // with the fields.
  KRStatus st = KRStreamSerialiseLong(&m, checksum, 0);
  if (st >= 0) st = serialiseFields(&m);
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  return m.position;
}

KRStatus CKRFPreferences::load() {
  const bool saved = saved_ != 0;
  uint32_t stored = KRGetPreferencesSize(id_, saved);
  uint32_t fixed = getFixedSize();
  // Set before anything can fail, so each early return leaves the defaults; the size is then
  // measured from these values.
  setDefaults();
  int64_t expected = expectedSize();
  if (expected < 0) return KRStatus(expected);
  if (stored == 0 || stored != uint64_t(expected)) return kKRErrSizeMismatch;

  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[stored]);
  if (!buffer) return kKRErrNoMemory;
  if (KRReadPreferences(id_, saved, buffer.get(), stored, true) < 0) return kKRErrSizeMismatch;

  KRStatus st;
  if (fixed) {
    st = loadRaw(stored - kChecksumSize, buffer.get() + kChecksumSize);
  } else if (stored > kMaxStreamSize) {
    st = kKRErrOverrun;
  } else {
    KRStream r = KRStream::readMemory(buffer.get(), uint16_t(stored), kStreamVersion);
    uint32_t checksum = 0;
    // Read only to move the stream past the checksum; the value is not used.
    st = KRStreamSerialiseLong(&r, checksum, 0);
    if (st >= 0) st = serialiseFields(&r);
  }
  if (st < 0) {
    // Fields taken before the failure must not stay half-read.
    setDefaults();
    return kKRErrSizeMismatch;
  }
  return 0;
}

KRStatus CKRFPreferences::save() {
  uint32_t fixed = getFixedSize();
  int64_t expected = expectedSize();
  if (expected < 0) return KRStatus(expected);
  // A size of just 4 means that neither form has supplied any data.
  if (expected <= int64_t(kChecksumSize)) return kKRErrSizeMismatch;
  // The raw form uses no stream, so the 16-bit limit does not apply to it.
  if (!fixed && expected > int64_t(kMaxStreamSize)) {
    KRFReportError(this, kSource, __LINE__, kKRErrOverrun);
    return kKRErrOverrun;
  }
  uint32_t size = uint32_t(expected);

  // The trailing () zeroes the buffer, so the checksum bytes that saveRaw() is not given are 0.
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]());
  if (!buffer) {
    KRFReportError(this, kSource, __LINE__, kKRErrNoMemory);
    return kKRErrNoMemory;
  }
  KRStatus st;
  if (fixed) {
    st = saveRaw(buffer.get() + kChecksumSize, fixed);
  } else {
    KRStream w = KRStream::writeMemory(buffer.get(), uint16_t(size), kStreamVersion);
    uint32_t checksum = 0;
    st = KRStreamSerialiseLong(&w, checksum, 0);
    if (st >= 0) st = serialiseFields(&w);
  }
  // A failed filling returns before the write, so no partial record reaches the database.
  if (st < 0) return st;
  return KRWritePreferencesChecked(id_, saved_ != 0, buffer.get(), size, true);
}
