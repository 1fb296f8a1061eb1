// The framework's preference records: one record of the settings database
// under a preference id, saved or unsaved, carrying a checksum in its first
// four bytes (little-endian, filled and checked by the settings database).
// After the checksum come either a raw block of exactly the fixed size
// (getFixedSize() not 0) or the fields of serialiseFields() written through
// a version-4 stream, big-endian. A record counts only at exactly the
// expected size with a matching checksum; anything else leaves the defaults.
#pragma once

#include <cstdint>

#include "host/kr_types.h"
#include "krf/core/krf_object.h"

class KRStream;

class CKRFPreferences : public CKRFObject {
 public:
  static constexpr uint16_t kStreamVersion = 4;
  static constexpr uint32_t kChecksumSize = 4;

  CKRFPreferences(CKRFObject* parent, uint16_t preferenceId, uint8_t saved);

  virtual void setDefaults() = 0;
  // The stream form's fields, in order, through any stream mode.
  virtual KRStatus serialiseFields(KRStream* stream);
  // Not 0 for the raw form: the size of the block after the checksum.
  virtual uint32_t getFixedSize();
  // The raw form's block: `size` (the fixed size) bytes to fill, or to take.
  virtual KRStatus saveRaw(uint8_t* buffer, uint32_t size);
  virtual KRStatus loadRaw(uint32_t size, const uint8_t* data);

  // 0 when the record was read; -4 when it is absent, of another size, of a
  // wrong checksum or its fields do not read (the defaults are then in
  // place); -9 without memory; a failure of measuring the fields.
  KRStatus load();
  // Writes the record; -4 when there is nothing after the checksum (nothing
  // is written), -9 without memory, a failure of filling, or the settings
  // database's status.
  KRStatus save();

  // The record's whole size: fixed size + 4, or the measured size of the
  // checksum field and the fields. A measuring failure is returned (and
  // reported) as a negative status.
  int64_t expectedSize();

  uint16_t preferenceId() const { return id_; }
  uint8_t savedFlag() const { return saved_; }

 private:
  uint8_t saved_;
  uint16_t id_;
};
