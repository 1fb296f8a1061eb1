// The versioned serialisation stream: fields are measured, written or read
// in a memory buffer or directly in a database resource. Every field is
// big-endian, carries a minimum version (-14 when the stream is older) and
// never passes the end of the data (-10).
#pragma once

#include <cstdint>

#include "host/kr_types.h"

enum : uint32_t {
  kKRStreamMeasure = 0,
  kKRStreamReadResource = 1,
  kKRStreamWriteResource = 2,
  kKRStreamReadMemory = 3,
  kKRStreamWriteMemory = 4,
};

// What a stream in the resource modes reads and writes through: the
// big-endian get and put of a database's resource data at an offset.
class KRStreamDatabase {
 public:
  virtual ~KRStreamDatabase() = default;
  virtual uint8_t get8(const uint8_t* data, uint32_t offset) = 0;
  virtual uint16_t get16(const uint8_t* data, uint32_t offset) = 0;
  virtual uint32_t get32(const uint8_t* data, uint32_t offset) = 0;
  virtual KRStatus put8(const uint8_t* data, uint32_t offset, uint8_t value) = 0;
  virtual KRStatus put16(const uint8_t* data, uint32_t offset, uint16_t value) = 0;
  virtual KRStatus put32(const uint8_t* data, uint32_t offset, uint32_t value) = 0;
};

class KRStream {
 public:
  uint16_t version = 4;
  uint32_t mode = kKRStreamMeasure;
  uint8_t* data = nullptr;
  uint16_t size = 0;
  uint16_t position = 0;
  uint16_t savedPosition = 0;
  KRStreamDatabase* database = nullptr;

  static KRStream measure(uint16_t version) {
    KRStream s;
    s.version = version;
    return s;
  }
  static KRStream readMemory(const uint8_t* buffer, uint16_t size, uint16_t version) {
    KRStream s;
    s.version = version;
    s.mode = kKRStreamReadMemory;
    s.data = const_cast<uint8_t*>(buffer);  // never written in a reading mode
    s.size = size;
    return s;
  }
  static KRStream writeMemory(uint8_t* buffer, uint16_t size, uint16_t version) {
    KRStream s;
    s.version = version;
    s.mode = kKRStreamWriteMemory;
    s.data = buffer;
    s.size = size;
    return s;
  }
  static KRStream resource(KRStreamDatabase* db, uint8_t* resourceData, uint16_t size, bool write, uint16_t version) {
    KRStream s;
    s.version = version;
    s.mode = write ? kKRStreamWriteResource : kKRStreamReadResource;
    s.data = resourceData;
    s.size = size;
    s.database = db;
    return s;
  }
};

KRStatus KRStreamSerialiseBytes(KRStream* s, uint8_t* fields, uint32_t count, uint16_t minVersion);
KRStatus KRStreamSerialiseWords(KRStream* s, uint16_t* fields, uint32_t count, uint16_t minVersion);
KRStatus KRStreamSerialiseLongs(KRStream* s, uint32_t* fields, uint32_t count, uint16_t minVersion);
// n bytes of a buffer; the count is not stored.
KRStatus KRStreamSerialiseBuffer(KRStream* s, void* buffer, uint32_t n, uint16_t minVersion);
KRStatus KRStreamSerialiseChars(KRStream* s, char16_t* chars, uint32_t n, uint16_t minVersion);
// A heap wide string (allocated with new[]). Reading replaces what the
// pointer holds; writing and measuring store the length 0 and no text.
KRStatus KRStreamSerialiseCountedString(KRStream* s, char16_t** string, uint16_t minVersion);
// 1 for the reading modes, 2 for the writing modes, 0 when measuring.
int KRStreamDirection(const KRStream* s);

// Signed and single-field conveniences.
inline KRStatus KRStreamSerialiseByte(KRStream* s, uint8_t& v, uint16_t minVersion) {
  return KRStreamSerialiseBytes(s, &v, 1, minVersion);
}
inline KRStatus KRStreamSerialiseWord(KRStream* s, uint16_t& v, uint16_t minVersion) {
  return KRStreamSerialiseWords(s, &v, 1, minVersion);
}
inline KRStatus KRStreamSerialiseWord(KRStream* s, int16_t& v, uint16_t minVersion) {
  return KRStreamSerialiseWords(s, reinterpret_cast<uint16_t*>(&v), 1, minVersion);
}
inline KRStatus KRStreamSerialiseLong(KRStream* s, uint32_t& v, uint16_t minVersion) {
  return KRStreamSerialiseLongs(s, &v, 1, minVersion);
}
inline KRStatus KRStreamSerialiseLong(KRStream* s, int32_t& v, uint16_t minVersion) {
  return KRStreamSerialiseLongs(s, reinterpret_cast<uint32_t*>(&v), 1, minVersion);
}
