// Resource sources: the program's compiled-in table and one source per data
// file. Each source also holds the string set it chose for the current
// language and graphics mode.
#pragma once

#include <cstdint>
#include <string>

#include "host/kr_types.h"
#include "platform/storage/kr_resource.h"

class CKRResourceDatabaseWin32;

// One request of a preload chain.
struct KRPreloadRequest {
  uint32_t type = 0;
  uint16_t id = 0;
  const KRPreloadRequest* next = nullptr;
};

class CKRResourceSource {
 public:
  CKRResourceSource() = default;
  virtual ~CKRResourceSource() = default;
  CKRResourceSource(const CKRResourceSource&) = delete;
  CKRResourceSource& operator=(const CKRResourceSource&) = delete;

  // A new resource (released through KRReleaseResource), or null.
  virtual KRResource* getResource(uint32_t type, uint16_t id) = 0;
  // Gives back what the resource holds and clears its fields.
  virtual void releaseResource(KRResource* r) = 0;
  virtual KRStatus preload(const KRPreloadRequest* chain) = 0;
  virtual KRStatus loadAll() = 0;
  virtual KRStatus unloadAll() = 0;
  // The file the source reads, to name it when its data is damaged; empty
  // for a source that is no file.
  virtual std::string filePath() const { return {}; }

  // Chooses the string set of this source's "qSTH" for a language and
  // graphics mode; without a header, or when no set scores, the source has
  // none. -1 when the header is damaged (the source then has none either).
  KRStatus initStrings(uint16_t language, int16_t mode);
  // A new "qSTR" resource holding the wide text of a string id from the
  // chosen set, or null.
  KRResource* getString(uint16_t id);

  bool hasStringSet() const { return hasStrings_ != 0; }
  uint16_t stringBlockCount() const { return blockCount_; }
  uint16_t firstStringBlock() const { return firstBlock_; }

 private:
  uint8_t hasStrings_ = 0;
  uint16_t blockCount_ = 0;
  uint16_t firstBlock_ = 0;
};

// The program's own resources: the string table ("tSTR") and the other
// compiled-in resources.
class CKRResourceSourceEXE : public CKRResourceSource {
 public:
  KRResource* getResource(uint32_t type, uint16_t id) override;
  void releaseResource(KRResource* r) override;
  KRStatus preload(const KRPreloadRequest*) override { return 0; }
  KRStatus loadAll() override { return 0; }
  KRStatus unloadAll() override { return 0; }

  // The string table entry as a "tSTR" resource owning a block of 1024
  // characters; null when the table has no such id.
  KRResource* loadString(uint16_t id);
};

// One data file (a resource database), opened lazily unless load-all is
// asked for; a file that cannot be opened leaves the source without a
// database, and it never answers.
class CKRResourceSourcePDB : public CKRResourceSource {
 public:
  CKRResourceSourcePDB(const std::u16string& name, uint32_t creator, uint32_t type, bool loadAll);
  // A source over a file given by its path (tests, the data tool).
  static CKRResourceSourcePDB* fromPath(const std::string& path, bool loadAll);
  ~CKRResourceSourcePDB() override;

  KRResource* getResource(uint32_t type, uint16_t id) override;
  void releaseResource(KRResource* r) override;
  KRStatus preload(const KRPreloadRequest* chain) override;
  KRStatus loadAll() override;
  KRStatus unloadAll() override;

  CKRResourceDatabaseWin32* database() const { return database_; }
  std::string filePath() const override;

 private:
  CKRResourceSourcePDB() = default;
  CKRResourceDatabaseWin32* database_ = nullptr;
};
