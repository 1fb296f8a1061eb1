// The framework's wrappers over the platform's Palm-format databases: a
// resource database (through which the serialisation stream's resource
// modes read and write) and a record database. Each owns its platform
// database object.
#pragma once

#include <cstdint>
#include <string>

#include "host/kr_types.h"
#include "krf/core/krf_stream.h"

class CKRCoreDatabase;
class CKRResourceDatabaseWin32;
class CKRRecordDatabaseWin32;

// The big-endian field access of the platform database's core object.
class CKRFDatabase {
 public:
  virtual void copyBytesIn(uint8_t* buffer, const uint8_t* source, uint32_t offset, uint32_t count);
  virtual void copyWideToBytesIn(uint8_t* buffer, const char16_t* source, uint32_t offset, uint32_t count);
  virtual void copyBytesOut(uint8_t* destination, const uint8_t* buffer, uint32_t offset, uint32_t count);
  virtual void copyBytesToWide(char16_t* destination, const uint8_t* buffer, uint32_t offset, uint32_t count);
  virtual void moveIn(uint8_t* buffer, uint32_t offset, const uint8_t* source, uint32_t count);
  virtual void moveOut(uint8_t* destination, const uint8_t* buffer, uint32_t offset, uint32_t count);
  virtual void putByte(uint8_t* buffer, uint32_t offset, uint8_t value);
  virtual uint8_t getByte(const uint8_t* buffer, uint32_t offset);
  virtual void putU16(uint8_t* buffer, uint32_t offset, uint16_t value);
  virtual uint16_t getU16(const uint8_t* buffer, uint32_t offset);
  virtual void putU32(uint8_t* buffer, uint32_t offset, uint32_t value);
  virtual uint32_t getU32(const uint8_t* buffer, uint32_t offset);
  virtual void putU64(uint8_t* buffer, uint32_t offset, uint64_t value);
  virtual uint64_t getU64(const uint8_t* buffer, uint32_t offset);
  virtual ~CKRFDatabase() = default;

  // Whether the platform database object was made.
  bool valid() const { return core_ != nullptr; }

 protected:
  CKRCoreDatabase* core_ = nullptr;
};

// What both wrappers share: the owned platform database (made by the
// platform's factory; null when memory is short, and then every operation
// answers -1 or nothing) and the operations named alike on both kinds.
template <class Platform>
class CKRFDatabaseOf : public CKRFDatabase {
 public:
  ~CKRFDatabaseOf() override;
  CKRFDatabaseOf(const CKRFDatabaseOf&) = delete;
  CKRFDatabaseOf& operator=(const CKRFDatabaseOf&) = delete;

  KRStatus findDatabase(uint32_t creator, uint32_t type, bool restart, std::u16string& name);
  KRStatus create(const std::u16string& name, uint32_t creator, uint32_t type);
  KRStatus save();
  KRStatus close();
  KRStatus deleteDatabase();

  Platform* platform() const { return db_; }

 protected:
  explicit CKRFDatabaseOf(Platform* db);
  Platform* db_;
};

extern template class CKRFDatabaseOf<CKRResourceDatabaseWin32>;
extern template class CKRFDatabaseOf<CKRRecordDatabaseWin32>;

class CKRFRsrcDatabase : public CKRFDatabaseOf<CKRResourceDatabaseWin32>, public KRStreamDatabase {
 public:
  CKRFRsrcDatabase();

  // Reads all the data at once.
  KRStatus open(const std::u16string& name, uint32_t creator, uint32_t type, bool anyName);
  KRStatus addResource(uint32_t type, uint16_t id, uint32_t size, const void* data);
  KRStatus resizeResource(uint32_t type, uint16_t id, uint32_t size);
  KRStatus removeResource(uint32_t type, uint16_t id);
  uint8_t* getResource(uint32_t type, uint16_t id);
  // 16-bit: 0xFFFF for a resource of 64 KiB or more.
  uint16_t getResourceSize(uint32_t type, uint16_t id);
  KRStatus releaseResource(uint32_t type, uint16_t id);

  // The stream's access. Writing marks the database changed so that its
  // close writes the file.
  uint8_t get8(const uint8_t* data, uint32_t offset) override;
  uint16_t get16(const uint8_t* data, uint32_t offset) override;
  uint32_t get32(const uint8_t* data, uint32_t offset) override;
  KRStatus put8(const uint8_t* data, uint32_t offset, uint8_t value) override;
  KRStatus put16(const uint8_t* data, uint32_t offset, uint16_t value) override;
  KRStatus put32(const uint8_t* data, uint32_t offset, uint32_t value) override;
};

class CKRFRecDatabase : public CKRFDatabaseOf<CKRRecordDatabaseWin32> {
 public:
  CKRFRecDatabase();

  KRStatus open(const std::u16string& name, uint32_t creator, uint32_t type, bool anyName);
  uint32_t getRecordCount();
  uint8_t* getRecord(uint32_t n);
  uint32_t getRecordSize(uint32_t n);
  uint8_t* appendRecord(uint32_t size, uint32_t* index);
  KRStatus releaseRecord(uint32_t n);
};
